#!/usr/bin/env bash
# Checks the two Debian packages as a user gets them: each unpacked into a throwaway root of its
# own, the terminal package free of any desktop library, its program run, the window's menu
# entry, manual pages, metadata and every shell's completion read by the tools that read them on
# a desktop, and lintian finding nothing to say about either.
# Usage: check_package.sh VEXLOR-CLI.deb VEXLOR.deb
set -uo pipefail
cli_deb="$(realpath "$1")"
window_deb="$(realpath "$2")"
here="$(cd "$(dirname "$0")" && pwd)"
fixture="$here/../fixtures/div3_mp3.avi"
license="$here/../../LICENSE"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cli_root="$work/cli-root"
window_root="$work/window-root"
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

for deb in "$cli_deb" "$window_deb"; do
    [ -f "$deb" ] || { echo "FAIL: no package $deb"; exit 1; }
done
dpkg-deb -x "$cli_deb" "$cli_root" && dpkg-deb -x "$window_deb" "$window_root" \
    || { echo "FAIL: dpkg-deb cannot unpack the packages"; exit 1; }
field() { dpkg-deb -f "$1" "$2"; }
# The package names of a Depends field, alternatives included, without versions.
depends_names() { field "$1" Depends | tr ',|' '\n\n' | sed 's/(.*//; s/^ *//; s/ *$//' | grep .; }

cli_files=(usr/bin/vexlor-cli usr/share/man/man1/vexlor-cli.1.gz
    usr/share/bash-completion/completions/vexlor-cli usr/share/zsh/vendor-completions/_vexlor-cli
    usr/share/fish/vendor_completions.d/vexlor-cli.fish
    usr/share/doc/vexlor-cli/copyright usr/share/doc/vexlor-cli/changelog.gz)
window_files=(usr/bin/vexlor usr/share/man/man1/vexlor.1.gz usr/share/applications/vexlor.desktop
    usr/share/icons/hicolor/scalable/apps/vexlor.svg
    usr/share/icons/hicolor/{16x16,32x32,48x48,128x128,256x256}/apps/vexlor.png
    usr/share/metainfo/org.example.Vexlor.metainfo.xml
    usr/share/doc/vexlor/copyright usr/share/doc/vexlor/changelog.gz)

# Each package holds its own files and nothing more: dpkg refuses to install two packages that
# hold one file, and a window file in the terminal package would drag the toolkit along.
files_installed() {
    local root="$1" file missing=0
    shift
    local -a wanted=("$@")
    for file in "${wanted[@]}"; do
        [ -f "$root/$file" ] || { echo "/$file is missing"; missing=1; }
    done
    [ -x "$root/${wanted[0]}" ] || { echo "/${wanted[0]} is not executable"; missing=1; }
    local extra
    extra="$(cd "$root" && find . -type f | sed 's|^\./||' | sort \
        | comm -23 - <(printf '%s\n' "${wanted[@]}" | sort))"
    [ -z "$extra" ] || { echo "files of no one's list: $extra"; missing=1; }
    return "$missing"
}

control_fields_cli() {
    local version depends
    version="$("$cli_root/usr/bin/vexlor-cli" --version)" || return 1
    [ "$(field "$cli_deb" Package)" = vexlor-cli ] \
        || { echo "package $(field "$cli_deb" Package)"; return 1; }
    [ "vexlor-cli $(field "$cli_deb" Version)" = "$version" ] \
        || { echo "version $(field "$cli_deb" Version), the program says '$version'"; return 1; }
    [ "$(field "$cli_deb" Source)" = vexlor ] \
        || { echo "source '$(field "$cli_deb" Source)'"; return 1; }
    # The C library, the C++ library (with GCC's runtime under it) and liburing, from
    # dpkg-shlibdeps: nothing that a machine without a desktop lacks.
    depends="$(depends_names "$cli_deb" | sort | paste -sd ' ')"
    [ "$depends" = "libc6 libgcc-s1 libstdc++6 liburing2" ] \
        || { echo "Depends: $(field "$cli_deb" Depends)"; return 1; }
}

