#!/usr/bin/env bash
# Installs the Debian packages Reelmont needs to build, run and test. Idempotent: installs only
# what is missing, and refreshes the package lists only when something must be installed.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-multimedia-dev qt6-webengine-dev qt6-svg-dev qt6-httpserver-dev qt6-websockets-dev
    libzint-dev
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
    fonts-dejavu-core
    python3 openssl ffmpeg libnss3-tools
    xvfb xauth
)
if [ "${1:-}" = --tests ]; then
    # clang and its runtimes: the libFuzzer targets (scripts/fuzz.sh); util-linux: unshare for
    # the read-only folder case of the preferences tests.
    packages+=(zbar-tools libzbar-dev curl clang libclang-rt-14-dev util-linux)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=
[ "$(id -u)" = 0 ] || sudo=sudo
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
