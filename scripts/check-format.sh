#!/usr/bin/env bash
# Fails when a C++ file under src, tests, bench, tools or fuzz differs from what clang-format makes of
# it with the repository's .clang-format. Fix with: clang-format -i <file>.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --format
command -v clang-format >/dev/null || { echo "clang-format is not installed" >&2; exit 1; }
status=0
while IFS= read -r -d '' file; do
    if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
        echo "not formatted: $file" >&2
        status=1
    fi
done < <(git ls-files -z -- 'src/*' 'tests/*' 'bench/*' 'tools/*' 'fuzz/*' |
         grep -zE '\.(cpp|h|hpp|cc)$')
exit $status
