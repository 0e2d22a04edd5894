#!/usr/bin/env bash
# Runs one test binary in a world of its own: a temporary HOME (preferences, settings, caches),
# a private runtime and temporary folder, a fixed locale, and for media tests an Xvfb display.
# usage: run-test.sh plain|gui|media BINARY [ARGS...]
set -u
mode=$1
shift

root=$(mktemp -d /tmp/rt.XXXXXX)
cleanup() {
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$root"
}
trap cleanup EXIT

export HOME=$root/home
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$root/cache
export XDG_RUNTIME_DIR=$root/run TMPDIR=$root/tmp
mkdir -p "$HOME/Documents" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"
export LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC
# Chromium refuses to run as root with its sandbox; tests only load pages from the local stand-in.
if [ "$(id -u)" = 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-background-networking --disable-component-update --disable-sync --disable-gpu"
export QT_QPA_PLATFORM=offscreen

if [ "$mode" = media ]; then
    command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 1; }
    mkfifo "$root/display"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$root/display" >"$root/xvfb.log" 2>&1 &
    xvfb_pid=$!
    # Xvfb writes its display number once it accepts clients.
    read -r -t 20 display <"$root/display" || display=
    [ -n "$display" ] || { echo "Xvfb did not start" >&2; cat "$root/xvfb.log" >&2; exit 1; }
    export DISPLAY=:$display QT_QPA_PLATFORM=xcb
fi

"$@"
