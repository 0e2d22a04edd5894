#!/usr/bin/env bash
# Installs, builds (the program only), and starts Reelmont against the built-in demo service, in
# a home folder of its own (build/demo-home, or under $REELMONT_BUILD_DIR) so the user's real
# Reelmont preferences are never touched. The demo home's Videos folder holds a few sample movies.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

scripts/install-deps.sh
scripts/build.sh reelmont
build=$(cd "${REELMONT_BUILD_DIR:-build}" && pwd)

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Reelmont is a desktop program and needs a display: no DISPLAY or WAYLAND_DISPLAY is set." >&2
    echo "Run this from a desktop session (or start Xvfb and set DISPLAY)." >&2
    exit 1
fi

demo=${REELMONT_DEMO_HOME:-$build/demo-home}
mkdir -p "$demo"
demo=$(cd "$demo" && pwd)
export XAUTHORITY=${XAUTHORITY:-$HOME/.Xauthority}
export HOME=$demo
export XDG_CONFIG_HOME=$demo/.config XDG_DATA_HOME=$demo/.local/share XDG_CACHE_HOME=$demo/.cache
mkdir -p "$XDG_CONFIG_HOME/Reelmont" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$demo/Documents" "$demo/Videos"
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR=$demo/.runtime
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi

# Sample movies for the add-file button, which opens in the Videos folder: made once, a few
# seconds each, with a title burnt in where the font is at hand.
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
sample() { # file, picture source, tone frequency, title
    [ -s "$demo/Videos/$1" ] && return
    local filter=null
    [ -f "$font" ] && filter="drawtext=fontfile=$font:text='$4':fontsize=34:fontcolor=white:box=1:boxcolor=black@0.6:boxborderw=12:x=(w-tw)/2:y=h-th-36"
    ffmpeg -loglevel error -nostdin -y -f lavfi -i "$2=size=640x360:rate=25" \
        -f lavfi -i "sine=frequency=$3:sample_rate=44100" -t 8 -vf "$filter" \
        -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac -b:a 64k -movflags +faststart \
        -shortest "$demo/Videos/.$1" && mv "$demo/Videos/.$1" "$demo/Videos/$1" ||
        echo "Could not make the sample movie $1 (the demo runs without it)." >&2
}
sample "Welcome to our practice.mp4" smptehdbars 330 "Welcome to our practice"
sample "Brushing tips.mp4" testsrc2 440 "Brushing tips"
sample "Office hours.mov" mandelbrot 550 "Office hours"

# The stand-in ends when this script does (its standard input closes).
coproc SERVICE {
    exec python3 "$repo/tools/demo-service/reelmont-demo-service" --data-dir "$demo/service" \
        --port 0 --settings-out "$XDG_CONFIG_HOME/Reelmont/service.json" --exit-on-stdin-eof
}
if ! read -r -t 120 ready <&"${SERVICE[0]}"; then
    echo "The demo service did not start." >&2
    exit 1
fi
field() { python3 -c 'import json,sys; print(json.loads(sys.argv[1])[sys.argv[2]])' "$ready" "$1"; }
ca=$(field ca_file)

# The embedded web view (Chromium) keeps its own certificate store: trust the demo CA there too.
nssdb=$demo/.pki/nssdb
if [ ! -f "$nssdb/cert9.db" ]; then
    mkdir -p "$nssdb"
    certutil -d "sql:$nssdb" -N --empty-password
fi
certutil -d "sql:$nssdb" -D -n "Reelmont Demo CA" >/dev/null 2>&1 || true
certutil -d "sql:$nssdb" -A -n "Reelmont Demo CA" -t "C,," -i "$ca"

if [ "$(id -u)" = 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

cat <<TXT

Reelmont demo service: https://127.0.0.1:$(field port)
Sign in with
    e-mail:   $(field email)
    password: $(field password)

TXT
set +e
"$build/bin/reelmont"
status=$?
exec {SERVICE[1]}>&-
exit $status
