#!/usr/bin/env bash
# Installs, builds, and starts Reelmont against the built-in demo service, in a home folder of
# its own (build/demo-home) so the user's real Reelmont preferences are never touched.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

scripts/install-deps.sh
scripts/build.sh

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Reelmont is a desktop program and needs a display: no DISPLAY or WAYLAND_DISPLAY is set." >&2
    echo "Run this from a desktop session (or start Xvfb and set DISPLAY)." >&2
    exit 1
fi

demo=${REELMONT_DEMO_HOME:-$repo/build/demo-home}
mkdir -p "$demo"
export XAUTHORITY=${XAUTHORITY:-$HOME/.Xauthority}
export HOME=$demo
export XDG_CONFIG_HOME=$demo/.config XDG_DATA_HOME=$demo/.local/share XDG_CACHE_HOME=$demo/.cache
mkdir -p "$XDG_CONFIG_HOME/Reelmont" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$demo/Documents"
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR=$demo/.runtime
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi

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
"$repo/build/bin/reelmont"
status=$?
exec {SERVICE[1]}>&-
exit $status