control_fields_window() {
    local depends version
    [ "$(field "$window_deb" Package)" = vexlor ] \
        || { echo "package $(field "$window_deb" Package)"; return 1; }
    version="$(field "$cli_deb" Version)"
    [ "$(field "$window_deb" Version)" = "$version" ] \
        || { echo "version $(field "$window_deb" Version), vexlor-cli's $version"; return 1; }
    depends="$(field "$window_deb" Depends)"
    # The libraries come from dpkg-shlibdeps; the font, the platform plugins and the terminal
    # program of the very same version are added.
    for wanted in "vexlor-cli (= $version)" "fonts-liberation2 | fonts-liberation" \
        qt6-qpa-plugins libqt6widgets6 libstdc++6 libc6; do
        [[ ", $depends," == *", $wanted"[\ ,]* ]] \
            || { echo "Depends lacks $wanted: $depends"; return 1; }
    done
}

# Each has a synopsis of its own and a description of more than one paragraph.
descriptions() {
    local deb synopses=""
    for deb in "$cli_deb" "$window_deb"; do
        [ "$(field "$deb" Description | grep -c '^ \.$')" -ge 1 ] \
            || { echo "no long description: $(field "$deb" Description)"; return 1; }
        synopses+="$(field "$deb" Description | head -n 1)"$'\n'
    done
    [ "$(sort -u <<<"$synopses" | grep -c .)" -eq 2 ] || { echo "one synopsis for both"; return 1; }
}

# What apt would bring for the terminal package, all the way down, as this system's package lists
# know it: no Qt, no X, no font.
no_desktop_below_cli() {
    local names closure
    mapfile -t names < <(depends_names "$cli_deb")
    closure="$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts \
        --no-breaks --no-replaces --no-enhances "${names[@]}" 2>&1 | grep -v '^ ' | sort -u)" \
        || { echo "apt-cache: $closure"; return 1; }
    [ -n "$closure" ] || { echo "apt-cache knows none of ${names[*]}"; return 1; }
    if grep -E -i 'qt|libx11|libxcb|libgl|wayland|fonts?-|fontconfig' <<<"$closure"; then
        echo "above: reached from vexlor-cli's dependencies"
        return 1
    fi
}

# apt itself, on a machine of Debian's base system alone (the installed packages of priority
# required or important and what they depend on), simulated: the terminal package comes with
# liburing and nothing else; the window package given with it brings Qt. Needs apt's package
# lists, which `apt-get update` fetches.
apt_on_a_base_system() {
    local plan
    python3 - "$work/base-status" <<'EOF_STATUS' || return 1
import re
import sys

installed = {}
for stanza in open("/var/lib/dpkg/status", encoding="utf-8").read().strip().split("\n\n"):
    if "Status: install ok installed" in stanza:
        installed.setdefault(re.search(r"^Package: (.*)$", stanza, re.M).group(1), stanza)
provided = {}
for name, stanza in installed.items():
    field = re.search(r"^Provides: (.*)$", stanza, re.M)
    for item in field.group(1).split(",") if field else []:
        provided.setdefault(item.split()[0].split(":")[0], name)


def needs(stanza):
    for key in ("Pre-Depends", "Depends"):
        field = re.search(rf"^{key}: (.*)$", stanza, re.M)
        for clause in field.group(1).split(",") if field else []:
            for alternative in clause.split("|"):
                name = alternative.split()[0].split(":")[0]
                if name in installed or name in provided:
                    yield name if name in installed else provided[name]
                    break


base = {name for name, stanza in installed.items()
        if re.search(r"^(Priority: (required|important)|Essential: yes)$", stanza, re.M)}
pending = list(base)
while pending:
    for name in needs(installed[pending.pop()]):
        if name not in base:
            base.add(name)
            pending.append(name)
if any("qt" in name for name in base):
    sys.exit(f"the base system holds Qt: {sorted(name for name in base if 'qt' in name)}")
with open(sys.argv[1], "w", encoding="utf-8") as status:
    status.write("\n\n".join(installed[name] for name in sorted(base)) + "\n")
EOF_STATUS
    plan="$(apt-get -s -o Dir::State::status="$work/base-status" install "$cli_deb" 2>&1)" \
        || { echo "$plan"; return 1; }
    [ "$(sed -n 's/^Inst \([^ ]*\) .*/\1/p' <<<"$plan" | sort | paste -sd ' ')" \
        = "liburing2 vexlor-cli" ] || { echo "$plan"; return 1; }
    plan="$(apt-get -s -o Dir::State::status="$work/base-status" install "$cli_deb" \
        "$window_deb" 2>&1)" || { echo "$plan"; return 1; }
    for wanted in vexlor vexlor-cli libqt6widgets6 qt6-qpa-plugins fonts-liberation2; do
        grep -q "^Inst $wanted " <<<"$plan" || { echo "apt would not install $wanted: $plan"; return 1; }
    done
}

