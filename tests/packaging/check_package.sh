#!/usr/bin/env bash
# Checks the Debian package as a user gets it: unpacked into a throwaway root, its programs run,
# its menu entry, manual pages, metadata and completion are read by the tools that read them on
# a desktop, and lintian finds no error in it.
# Usage: check_package.sh PACKAGE.deb
set -uo pipefail
deb="$(realpath "$1")"
here="$(cd "$(dirname "$0")" && pwd)"
fixture="$here/../fixtures/div3_mp3.avi"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
root="$work/root"
passed=0
failed=0
# Runs one named check: a command that prints why it failed and returns non-zero.
check() {
    local label="$1" output
    shift
    if output="$("$@" 2>&1)"; then
        passed=$((passed + 1))
        echo "ok: $label"
    else
        failed=$((failed + 1))
        echo "FAIL: $label"
        [ -n "$output" ] && sed 's/^/    /' <<<"$output"
    fi
}

dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb cannot unpack $deb"; exit 1; }
field() { dpkg-deb -f "$deb" "$1"; }

files_installed() {
    local file missing=0
    for file in usr/bin/vexlor usr/bin/vexlor-cli usr/share/applications/vexlor.desktop \
        usr/share/icons/hicolor/scalable/apps/vexlor.svg \
        usr/share/icons/hicolor/{16x16,32x32,48x48,128x128,256x256}/apps/vexlor.png \
        usr/share/man/man1/vexlor.1.gz usr/share/man/man1/vexlor-cli.1.gz \
        usr/share/bash-completion/completions/vexlor-cli \
        usr/share/metainfo/org.example.Vexlor.metainfo.xml \
        usr/share/doc/vexlor/copyright usr/share/doc/vexlor/changelog.gz; do
        [ -f "$root/$file" ] || { echo "/$file is missing"; missing=1; }
    done
    [ -x "$root/usr/bin/vexlor" ] && [ -x "$root/usr/bin/vexlor-cli" ] \
        || { echo "a program is not executable"; missing=1; }
    return "$missing"
}

control_fields() {
    local version depends
    version="$("$root/usr/bin/vexlor-cli" --version)" || return 1
    [ "$(field Package)" = vexlor ] || { echo "package $(field Package)"; return 1; }
    [ "vexlor-cli $(field Version)" = "$version" ] \
        || { echo "version $(field Version), the program says '$version'"; return 1; }
    depends="$(field Depends)"
    # The libraries come from dpkg-shlibdeps; the font and the platform plugins are added.
    for wanted in "fonts-liberation2 | fonts-liberation" qt6-qpa-plugins libqt6widgets6 \
        libstdc++6 libc6; do
        [[ ", $depends," == *", $wanted"[\ ,]* ]] \
            || { echo "Depends lacks $wanted: $depends"; return 1; }
    done
    # A synopsis and a description of more than one paragraph.
    [ "$(field Description | grep -c '^ \.$')" -ge 1 ] \
        || { echo "no long description: $(field Description)"; return 1; }
}

# The installed program reports a film: copied, since a file another program reads at the
# same moment would rightly be refused as in use.
runs_on_a_film() {
    local film="$work/films/div3 mp3.avi" summary report
    mkdir -p "$work/films" && cp "$fixture" "$film"
    summary="$("$root/usr/bin/vexlor-cli" --summary "$film")" \
        || { echo "exit status $? on $film"; return 1; }
    [[ $summary == "| div3 mp3.avi, 0 mB, no subtitles | DivX ;-) MPEG-4 Low-Motion, 32x24 pixels,"*"| MPEG Layer 3, 16 kbit, 22050 Hz, 2 (stereo) |" ]] \
        || { echo "summary: $summary"; return 1; }
    report="$("$root/usr/bin/vexlor-cli" --json "$work/films" "$work/missing.avi")"
    [ $? -eq 1 ] || { echo "a missing file did not give exit status 1"; return 1; }
    python3 -c '
import json, sys
rows = [json.loads(line) for line in sys.stdin]
assert [row["accepted"] for row in rows] == [True, False], rows
assert rows[0]["codec"] == "DivX ;-) MPEG-4 Low-Motion", rows[0]
' <<<"$report"
}

