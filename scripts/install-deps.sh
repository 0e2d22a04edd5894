#!/usr/bin/env bash
# Installs the Debian packages Reelmont needs to build, run and test (--tests), or build and
# check its package (--package), or only the formatter (--format). Idempotent: installs only what is missing, and refreshes the
# package lists only when something must be installed.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-multimedia-dev qt6-webengine-dev qt6-svg-dev qt6-httpserver-dev qt6-websockets-dev
    libzint-dev libsystemd-dev
    libx11-dev libxext-dev libxss-dev libgstreamer1.0-dev
    libcec-dev libcec6
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
    fonts-dejavu-core
    python3 openssl ffmpeg libnss3-tools
    xvfb xauth
)
# scripts/package.sh: the Debian tools CPack uses, and what checks the package.
package_tools=(dpkg-dev file lintian desktop-file-utils appstream libxml2-utils xdg-utils libglib2.0-bin)
case "${1:-}" in
--format)
    packages=(clang-format)
    ;;
--package)
    packages+=("${package_tools[@]}")
    ;;
--tests)
    # CI also builds, checks, installs and starts the package (scripts/install-test.sh), under a
    # systemd user manager of its own.
    packages+=(zbar-tools libzbar-dev curl openbox xdotool x11-utils "${package_tools[@]}" systemd
        mpv gstreamer1.0-tools clang libclang-rt-14-dev util-linux clang-format weston qt6-wayland
        dbus-daemon xserver-xorg-core xserver-xorg-video-dummy)
    # mpv and gst-launch-1.0: the anchors of bench_video_output. clang and its runtimes: the
    # libFuzzer targets (scripts/fuzz.sh); util-linux: unshare for the read-only folder case of
    # the preferences tests. weston and Qt's Wayland plugin: the tests under a real Wayland
    # compositor (weston's X11 back end inside the test's Xvfb). dbus-daemon: a session bus of
    # the test's own for the screen-saver inhibit. Xorg and its dummy video driver: a headless X
    # server with DPMS, to see the display switched off and on.
    ;;
esac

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
