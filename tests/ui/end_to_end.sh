#!/usr/bin/env bash
# The real program in a real X server under a window manager: started on an AVI file it shows the
# filled window, a normal window with a taskbar button and a fixed size; closing Info with Escape
# gives the main window the focus back, and Escape there ends the program. Started on nothing it
# shows the empty window; started on a missing file it shows the message and ends after OK.
# Screenshots of the filled window, with the fonts installed and on a desktop without the
# Arial-metric fonts, are left in ARTEFACTS.
# Usage: end_to_end.sh VEXLOR WRITE_SAMPLE_AVI ARTEFACTS [FONTCONFIG_WITHOUT_ARIAL_METRICS]
set -euo pipefail
vexlor="$1"
write_sample_avi="$2"
artefacts="$3"
fonts_without_arial_metrics="${4:-}"
source "$(dirname "$0")/x_server.sh"
mkdir -p "$artefacts"

# Places in the main window, as WxH+X+Y of its client area, and the middle of Info.
name_field="88x13+90+26"
open_button="41x33+104+320"
info_x=28
info_y=336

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

# Announces the next case.
cases=0
next_case() {
    echo "$1"
    cases=$((cases + 1))
}

# Keeps a screenshot of window $1 with the window manager's frame as artefact $2.
keep_screenshot() {
    import -frame -window "$1" "$artefacts/$2" || fail "no screenshot of window $1"
    echo "screenshot: $artefacts/$2"
}

next_case "accepted file: a normal window with the file, Info and back, then Escape"
start_vexlor "$work/movie.avi"
window="$(wait_for_window '^Vexlor \[0\.15\]$')"
size="$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')"
[ "$size" = "203x458" ] || fail "main window is $size, not 203x458"
wait_until_shown "$window" "$name_field" || fail "the Name field stayed empty"
! shows_something "$window" "$open_button" || fail "Open is shown in a command-line run"
# A utility window, as a tool window becomes, is left off taskbars and Alt+Tab.
type="$(property "$window" _NET_WM_WINDOW_TYPE)"
[ "$type" = _NET_WM_WINDOW_TYPE_NORMAL ] || fail "the main window's type is '$type', not normal"
case "$(property "$window" _NET_WM_STATE)" in
*_NET_WM_STATE_SKIP_TASKBAR*) fail "the main window asks to be left off the taskbar" ;;
esac
printf -v hex_id '0x%x' "$window"
xprop -root _NET_CLIENT_LIST | grep -qw "$hex_id" || fail "the window manager lists no main window"
hints="$(xprop -id "$window" WM_NORMAL_HINTS)"
grep -q 'minimum size: 203 by 458' <<<"$hints" && grep -q 'maximum size: 203 by 458' <<<"$hints" \
    || fail "the main window's size is not fixed: $hints"
keep_screenshot "$window" main-window.png
wait_for_focus "$window" || fail "the main window did not take the focus"
click_at "$window" "$info_x" "$info_y"
info="$(wait_for_window '^Info$')"
wait_for_focus "$info" || fail "the Info window did not take the focus"
# Typed to whatever has the focus, as a person types.
xdotool key Escape
wait_until_gone '^Info$'
wait_for_focus "$window" || fail "the main window did not get the focus back after Info closed"
xdotool key Escape
wait_for_exit "$app"
[ "$exit_status" = 0 ] || fail "Escape ended the program with status $exit_status"

if [ -n "$fonts_without_arial_metrics" ]; then
    next_case "accepted file on a desktop without the Arial-metric fonts"
    FONTCONFIG_FILE="$fonts_without_arial_metrics" start_vexlor "$work/movie.avi"
    window="$(wait_for_window '^Vexlor \[0\.15\]$')"
    wait_until_shown "$window" "$name_field" || fail "the Name field stayed empty"
    keep_screenshot "$window" main-window-without-arial-metrics.png
    escape_ends_it "$window"
fi

next_case "no file: the empty window with Open"
start_vexlor
window="$(wait_for_window '^Vexlor \[0\.15\]$')"
wait_until_shown "$window" "$open_button" || fail "Open is not shown"
! shows_something "$window" "$name_field" || fail "the Name field is not empty"
escape_ends_it "$window"

next_case "missing file: the message, then the end after OK"
start_vexlor "$work/missing.avi"
box="$(wait_for_window '^Info$')"
shows_something "$box" "$(xwininfo -id "$box" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h "+0+0" }')" \
    || fail "the message box is blank"
kill -0 "$app" 2>/dev/null || fail "the program ended before the message was dismissed"
type_into "$box" Return
wait_for_exit "$app"
[ "$exit_status" = 0 ] || fail "the program ended with status $exit_status after the message"

echo "$cases passed, 0 failed"
