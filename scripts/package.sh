#!/usr/bin/env bash
# Installs what is missing, builds the release and makes the Debian packages from it:
# build/release/vexlor-cli_<version>_<arch>.deb (the terminal program) and
# build/release/vexlor_<version>_<arch>.deb (the window, which depends on the first). Install
# both with `sudo apt install ./build/release/vexlor-cli_*.deb ./build/release/vexlor_*.deb`,
# or the first alone where there is no desktop.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
# Only the packages just made in the folder, whatever version was made before.
rm -f build/release/vexlor_*.deb build/release/vexlor-cli_*.deb
(cd build/release && cpack -G DEB)
