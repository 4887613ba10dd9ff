#!/usr/bin/env bash
# The Wine prefix that one test run shares: `wine-prefix.sh create DIR [DPI]` makes it fresh
# (the first start of Wine is slow, so it is paid once per run, not per test), at the screen
# scale DPI where given (the dots per inch of Windows' display setting: 96 is 100 %, 144 is
# 150 %); `wine-prefix.sh remove DIR` stops its Wine server and removes it.
set -euo pipefail
action="$1"
export WINEPREFIX="$(realpath -m "$2")"
dpi="${3:-}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY

# Stops the prefix's server and removes the prefix. The server's socket lies in a folder named
# after the prefix's device and inode, inside a temporary folder of Wine's own; both stay behind
# when the server ends, so they go too.
remove_prefix() {
    wineserver -k 2>/dev/null || true
    [ -d "$WINEPREFIX" ] || return 0
    local server dir
    server="server-$(printf '%x-%x' $(stat -c '%d %i' "$WINEPREFIX"))"
    for dir in "${TMPDIR:-/tmp}"/wine-*/"$server" "/tmp/.wine-$(id -u)/$server"; do
        [ -d "$dir" ] || continue
        rm -rf "$dir"
        rmdir "$(dirname "$dir")" 2>/dev/null || true
    done
    rm -rf "$WINEPREFIX"
}

case "$action" in
create)
    remove_prefix
    mkdir -p "$(dirname "$WINEPREFIX")"
    start=$(date +%s%N)
    wineboot -i >/dev/null 2>&1
    # Each program reads the scale as it starts: it is set here, before any test's first
    # program and while the server that made the prefix still runs, never between tests with
    # the server stopped and started again.
    if [ -n "$dpi" ]; then
        wine=wine
        command -v wine >/dev/null 2>&1 || wine=/usr/lib/wine/wine64
        "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
            >/dev/null 2>&1
    fi
    # Until the server has written the registry, the prefix is not settled.
    wineserver -w
    tenths=$((($(date +%s%N) - start) / 100000000))
    echo "wine prefix made in $((tenths / 10)).$((tenths % 10)) s${dpi:+ at $dpi dpi}"
    ;;
remove)
    remove_prefix
    ;;
*)
    echo "usage: wine-prefix.sh create DIR [DPI] | remove DIR" >&2
    exit 2
    ;;
esac