stripped() {
    local program
    for program in "$root/usr/bin/vexlor" "$root/usr/bin/vexlor-cli"; do
        if readelf -S "$program" | grep -q -E '\.symtab|\.debug_'; then
            echo "$program keeps its symbol table"
            return 1
        fi
    done
}

desktop_entry() {
    local entry="$root/usr/share/applications/vexlor.desktop" program
    desktop-file-validate "$entry" || return 1
    program="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")"
    [ -x "$root/usr/bin/$program" ] || { echo "Exec names '$program', not installed"; return 1; }
    [ -f "$root/usr/share/icons/hicolor/48x48/apps/$(sed -n 's/^Icon=//p' "$entry").png" ] \
        || { echo "the entry's icon is not installed"; return 1; }
}

# As man finds and shows them, and as groff formats them with every warning on.
manual_pages() {
    local page name shown warnings
    for name in vexlor vexlor-cli; do
        page="$(MANPATH="$root/usr/share/man" man -w "$name")" \
            || { echo "man does not find $name"; return 1; }
        [ "$page" = "$root/usr/share/man/man1/$name.1.gz" ] || { echo "man finds $page"; return 1; }
        shown="$(MANWIDTH=80 man -l "$page" 2>&1)" || { echo "$shown"; return 1; }
        grep -q "^NAME" <<<"$shown" && grep -q "^SYNOPSIS" <<<"$shown" \
            || { echo "man -l shows for $name: $shown"; return 1; }
        warnings="$(zcat "$page" | LC_ALL=C.UTF-8 groff -man -Tutf8 -ww -z 2>&1)"
        [ -z "$warnings" ] || { echo "$name: $warnings"; return 1; }
    done
}

# The metadata in its tree, where appstreamcli also finds the menu entry it launches.
metainfo() {
    appstreamcli validate-tree --no-net --strict "$root"
}

# A real Tab in an interactive bash, which loads the completion from the unpacked tree.
completion() {
    local shown
    mkdir -p "$work/tab" && touch "$work/tab/film.avi" "$work/tab/notes.txt"
    shown="$(python3 "$here/press_tab.py" "$root/usr/share" "$root/usr/bin" "$work/tab" \
        "vexlor-cli --js")" || return 1
    [ "$shown" = "vexlor-cli --json " ] || { echo "Tab after '--js' shows '$shown'"; return 1; }
    shown="$(python3 "$here/press_tab.py" "$root/usr/share" "$root/usr/bin" "$work/tab" \
        "vexlor-cli --j")" || return 1
    [ "$shown" = "vexlor-cli --j" ] || { echo "Tab after '--j' shows '$shown'"; return 1; }
    shown="$(python3 "$here/press_tab.py" "$root/usr/share" "$root/usr/bin" "$work/tab" \
        "vexlor-cli --jo")" || return 1
    [ "$shown" = "vexlor-cli --jobs=" ] || { echo "Tab after '--jo' shows '$shown'"; return 1; }
}

# Errors fail the package; warnings and notes are shown for a person to weigh.
lintian --fail-on error --display-info "$deb" 2>&1 | grep -v 'running with root privileges' \
    >"$work/lintian"
lintian_status="${PIPESTATUS[0]}"
lintian_clean() {
    [ "$lintian_status" -eq 0 ] || { grep "^E:" "$work/lintian"; return 1; }
}

check "every file installed" files_installed
check "control fields" control_fields
check "installed vexlor-cli reports a film" runs_on_a_film
check "programs stripped" stripped
check "desktop entry" desktop_entry
check "manual pages" manual_pages
check "AppStream metadata" metainfo
check "Tab completes vexlor-cli's options" completion
echo "lintian says:"
sed 's/^/    /' "$work/lintian"
check "lintian finds no error" lintian_clean

echo "package $(basename "$deb"), $(stat -c %s "$deb") bytes"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
