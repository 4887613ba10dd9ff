#!/usr/bin/env bash
# Installs what is missing, builds Vexlor and reports on the given file.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

"$root/scripts/install-deps.sh"
(cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release -j "$(nproc)")
exec "$root/build/release/cli/vexlor-cli" "$@"
