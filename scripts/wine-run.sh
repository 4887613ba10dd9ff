#!/usr/bin/env bash
# Runs a Windows program of the tests under Wine: `wine-run.sh PROGRAM.exe ARGS...`. The
# prefix comes from WINEPREFIX, which the test run sets to a prefix of its own; without it the
# script refuses, so it never creates or changes the user's own ~/.wine.
set -euo pipefail
if [ -z "${WINEPREFIX:-}" ]; then
    echo "wine-run.sh: WINEPREFIX is not set" >&2
    exit 125
fi
export WINEDEBUG=-all
# No Mono or Gecko install prompts; the programs are console programs and need no display.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
if command -v wine >/dev/null 2>&1; then
    exec wine "$@"
fi
exec /usr/lib/wine/wine64 "$@"
