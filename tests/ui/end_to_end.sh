#!/usr/bin/env bash
# The real program in a real X server under a window manager: started on a 700 MB AVI file it
# shows the filled window, a normal window with a taskbar button and a fixed size that may be
# minimized but not maximized; Info, History and More info offer no maximize either, More info
# shows the video length whole, closing each with Escape gives the main window the focus back,
# and Escape there ends the program. Started on nothing it
# shows the empty window; started from a shell without XDG_RUNTIME_DIR it prints nothing and
# leaves nothing behind; started on a missing file it shows the message and ends after OK.
# Started on a folder it shows the collection window alone, whose row opens in the main window
# from the keyboard, each closing with Escape.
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

# Places in the main window, as WxH+X+Y of its client area, and the middles of the buttons.
name_field="88x13+90+26"
open_button="41x33+104+320"
info_x=28
history_x=76
more_x=172
buttons_y=336
# The inside of More info's Video length field, within its sunken edge.
video_length_inside="108x17+74+42"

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
# A film of 700 MB, whose lengths take three places before the point.
truncate -s 734003200 "$work/movie.avi"

# Announces the next case.
cases=0
next_case() {
    echo "$1"
    cases=$((cases + 1))
}

# Fails unless window $1 may be closed (and, with $2 = minimize, minimized) but never maximized.
allows_close_not_maximize() {
    local actions
    actions="$(property "$1" _NET_WM_ALLOWED_ACTIONS)"
    grep -q _NET_WM_ACTION_CLOSE <<<"$actions" || fail "window $1 cannot be closed: $actions"
    ! grep -q MAXIMIZE <<<"$actions" || fail "window $1 of a fixed size can be maximized: $actions"
    if [ "${2:-}" = minimize ]; then
        grep -q _NET_WM_ACTION_MINIMIZE <<<"$actions" || fail "window $1 cannot be minimized"
    fi
}

# The last column of rectangle $2 (WxH+X+Y) of window $1 that holds ink, counted from the
# rectangle's left; -1 when none does.
last_ink_column() {
    local x hex last=-1
    import -window "$1" "$work/ink.png" || fail "no screenshot of window $1"
    while read -r x hex; do
        if (( 16#$hex < 150 && x > last )); then
            last=$x
        fi
    done < <(convert "$work/ink.png" -crop "$2" +repage -colorspace Gray txt:- |
        sed -n 's/^\([0-9]*\),[0-9]*:.*#\([0-9A-Fa-f][0-9A-Fa-f]\).*/\1 \2/p')
    echo "$last"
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
allows_close_not_maximize "$window" minimize
keep_screenshot "$window" main-window.png
wait_for_focus "$window" || fail "the main window did not take the focus"
for secondary in "Info $info_x" "History $history_x" "More info $more_x"; do
    caption="${secondary% *}"
    click_at "$window" "${secondary##* }" "$buttons_y"
    shown="$(wait_for_window "^$caption\$")"
    wait_for_focus "$shown" || fail "the $caption window did not take the focus"
    allows_close_not_maximize "$shown"
    if [ "$caption" = "More info" ]; then
        keep_screenshot "$shown" more-info.png
        last="$(last_ink_column "$shown" "$video_length_inside")"
        echo "More info: the video length's ink ends at column $last of ${video_length_inside%%x*}"
        [ "$last" -ge 0 ] || fail "More info shows no video length"
        [ "$last" -lt $((${video_length_inside%%x*} - 2)) ] \
            || fail "the video length runs to its field's edge (column $last)"
    fi
    # Typed to whatever has the focus, as a person types.
    xdotool key Escape
    wait_until_gone "^$caption\$"
    wait_for_focus "$window" || fail "the main window did not get the focus back after $caption closed"
done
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

next_case "started from a shell without a runtime folder: nothing printed, nothing left"
runtime_parent="$work/runtime"
mkdir -p "$runtime_parent"
XDG_RUNTIME_DIR= TMPDIR="$runtime_parent" start_vexlor "$work/movie.avi" 2>"$work/stderr"
window="$(wait_for_window '^Vexlor \[0\.15\]$')"
wait_until_shown "$window" "$name_field" || fail "the Name field stayed empty"
[ -n "$(ls -A "$runtime_parent")" ] || fail "no private runtime folder was made"
escape_ends_it "$window"
[ ! -s "$work/stderr" ] || fail "the start printed: $(cat "$work/stderr")"
[ -z "$(ls -A "$runtime_parent")" ] || fail "the runtime folder stayed: $(ls -A "$runtime_parent")"

next_case "missing file: the message, then the end after OK"
start_vexlor "$work/missing.avi"
box="$(wait_for_window '^Info$')"
shows_something "$box" "$(xwininfo -id "$box" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h "+0+0" }')" \
    || fail "the message box is blank"
kill -0 "$app" 2>/dev/null || fail "the program ended before the message was dismissed"
type_into "$box" Return
wait_for_exit "$app"
[ "$exit_status" = 0 ] || fail "the program ended with status $exit_status after the message"

next_case "a folder: the collection window, used from the keyboard alone"
mkdir -p "$work/films/deeper"
cp "$work/movie.avi" "$work/films/first.avi"
"$write_sample_avi" "$work/films/deeper/second.avi"
start_vexlor "$work/films"
window="$(wait_for_window '^films - Vexlor \[0\.15\]$')"
# The Parts' window is not shown until a row is opened.
[ -z "$(xdotool search --onlyvisible --name '^Vexlor \[0\.15\]$' 2>/dev/null)" ] \
    || fail "the main window came with the collection"
sleep 0.5
keep_screenshot "$window" collection-window.png
# The filter has the focus; Tab goes to the pitfall box, then to the table, where the second
# row is opened with Enter.
type_into "$window" Tab Tab Down Return
main="$(wait_for_window '^Vexlor \[0\.15\]$')"
wait_until_shown "$main" "$name_field" || fail "the opened row's name is not shown"
keep_screenshot "$main" main-window-from-collection.png
# Escape closes the main window alone; the collection stays, and its Escape ends the program.
type_into "$main" Escape
wait_until_gone '^Vexlor \[0\.15\]$'
kill -0 "$app" 2>/dev/null || fail "closing the main window ended the collection"
escape_ends_it "$window"

echo "$cases passed, 0 failed"
