#!/usr/bin/env bash
# Runs one test binary in a world of its own: a temporary HOME (preferences, settings, caches),
# a private runtime and temporary folder, a fixed locale, for media tests an Xvfb display, and
# for wayland tests a weston compositor (desktop shell, X11 back end) filling an Xvfb display:
# the test is a Wayland client, xdotool's keys on that display reach it as Wayland input, and
# what weston draws is read off the X screen.
# usage: run-test.sh plain|gui|media|wayland BINARY [ARGS...]
set -u
mode=$1
shift

root=$(mktemp -d /tmp/rt.XXXXXX)
cleanup() {
    [ -n "${weston_pid:-}" ] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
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

# The compositor's output, and the X screen it fills: 16:9, smaller than the media tests' so
# that weston's software compositing stays cheap.
wayland_width=1280 wayland_height=720
if [ "$mode" = media ] || [ "$mode" = wayland ]; then
    command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 1; }
    screen=1920x1080x24 framebuffer=()
    if [ "$mode" = wayland ]; then
        # The screen's memory as a file (XWD format), always current: the test reads what the
        # compositor shows without starting a process per look.
        screen=${wayland_width}x${wayland_height}x24 framebuffer=(-fbdir "$root")
        export REELMONT_TEST_SCREEN_FILE=$root/Xvfb_screen0
    fi
    mkfifo "$root/display"
    Xvfb -displayfd 3 -screen 0 "$screen" "${framebuffer[@]}" -nolisten tcp -noreset 3>"$root/display" >"$root/xvfb.log" 2>&1 &
    xvfb_pid=$!
    # Xvfb writes its display number once it accepts clients.
    read -r -t 20 display <"$root/display" || display=
    [ -n "$display" ] || { echo "Xvfb did not start" >&2; cat "$root/xvfb.log" >&2; exit 1; }
    export DISPLAY=:$display QT_QPA_PLATFORM=xcb
fi

if [ "$mode" = wayland ]; then
    command -v weston >/dev/null || { echo "weston is not installed" >&2; exit 1; }
    # Without a window manager the X11 back end's window opens at the screen's origin and, at
    # the screen's size, covers it. No idle time: the shell would blank and lock the output.
    weston --backend=x11-backend.so --use-pixman --no-config --idle-time=0 \
        --width="$wayland_width" --height="$wayland_height" --socket=reelmont-wayland \
        >"$root/weston.log" 2>&1 &
    weston_pid=$!
    # weston listens once its back end and shell are loaded: until then its socket is missing
    # or refuses connections (it has no ready signal of its own).
    for _ in $(seq 200); do
        [ -S "$XDG_RUNTIME_DIR/reelmont-wayland" ] && grep -q "launching '.*weston-desktop-shell'" "$root/weston.log" && break
        kill -0 "$weston_pid" 2>/dev/null || break
        sleep 0.1
    done
    [ -S "$XDG_RUNTIME_DIR/reelmont-wayland" ] || { echo "weston did not start" >&2; cat "$root/weston.log" >&2; exit 1; }
    export WAYLAND_DISPLAY=reelmont-wayland QT_QPA_PLATFORM=wayland
fi

"$@"
