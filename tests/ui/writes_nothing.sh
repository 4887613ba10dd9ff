#!/usr/bin/env bash
# The real program writes nothing. Each run goes under the no-write check (strace) in a private
# X server: started on a file; started on a file it refuses, with the message; started on
# nothing, then Open through the real file dialog, the chosen file shown, More and Escape, and
# that run again under the desktop theme of GNOME, whose native dialog would be GTK's. Any open
# for writing or creating, any rename, unlink, mkdir or truncate fails the test.
# Usage: writes_nothing.sh PYTHON NO_WRITES VEXLOR WRITE_SAMPLE_AVI
set -euo pipefail
python="$1"
no_writes="$2"
vexlor="$3"
write_sample_avi="$4"
source "$(dirname "$0")/x_server.sh"
command -v strace >/dev/null || fail "strace is not installed (scripts/install-deps.sh)"

# Places in the main window's client area: the Name field, and the middles of Open and More.
name_field="88x13+90+26"
open_x=124
more_x=172
buttons_y=336

start_x_server
"$write_sample_avi" "$work/movie.avi"

# What a desktop session gives every program, so that what is left to see is the program's own
# doing: a home of its own, new and empty, so that a first run's writes show too; a private
# runtime folder (without one Qt makes /tmp/runtime-$USER); and a session bus address (without
# one the D-Bus library starts dbus-launch, which makes files of its own). No bus listens there;
# Qt does without it.
mkdir "$work/home"
mkdir -m 700 "$work/runtime"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME QT_QPA_PLATFORMTHEME
# In the sanitizer build the leak check stops the program's threads with ptrace, which strace
# already holds, and so ends a clean run with status 1. Leaks are the other tests' concern.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
# Font caches that are out of date are rebuilt by the first program that draws text, whichever
# it is; brought up to date here, as installing a font package does.
if command -v fc-cache >/dev/null; then
    fc-cache >/dev/null 2>&1 || true
fi

# Starts the program with the given arguments under the no-write check, in the background.
checker=""
report=""
start_checked() {
    report="$work/report.$RANDOM"
    "$python" "$no_writes" "$vexlor" "$@" >"$report" 2>&1 &
    checker=$!
    app_pids+=("$checker")
}

# Waits for the program and the check to end, and fails on what the check found or on a
# program that did not end with status 0.
finish_checked() {
    wait_for_exit "$checker"
    [ "$exit_status" = 0 ] || fail "$(cat "$report")"
    tail -n 1 "$report" | grep -q ' exited 0)$' || fail "the program failed: $(cat "$report")"
    tail -n 1 "$report"
}

open_and_more() {
    start_checked
    local window dialog more
    window="$(wait_for_window '^Vexlor \[0\.15\]$')"
    wait_until_shown "$window" "41x33+104+320" || fail "Open is not shown"
    click_at "$window" "$open_x" "$buttons_y"
    dialog="$(wait_for_window '^Open$')"
    # Keys typed before the dialog has drawn itself can reach a widget that is not yet the one
    # that takes a name. GTK's dialog can take tens of seconds to draw under the sanitizer and
    # the write check on a busy machine whose icon cache is older than its icon folders: it then
    # looks for every icon file by file.
    wait_until_shown "$dialog" "200x100+0+0" 120 || fail "the Open dialog was not drawn in 120 s"
    type_into "$dialog" ctrl+a
    xdotool type --delay 10 "$work/movie.avi"
    xdotool key Return
    wait_until_gone '^Open$'
    wait_until_shown "$window" "$name_field" || fail "the chosen file is not shown"
    click_at "$window" "$more_x" "$buttons_y"
    more="$(wait_for_window '^More info$')"
    type_into "$more" Escape
    wait_until_gone '^More info$'
    type_into "$window" Escape
    finish_checked
}

echo "started on a file, then Escape"
start_checked "$work/movie.avi"
window="$(wait_for_window '^Vexlor \[0\.15\]$')"
wait_until_shown "$window" "$name_field" || fail "the Name field stayed empty"
type_into "$window" Escape
finish_checked

echo "started on a missing file: the message, then OK"
start_checked "$work/missing.avi"
box="$(wait_for_window '^Info$')"
type_into "$box" Return
finish_checked

echo "Open through the file dialog, then More"
open_and_more

echo "the same under GNOME's desktop theme"
QT_QPA_PLATFORMTHEME=gtk3 open_and_more

echo "4 passed, 0 failed"
