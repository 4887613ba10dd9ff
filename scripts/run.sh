#!/usr/bin/env bash
# Installs what is missing, builds Vexlor and starts the window: on the given file, or empty,
# to open one with Open.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

"$root/scripts/install-deps.sh"
(cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release -j "$(nproc)")
exec "$root/build/release/ui/vexlor" "$@"
