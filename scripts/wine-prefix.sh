#!/usr/bin/env bash
# The Wine prefix that one test run shares: `wine-prefix.sh create DIR` makes it fresh (the
# first start of Wine is slow, so it is paid once per run, not per test), `wine-prefix.sh
# remove DIR` stops its Wine server and removes it.
set -euo pipefail
action="$1"
export WINEPREFIX="$(realpath -m "$2")"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

case "$action" in
create)
    if [ -d "$WINEPREFIX" ]; then
        wineserver -k 2>/dev/null || true
        rm -rf "$WINEPREFIX"
    fi
    mkdir -p "$(dirname "$WINEPREFIX")"
    start=$(date +%s%N)
    wineboot -i >/dev/null 2>&1
    # Until the server has written the registry, the prefix is not settled.
    wineserver -w
    tenths=$((($(date +%s%N) - start) / 100000000))
    echo "wine prefix made in $((tenths / 10)).$((tenths % 10)) s"
    ;;
remove)
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    ;;
*)
    echo "usage: wine-prefix.sh create|remove DIR" >&2
    exit 2
    ;;
esac
