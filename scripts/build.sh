#!/usr/bin/env bash
# Configures and builds Reelmont into build/ (or $REELMONT_BUILD_DIR): every target, or only the
# targets named as arguments (scripts/build.sh reelmont builds just the program).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${REELMONT_BUILD_DIR:-build}
werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DREELMONT_WERROR=$werror >/dev/null
if [ $# -gt 0 ]; then
    cmake --build "$build" -j "$(nproc)" --target "$@"
else
    cmake --build "$build" -j "$(nproc)"
fi
