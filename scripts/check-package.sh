#!/usr/bin/env bash
# Checks the desktop integration files and the built package (scripts/package.sh first): the
# desktop entries, AppStream metadata and MIME types validate, lintian finds no error or
# warning, and in a scratch root holding only the package's files, playlist files resolve to
# their MIME types and those to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${REELMONT_BUILD_DIR:-build}
deb=$(ls "$build"/reelmont_*_amd64.deb)

step() { printf '\n== %s\n' "$*"; }

step "desktop-file-validate"
desktop-file-validate resources/reelmont.desktop packaging/reelmont-autostart.desktop
step "appstreamcli validate"
appstreamcli validate --no-net --pedantic packaging/com.brenlow.reelmont.metainfo.xml
step "xmllint"
xmllint --noout resources/reelmont-mime.xml packaging/com.brenlow.reelmont.metainfo.xml

step "lintian $(basename "$deb") ($(du -h "$deb" | cut -f1))"
status=0
report=$(lintian --display-info --fail-on error,warning "$deb" 2>&1) || status=$?
grep -v 'root privileges' <<<"$report" || true
[ $status = 0 ] || { echo "FAIL: lintian found errors or warnings" >&2; exit 1; }
echo "ok: no lintian errors or warnings (the lines above, if any, are informational)"

step "file types in a scratch root"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch/root"
share=$scratch/root/usr/share
# What dpkg's triggers do on a real system.
XDG_DATA_DIRS=$share update-mime-database "$share/mime"
update-desktop-database "$share/applications"
mkdir -p "$scratch/home"
printf '0\tfile:///x.mp4\t\tx.mp4\t100\t\t\t\t\t\t\t' >"$scratch/Waiting room.rmpl"
cp "$scratch/Waiting room.rmpl" "$scratch/Older.ztvp"

query() { # xdg-mime with only the scratch root's data; GNOME's rules (gio) read the MIME database
    env -i PATH=/usr/bin:/bin HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/.local/share" \
        XDG_CONFIG_HOME="$scratch/home/.config" XDG_CONFIG_DIRS="$scratch/etc" \
        XDG_DATA_DIRS="$share" XDG_CURRENT_DESKTOP="${desktop:-}" xdg-mime query "$@"
}
expect() { # what, got, wanted
    if [ "$2" != "$3" ]; then
        echo "FAIL: $1 is '$2', expected '$3'" >&2
        exit 1
    fi
    echo "ok: $1 = $2"
}
for pair in "Waiting room.rmpl:application/x-reelmont-playlist" "Older.ztvp:application/x-zunotv-playlist"; do
    file=${pair%%:*} type=${pair#*:}
    expect "type of $file" "$(desktop=GNOME query filetype "$scratch/$file")" "$type"
    for desktop in GNOME ""; do
        expect "default for $type${desktop:+ ($desktop)}" "$(query default "$type")" reelmont.desktop
    done
done
test -s "$share/icons/hicolor/scalable/apps/reelmont.svg"
for size in 16 22 24 32 48 64 128 256; do
    file "$share/icons/hicolor/${size}x$size/apps/reelmont.png" | grep -q "$size x $size" ||
        { echo "FAIL: icon ${size}x$size" >&2; exit 1; }
done
echo "ok: icons"
