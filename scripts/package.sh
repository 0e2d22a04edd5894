#!/usr/bin/env bash
# Builds the Debian package build/reelmont_<version>_amd64.deb (or in $REELMONT_BUILD_DIR) from
# the same build tree as scripts/build.sh, building only what the package holds.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${REELMONT_BUILD_DIR:-build}

scripts/install-deps.sh --package
scripts/build.sh reelmont reelmont_icons reelmont_docs
cd "$build"
rm -f reelmont_*_amd64.deb
cpack --config CPackConfig.cmake -G DEB >cpack.log 2>&1 || { cat cpack.log >&2; exit 1; }
deb=$(ls reelmont_*_amd64.deb)
echo "$PWD/$deb ($(du -h "$deb" | cut -f1))"
