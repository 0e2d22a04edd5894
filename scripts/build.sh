#!/usr/bin/env bash
# Configures and builds Reelmont into build/ (or $REELMONT_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${REELMONT_BUILD_DIR:-build}
werror=OFF
[ "${CI:-}" = true ] && werror=ON
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DREELMONT_WERROR=$werror >/dev/null
cmake --build "$build" -j "$(nproc)"
