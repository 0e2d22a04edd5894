#!/usr/bin/env python3
"""Fails when a folder of src/ includes a folder above it.

The folders form layers, lowest first. A file may include headers of its own folder and of the
folders below it, never of one above: so no two folders include each other and the graph stays
acyclic. This list is the one place the order is written.
"""
import pathlib
import re
import sys

ORDER = ["base", "net", "widgets", "playlist", "account", "playback", "choosers", "editor", "app"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([A-Za-z_]+)/[^"]+"', re.M)


def main() -> int:
    src = pathlib.Path(__file__).resolve().parent.parent / "src"
    rank = {name: i for i, name in enumerate(ORDER)}
    faults = []
    for folder in sorted(p for p in src.iterdir() if p.is_dir()):
        if folder.name not in rank:
            faults.append(f"src/{folder.name}/: not a known layer; add it to {ORDER}")
            continue
        for path in sorted(folder.rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            for match in INCLUDE.finditer(text):
                target = match.group(1)
                if target not in rank:
                    continue  # a generated or third-party header
                if rank[target] > rank[folder.name]:
                    line = text.count("\n", 0, match.start()) + 1
                    faults.append(f"{path.relative_to(src.parent)}:{line}: {folder.name} "
                                  f"includes {target}, which is above it")
    for fault in faults:
        print(fault)
    if faults:
        print(f"layer order, lowest first: {' -> '.join(ORDER)}")
        return 1
    print(f"layers: {' -> '.join(ORDER)}: no folder includes one above it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