# The installed program reports a film: copied, since a file another program reads at the
# same moment would rightly be refused as in use.
runs_on_a_film() {
    local film="$work/films/div3 mp3.avi" summary report
    mkdir -p "$work/films" && cp "$fixture" "$film"
    summary="$("$cli_root/usr/bin/vexlor-cli" --summary "$film")" \
        || { echo "exit status $? on $film"; return 1; }
    [[ $summary == "| div3 mp3.avi, 0 mB, no subtitles | DivX ;-) MPEG-4 Low-Motion, 32x24 pixels,"*"| MPEG Layer 3, 16 kbit, 22050 Hz, 2 (stereo) |" ]] \
        || { echo "summary: $summary"; return 1; }
    report="$("$cli_root/usr/bin/vexlor-cli" --json "$work/films" "$work/missing.avi")"
    [ $? -eq 1 ] || { echo "a missing file did not give exit status 1"; return 1; }
    python3 -c '
import json, sys
rows = [json.loads(line) for line in sys.stdin]
assert [row["accepted"] for row in rows] == [True, False], rows
assert rows[0]["codec"] == "DivX ;-) MPEG-4 Low-Motion", rows[0]
' <<<"$report"
}

# As dh_strip leaves them: no symbol table, and no .comment or .note section.
stripped() {
    local program sections
    for program in "$window_root/usr/bin/vexlor" "$cli_root/usr/bin/vexlor-cli"; do
        sections="$(readelf -W -S "$program")" || return 1
        if grep -E '\.symtab|\.debug_|\.comment|\] \.note +' <<<"$sections"; then
            echo "$program keeps the sections above"
            return 1
        fi
    done
}

desktop_entry() {
    local entry="$window_root/usr/share/applications/vexlor.desktop" program
    desktop-file-validate "$entry" || return 1
    program="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")"
    [ -x "$window_root/usr/bin/$program" ] || { echo "Exec names '$program', not installed"; return 1; }
    [ -f "$window_root/usr/share/icons/hicolor/48x48/apps/$(sed -n 's/^Icon=//p' "$entry").png" ] \
        || { echo "the entry's icon is not installed"; return 1; }
}

