#!/usr/bin/env bash
# Installs what is missing, builds the release and makes the Debian package from it:
# build/release/vexlor_<version>_<arch>.deb, to install with `sudo apt install ./<that file>`.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
# One package in the folder, the one just made, whatever version was made before.
rm -f build/release/vexlor_*.deb
(cd build/release && cpack -G DEB)
