#!/usr/bin/env bash
# Installs the built package (scripts/package.sh) into THIS machine with apt-get, starts the
# installed /usr/bin/reelmont under Xvfb against the service stand-in and sees its agreement
# window, runs it under the shipped systemd user unit, kills it and sees the unit bring it back,
# then purges the package and checks that none of its files is left. CI runs it on a throw-away
# machine; elsewhere it refuses unless given --this-machine. Needs root.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
build=${REELMONT_BUILD_DIR:-build}

if [ "${CI:-}" != true ] && [ "${1:-}" != --this-machine ]; then
    echo "This installs and removes the reelmont package on this machine." >&2
    echo "Run it as root with --this-machine (CI=true does the same)." >&2
    exit 2
fi
[ "$(id -u)" = 0 ] || { echo "The install test must run as root." >&2; exit 2; }
deb=$(cd "$build" && ls "$PWD"/reelmont_*_amd64.deb)
if dpkg-query -W -f='${Status}' reelmont 2>/dev/null | grep -q 'install ok installed'; then
    echo "reelmont is installed already; the test needs a machine without it." >&2
    exit 2
fi

work=$(mktemp -d /tmp/reelmont-install-test.XXXXXX)
pids=()
cleanup() {
    set +e
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    if dpkg-query -W -f='${Status}' reelmont 2>/dev/null | grep -q installed; then
        apt-get purge -y -qq reelmont >/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT

step() { printf '\n== %s\n' "$*"; }
fail() {
    echo "FAIL: $*" >&2
    for log in "$work"/*.log; do [ -s "$log" ] && { echo "--- $log" >&2; tail -40 "$log" >&2; }; done
    exit 1
}
# A step that fails without saying so (set -e) still shows the logs.
trap 'fail "line $LINENO: a command failed"' ERR
# Polls a condition every 0.2 s until it holds or the deadline (seconds) passes.
wait_for() { # seconds, description, command...
    local deadline=$((SECONDS + $1)) what=$2 seconds=$1
    shift 2
    until "$@"; do
        [ $SECONDS -lt $deadline ] || fail "$what (waited $seconds s)"
        sleep 0.2
    done
}

step "apt-get install $(basename "$deb")"
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq --no-install-recommends "$deb" >"$work/apt.log" 2>&1 || fail "apt-get install"
files=$(dpkg -L reelmont)
for path in /usr/bin/reelmont /usr/share/reelmont/eula_en.rtf /usr/share/applications/reelmont.desktop \
    /usr/share/icons/hicolor/scalable/apps/reelmont.svg /usr/share/metainfo/com.brenlow.reelmont.metainfo.xml \
    /usr/lib/systemd/user/reelmont.service /usr/share/reelmont/autostart/reelmont.desktop; do
    [ -f "$path" ] || fail "$path is not installed"
done
if grep -q "demo-service\|reelmont_demo" <<<"$files"; then fail "the package holds the service stand-in"; fi
# The MIME trigger ran: the system's database knows the playlist type now.
grep -q '^application/x-reelmont-playlist:\*\.rmpl' /usr/share/mime/globs || fail "MIME database"
version=$(env -u DISPLAY /usr/bin/reelmont --version | head -1)
[ "$version" = "Reelmont 2.2.0 build 300" ] || fail "--version printed '$version'"
echo "ok: installed, $version"
XDG_RUNTIME_DIR=$work systemd-analyze --user verify --man=no /usr/lib/systemd/user/reelmont.service ||
    fail "systemd-analyze verify"

# A home of its own, the stand-in, and a display.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/run TMPDIR=$work/tmp
mkdir -p "$XDG_CONFIG_HOME/Reelmont" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"
export LANG=C.UTF-8 QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-background-networking --disable-component-update --disable-sync --disable-gpu"

coproc SERVICE {
    exec python3 "$repo/tools/demo-service/reelmont-demo-service" --data-dir "$work/service" \
        --port 0 --settings-out "$XDG_CONFIG_HOME/Reelmont/service.json" --exit-on-stdin-eof \
        2>"$work/service.log"
}
pids+=("$SERVICE_PID")
read -r -t 60 ready <&"${SERVICE[0]}" || fail "the stand-in did not start"

mkfifo "$work/display"
# -noreset: by default Xvfb starts over whenever its last client leaves (each xdotool poll, the
# killed program) and refuses connections meanwhile; a program the unit starts then finds no
# display and is restarted again, which is not what is checked here.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 20 display <"$work/display" || fail "Xvfb did not start"
export DISPLAY=:$display
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

title="Reelmont End User License Agreement"
# A search fails when a window goes away while it reads the tree (BadWindow): poll again then.
shown_window=
agreement_shown() {
    shown_window=$({ xdotool search --onlyvisible --name "^$title\$" 2>/dev/null || true; } | head -1)
    [ -n "$shown_window" ]
}

step "start /usr/bin/reelmont"
/usr/bin/reelmont >"$work/reelmont.log" 2>&1 &
program=$!
pids+=("$program")
wait_for 60 "the agreement window" agreement_shown
window=$shown_window
class=$(xprop -id "$window" WM_CLASS)
[[ $class == *'"Reelmont"' ]] || fail "window class: $class (the desktop entry says StartupWMClass=Reelmont)"
[[ $(xprop -id "$window" _NET_WM_ICON) == *'Icon ('* ]] || fail "the window has no icon"
ffmpeg -loglevel error -nostdin -y -f x11grab -video_size 1280x800 -i "$DISPLAY" -frames:v 1 \
    "$build/install-test-agreement.png" || true
echo "ok: '$title' shown by the installed program, with its icon ($build/install-test-agreement.png)"
kill "$program"
wait "$program" 2>/dev/null || true

step "systemd user unit: start with the session, come back after a crash"
# No systemd runs as PID 1 on a CI machine, and a user manager starts only where one did: give a
# real user manager that sign inside a private mount namespace (nothing outside changes).
if ! command -v unshare >/dev/null || ! [ -x /lib/systemd/systemd ]; then
    fail "systemd or unshare is missing"
fi
# The manager's own messages (starts, exits, restarts and why) go to systemd.log: no journal runs.
SYSTEMD_LOG_TARGET=console SYSTEMD_LOG_LEVEL=info unshare --mount --propagation private sh -c \
    'mount -t tmpfs tmpfs /run/systemd && mkdir /run/systemd/system && exec /lib/systemd/systemd --user' \
    >"$work/systemd.log" 2>&1 &
manager=$!
pids+=("$manager")
manager_up() { # (is-system-running asks whether the machine booted with systemd: it did not)
    case $(systemctl --user show -p SystemState --value 2>/dev/null) in running | degraded) ;; *) return 1 ;; esac
}
wait_for 30 "the user manager" manager_up
# What a desktop session does at login: hand its environment over, then reach its target.
systemctl --user import-environment DISPLAY LANG TMPDIR XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME \
    QTWEBENGINE_DISABLE_SANDBOX QTWEBENGINE_CHROMIUM_FLAGS
mkdir -p "$XDG_CONFIG_HOME/systemd/user/reelmont.service.d"
# What the program prints under the unit goes to unit.log (kept across restarts) instead of the
# journal.
printf '[Service]\nStandardOutput=append:%s\nStandardError=append:%s\n' "$work/unit.log" "$work/unit.log" \
    >"$XDG_CONFIG_HOME/systemd/user/reelmont.service.d/test-output.conf"
cat >"$XDG_CONFIG_HOME/systemd/user/test-desktop-session.target" <<'UNIT'
[Unit]
Description=A stand-in for the desktop session
BindsTo=graphical-session.target
Before=graphical-session.target
UNIT
systemctl --user enable reelmont.service 2>&1 | sed 's/^/  /'
systemctl --user daemon-reload
systemctl --user start test-desktop-session.target

main_pid() { systemctl --user show reelmont.service -p MainPID --value; }
running() { [ "$(systemctl --user is-active reelmont.service)" = active ] && [ "$(main_pid)" != 0 ]; }
wait_for 30 "reelmont.service active" running
wait_for 60 "the agreement window under the unit" agreement_shown
first=$(main_pid)
echo "ok: the session started reelmont.service (pid $first)"

kill -SEGV "$first"
comes_back() { running && [ "$(main_pid)" != "$first" ]; }
wait_for 60 "the restart after the crash" comes_back
wait_for 60 "the agreement window after the restart" agreement_shown
restarts=$(systemctl --user show reelmont.service -p NRestarts --value)
[ "$restarts" = 1 ] || fail "NRestarts is $restarts"
echo "ok: killed with SIGSEGV, started again by the unit (pid $(main_pid), restarts $restarts)"

# The watchdog: the unit asks for 30 s; a drop-in shortens it here so the check stays short.
[ "$(systemctl --user show reelmont.service -p WatchdogUSec --value)" = 30s ] ||
    fail "the unit's watchdog is not 30 s"
mkdir -p "$XDG_CONFIG_HOME/systemd/user/reelmont.service.d"
printf '[Service]\nWatchdogSec=4\nRestartSec=1\n' \
    >"$XDG_CONFIG_HOME/systemd/user/reelmont.service.d/test-watchdog.conf"
systemctl --user daemon-reload
systemctl --user restart reelmont.service
wait_for 30 "reelmont.service active with the short watchdog" running
watched=$(main_pid)
# Pinging: a program that never pinged would be ended within 4 s.
sleep 9
[ "$(main_pid)" = "$watched" ] || fail "the watchdog ended a program that runs (pings missing?)"
kill -STOP "$watched"
restarted() { running && [ "$(main_pid)" != "$watched" ]; }
wait_for 30 "the restart of the frozen program (WatchdogSec + RestartSec + abort)" restarted
wait_for 60 "the agreement window after the watchdog's restart" agreement_shown
echo "ok: frozen with SIGSTOP, ended by the watchdog and started again (pid $(main_pid))"
rm "$XDG_CONFIG_HOME/systemd/user/reelmont.service.d/test-watchdog.conf"
systemctl --user daemon-reload

systemctl --user stop test-desktop-session.target
stopped() { [ "$(systemctl --user is-active reelmont.service)" != active ]; }
wait_for 30 "the unit to stop with the session" stopped
echo "ok: ending the session stops it"
systemctl --user exit
wait "$manager" 2>/dev/null || true

step "apt-get purge reelmont"
apt-get purge -y -qq reelmont >>"$work/apt.log" 2>&1 || fail "apt-get purge"
dpkg-query -W -f='${Status}' reelmont 2>/dev/null | grep -q 'install ok' && fail "still installed"
left=0
while read -r path; do
    if [ -f "$path" ] || [ -L "$path" ]; then
        echo "left behind: $path" >&2
        left=1
    fi
done <<<"$files"
[ $left = 0 ] || fail "files of the package are left"
grep -q 'x-reelmont-playlist' /usr/share/mime/globs && fail "the MIME database still knows the type"
echo "ok: purged, nothing left"