# As man finds and shows them, and as groff formats them with every warning on.
manual_pages() {
    local root page name shown warnings
    for name in vexlor vexlor-cli; do
        root="$window_root"
        [ "$name" = vexlor-cli ] && root="$cli_root"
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

# The metadata alone, and in its tree, where appstreamcli also finds the menu entry it launches.
metainfo() {
    appstreamcli validate --no-net --strict \
        "$window_root/usr/share/metainfo/org.example.Vexlor.metainfo.xml" \
        && appstreamcli validate-tree --no-net --strict "$window_root"
}

# Both packages carry one copyright file in Debian's machine-readable form, under the Expat
# (MIT) licence, whose text is the LICENSE file's word for word.
copyright() {
    local file="$cli_root/usr/share/doc/vexlor-cli/copyright"
    cmp "$file" "$window_root/usr/share/doc/vexlor/copyright" || return 1
    python3 - "$file" "$license" <<'EOF'
import sys
from email.parser import Parser

text = open(sys.argv[1], encoding="utf-8").read()
paragraphs = [Parser().parsestr(block) for block in text.strip().split("\n\n")]
header, files, licence = paragraphs
assert header["Format"] == "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/", \
    header["Format"]
assert files["Files"] == "*" and files["License"] == "Expat", dict(files)
assert files["Copyright"] == "2026 the Vexlor developers", files["Copyright"]
name, *body = licence["License"].split("\n")
assert name == "Expat", name
body = [line[1:] for line in body]
body = ["" if line == "." else line for line in body]
upstream = open(sys.argv[2], encoding="utf-8").read().split("\n")
start = next(i for i, line in enumerate(upstream) if line.startswith("Permission is hereby"))
assert "Copyright (c) 2026 the Vexlor developers" in upstream[:start], upstream[:start]
assert body == upstream[start:-1], "the licence text differs from LICENSE"
EOF
}

# No address that is not Vexlor's: nothing at example.org, example.com or example.net in a
# control field or an installed file.
no_placeholder_addresses() {
    local found
    found="$( (field "$cli_deb"; field "$window_deb"; zcat -f -r "$cli_root" "$window_root") \
        | grep -a -o -i -E '[a-z0-9.@/:-]*example\.(org|com|net)[a-z0-9./-]*' | sort -u)"
    [ -z "$found" ] || { echo "$found"; return 1; }
    [ -z "$(field "$window_deb" Homepage)$(field "$cli_deb" Homepage)" ] \
        || { echo "a Homepage field"; return 1; }
}

# A real Tab in an interactive bash, which loads the completion from the unpacked tree.
bash_completion() {
    local shown
    mkdir -p "$work/tab" && touch "$work/tab/film.avi" "$work/tab/notes.txt"
    shown="$(python3 "$here/press_tab.py" "$cli_root/usr/share" "$cli_root/usr/bin" "$work/tab" \
        "vexlor-cli --js")" || return 1
    [ "$shown" = "vexlor-cli --json " ] || { echo "Tab after '--js' shows '$shown'"; return 1; }
    shown="$(python3 "$here/press_tab.py" "$cli_root/usr/share" "$cli_root/usr/bin" "$work/tab" \
        "vexlor-cli --j")" || return 1
    [ "$shown" = "vexlor-cli --j" ] || { echo "Tab after '--j' shows '$shown'"; return 1; }
    shown="$(python3 "$here/press_tab.py" "$cli_root/usr/share" "$cli_root/usr/bin" "$work/tab" \
        "vexlor-cli --jo")" || return 1
    [ "$shown" = "vexlor-cli --jobs=" ] || { echo "Tab after '--jo' shows '$shown'"; return 1; }
}

# zsh and fish find the completion where their own packages look for other packages'.
shell_completion() {
    python3 "$here/shell_completion_test.py" "$1" --installed "$cli_root/usr/share"
}

# lintian, with its informational tags too: a Debian-built package of these files gets none.
declare -A lintian_status
for deb in "$cli_deb" "$window_deb"; do
    name="$(basename "$deb" .deb)"
    # Its scratch files in the check's own folder, which goes at the end: lintian leaves some.
    TMPDIR="$work" lintian --fail-on error,warning,info --display-info "$deb" 2>&1 \
        | grep -v 'running with root privileges' >"$work/lintian-$name"
    lintian_status[$name]="${PIPESTATUS[0]}"
done
lintian_clean() {
    [ "${lintian_status[$1]}" -eq 0 ] || { cat "$work/lintian-$1"; return 1; }
}

check "vexlor-cli: its files and no others" files_installed "$cli_root" "${cli_files[@]}"
check "vexlor: its files and no others" files_installed "$window_root" "${window_files[@]}"
check "vexlor-cli: control fields" control_fields_cli
check "vexlor: control fields" control_fields_window
check "a description of its own for each" descriptions
check "vexlor-cli's dependencies reach no desktop library" no_desktop_below_cli
if apt-cache show liburing2 2>/dev/null | grep -q '^Filename:'; then
    check "apt on a base system: vexlor-cli alone, vexlor with Qt" apt_on_a_base_system
else
    echo "skipped: apt on a base system (no package lists: run apt-get update)"
fi
check "installed vexlor-cli reports a film" runs_on_a_film
check "programs stripped as dh_strip does" stripped
check "desktop entry" desktop_entry
check "manual pages" manual_pages
check "AppStream metadata" metainfo
check "copyright: Expat, the text of LICENSE" copyright
check "no placeholder address" no_placeholder_addresses
check "Tab completes vexlor-cli's options in bash" bash_completion
check "zsh completes vexlor-cli from vendor-completions" shell_completion zsh
check "fish completes vexlor-cli from vendor_completions.d" shell_completion fish
for deb in "$cli_deb" "$window_deb"; do
    name="$(basename "$deb" .deb)"
    echo "lintian says of $name:"
    sed 's/^/    /' "$work/lintian-$name"
    check "lintian finds nothing in $name" lintian_clean "$name"
done

for deb in "$cli_deb" "$window_deb"; do
    root="$cli_root"
    [ "$deb" = "$window_deb" ] && root="$window_root"
    # What dpkg-gencontrol would count: each file in whole KiB, each folder as one.
    echo "package $(basename "$deb"): $(stat -c %s "$deb") bytes;" \
        "Installed-Size $(field "$deb" Installed-Size) KiB;" \
        "$(find "$root" -mindepth 1 -type f -printf '%s\n' | awk '{s += $1} END {print s}')" \
        "bytes in files, $(find "$root" -mindepth 1 -printf '%y %s\n' \
            | awk '$1 == "d" {k += 1} $1 != "d" {k += int(($2 + 1023) / 1024)} END {print k}')" \
        "KiB counted as dpkg-gencontrol does"
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
