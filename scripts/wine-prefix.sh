#!/usr/bin/env bash
# The Wine prefix that one test run shares: `wine-prefix.sh create DIR` makes it fresh (the
# first start of Wine is slow, so it is paid once per run, not per test), `wine-prefix.sh
# remove DIR` stops its Wine server and removes it.
set -euo pipefail
action="$1"
export WINEPREFIX="$(realpath -m "$2")"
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
    # Until the server has written the registry, the prefix is not settled.
    wineserver -w
    tenths=$((($(date +%s%N) - start) / 100000000))
    echo "wine prefix made in $((tenths / 10)).$((tenths % 10)) s"
    ;;
remove)
    remove_prefix
    ;;
*)
    echo "usage: wine-prefix.sh create|remove DIR" >&2
    exit 2
    ;;
esac
