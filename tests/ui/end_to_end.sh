#!/usr/bin/env bash
# The real program in a real X server: started on an AVI file it shows the filled window and
# Escape ends it; started on nothing it shows the empty window; started on a missing file it
# shows the message and ends after OK.
# Usage: end_to_end.sh VEXLOR WRITE_SAMPLE_AVI
set -euo pipefail
vexlor="$1"
write_sample_avi="$2"
source "$(dirname "$0")/x_server.sh"

# Places in the main window, as WxH+X+Y of its client area.
name_field="88x13+90+26"
open_button="41x33+104+320"

# Starts the program with the given arguments; `app` is its process.
start_vexlor() {
    "$vexlor" "$@" &
    app=$!
    app_pids+=("$app")
}

# Presses Escape in `window` and checks that the program ended with status 0.
escape_ends_it() {
    type_into "$1" Escape
    wait_for_exit "$app"
    [ "$exit_status" = 0 ] || fail "Escape ended the program with status $exit_status"
}

start_x_server
"$write_sample_avi" "$work/movie.avi"

echo "accepted file: the filled window, then Escape"
start_vexlor "$work/movie.avi"
window="$(wait_for_window '^Vexlor \[0\.15\]$')"
size="$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')"
[ "$size" = "203x458" ] || fail "main window is $size, not 203x458"
wait_until_shown "$window" "$name_field" || fail "the Name field stayed empty"
! shows_something "$window" "$open_button" || fail "Open is shown in a command-line run"
escape_ends_it "$window"

echo "no file: the empty window with Open"
start_vexlor
window="$(wait_for_window '^Vexlor \[0\.15\]$')"
wait_until_shown "$window" "$open_button" || fail "Open is not shown"
! shows_something "$window" "$name_field" || fail "the Name field is not empty"
escape_ends_it "$window"

echo "missing file: the message, then the end after OK"
start_vexlor "$work/missing.avi"
box="$(wait_for_window '^Info$')"
shows_something "$box" "$(xwininfo -id "$box" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h "+0+0" }')" \
    || fail "the message box is blank"
kill -0 "$app" 2>/dev/null || fail "the program ended before the message was dismissed"
type_into "$box" Return
wait_for_exit "$app"
[ "$exit_status" = 0 ] || fail "the program ended with status $exit_status after the message"

echo "3 passed, 0 failed"
