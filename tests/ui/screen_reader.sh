#!/bin/bash
# The program on a private X server with an accessibility bus of its own, read as a screen
# reader reads it (screen_reader_names.py): on a film, then on a folder, in the collection window. Skipped (77) where pyatspi is not installed.
#
# Usage: screen_reader.sh VEXLOR WRITE_SAMPLE_AVI
set -euo pipefail
vexlor="$1"
write_sample_avi="$2"
here="$(cd "$(dirname "$0")" && pwd)"
# pyatspi is Debian's package, installed for the system's own Python.
python=/usr/bin/python3
"$python" -c 'import pyatspi' 2>/dev/null || {
    echo "pyatspi is not installed (python3-pyatspi, scripts/install-deps.sh --tests)"
    exit 77
}
command -v dbus-run-session >/dev/null || {
    echo "dbus-run-session is not installed"
    exit 77
}
source "$here/x_server.sh"
start_x_server
"$write_sample_avi" "$work/film.avi"
truncate -s 734003200 "$work/film.avi"
# A session bus of the test's own, which starts the accessibility bus when the reader asks for
# it; Qt joins it at once rather than waiting to be told a screen reader runs.
read_aloud() {
    local argument="$1"
    shift
    dbus-run-session -- bash -c '
        QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$1" "$2" &
        app=$!
        status=0
        shift 2
        timeout 120 "$@" || status=$?
        kill "$app" 2>/dev/null || true
        wait "$app" 2>/dev/null || true
        exit "$status"
    ' _ "$vexlor" "$argument" "$python" "$here/screen_reader_names.py" "$@"
}
read_aloud "$work/film.avi"
# The collection window on a folder of that film: a table read with its columns' titles.
mkdir -p "$work/films"
cp "$work/film.avi" "$work/films/film.avi"
read_aloud "$work/films" --collection "films - Vexlor [0.15]"
