# Shared by the end-to-end tests of the desktop program: a private X server with a window manager
# (openbox, light, and with the frames, focus rules and window types of a desktop), bounded waits
# on windows and processes, and looks at what a window shows. Sourced, not run.

work="$(mktemp -d)"
# A runtime folder of the test's own, as a desktop session gives one: without it Qt makes
# /tmp/runtime-$USER, which would outlive the test.
mkdir -m 700 "$work/xdg-runtime"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$work/xdg-runtime}"
xvfb_pid=""
wm_pid=""
app_pids=()

cleanup() {
    for pid in "${app_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    stop_x_server
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Starts Xvfb on a display number it picks itself, and the window manager on it. Servers started
# side by side at the same moment can still lose their display to each other, so a start that
# fails is given up and made again, up to three times, before the test fails.
start_x_server() {
    command -v Xvfb >/dev/null || fail "Xvfb is not installed (scripts/install-deps.sh)"
    command -v openbox >/dev/null || fail "openbox is not installed (scripts/install-deps.sh)"
    local attempt
    for attempt in 1 2 3; do
        try_x_server && return 0
        echo "starting the X server, attempt $attempt: $why" >&2
        stop_x_server
    done
    fail "no X server with a window manager after three attempts: $why"
}

why=""

# One start of Xvfb and openbox; sets `why` when it fails.
try_x_server() {
    : >"$work/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" \
        >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    local i
    for i in $(seq 100); do
        [ -s "$work/display" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ ! -s "$work/display" ]; then
        why="Xvfb gave no display: $(cat "$work/xvfb.log")"
        return 1
    fi
    export DISPLAY=":$(head -n 1 "$work/display")"
    for i in $(seq 100); do
        xdpyinfo >/dev/null 2>&1 && break
        sleep 0.1
    done
    if ! xdpyinfo >/dev/null 2>&1; then
        why="Xvfb on $DISPLAY did not answer within 10 s: $(cat "$work/xvfb.log")"
        return 1
    fi
    try_window_manager
}

# Starts openbox with a home of its own, so that it leaves nothing behind, and waits until it
# manages the screen or ends.
try_window_manager() {
    mkdir -p "$work/wm-home"
    HOME="$work/wm-home" XDG_CONFIG_HOME="$work/wm-home/.config" \
        XDG_CACHE_HOME="$work/wm-home/.cache" XDG_DATA_HOME="$work/wm-home/.local/share" \
        openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    local i
    for i in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        kill -0 "$wm_pid" 2>/dev/null || break
        sleep 0.1
    done
    why="openbox did not manage $DISPLAY: $(cat "$work/openbox.log")"
    kill -0 "$xvfb_pid" 2>/dev/null || why="$why; Xvfb had ended: $(cat "$work/xvfb.log")"
    return 1
}

stop_x_server() {
    local pid
    for pid in "$wm_pid" "$xvfb_pid"; do
        if [ -n "$pid" ]; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    wm_pid=""
    xvfb_pid=""
}

# Prints the id of the first visible window whose name matches the regular expression.
wait_for_window() {
    local pattern="$1" i id
    for i in $(seq 100); do
        id="$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1)"
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    fail "no window named '$pattern' within 10 s"
}

# Waits at most 10 s until no visible window's name matches the regular expression.
wait_until_gone() {
    local pattern="$1" i
    for i in $(seq 100); do
        [ -z "$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null)" ] && return 0
        sleep 0.1
    done
    fail "a window named '$pattern' is still shown after 10 s"
}

# Clicks at x $2, y $3 of the client area of window $1.
click_at() {
    xdotool mousemove --window "$1" "$2" "$3" click 1
}

# Waits at most 10 s for process $1, a child of this shell, to end; sets exit_status.
exit_status=""
wait_for_exit() {
    local pid="$1" i
    for i in $(seq 100); do
        if ! kill -0 "$pid" 2>/dev/null; then
            exit_status=0
            wait "$pid" || exit_status=$?
            return 0
        fi
        sleep 0.1
    done
    fail "process $pid still running after 10 s"
}

# Asks the window manager to activate window $1, as a click on it would, and types the keys
# that follow.
type_into() {
    local id="$1"
    shift
    timeout 5 xdotool windowactivate --sync "$id" || fail "window $id was not activated"
    xdotool key --clearmodifiers "$@"
}

# Waits at most 5 s until window $1 has the keyboard focus.
wait_for_focus() {
    local i
    for i in $(seq 50); do
        [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
        sleep 0.1
    done
    return 1
}

# The value of property $2 of window $1 as xprop prints it, after the '='.
property() {
    xprop -id "$1" "$2" | sed -n 's/^[^=]*= *//p'
}

# The darkest and the mean intensity (0 to 1) of a rectangle of window $1, given as WxH+X+Y.
look_at() {
    import -window "$1" "$work/shot.png" || fail "no screenshot of window $1"
    convert "$work/shot.png" -crop "$2" +repage -colorspace Gray \
        -format '%[fx:minima] %[fx:standard_deviation]' info:
}

# Whether the rectangle shows text or edges (something darker than the background).
shows_something() {
    local minimum deviation
    read -r minimum deviation <<<"$(look_at "$1" "$2")"
    awk -v m="$minimum" -v d="$deviation" 'BEGIN { exit !(m < 0.5 && d > 0.02) }'
}

# Waits until the rectangle $2 of window $1 shows something: at most $3 seconds, 5 unless given.
wait_until_shown() {
    local i
    for i in $(seq $((${3:-5} * 10))); do
        shows_something "$1" "$2" && return 0
        sleep 0.1
    done
    return 1
}
