#!/usr/bin/env bash
# Installs the Debian packages that Vexlor needs, only those missing.
#
#   scripts/install-deps.sh          what building and running the window and vexlor-cli need,
#                                    and making the Debian packages
#   scripts/install-deps.sh --tests  that, and what the tests, the benchmarks and the Windows
#                                    build need besides
set -euo pipefail

# Building, running the window and making the packages.
run_packages=(
    cmake g++ make pkg-config dpkg-dev file
    liburing-dev qt6-base-dev qt6-gtk-platformtheme
    fonts-liberation2 fonts-dejavu-core
)

# Only the tests, the benchmarks and the Windows build.
test_packages=(
    python3 libgtest-dev libgmock-dev libbenchmark-dev libfuse3-dev fuse3
    xvfb xauth xfonts-base openbox xdotool x11-utils imagemagick desktop-file-utils
    python3-pyatspi dbus
    strace util-linux time
    ffmpeg mencoder mediainfo
    gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good
    gstreamer1.0-plugins-ugly
    clang libclang-rt-14-dev llvm-14
    lintian appstream bash-completion zsh fish man-db groff-base
    g++-mingw-w64-x86-64-posix googletest wine wine64 nsis
)

packages=("${run_packages[@]}")
case "${1:-}" in
--tests) packages+=("${test_packages[@]}") ;;
"") ;;
*)
    echo "usage: $0 [--tests]" >&2
    exit 2
    ;;
esac

# Installed is installed, whether or not a trigger of the package (man-db's, say) still waits to
# run: dpkg's own state, not the whole status line.
missing=()
for package in "${packages[@]}"; do
    case "$(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null)" in
    [ih][itW]*) ;;
    *) missing+=("$package") ;;
    esac
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi
echo "Installing: ${missing[*]}"

# A package manager busy elsewhere (an update, unattended upgrades) is waited for, up to five
# minutes, rather than failed on at once. apt-get update does not wait by itself.
errors="$(mktemp)"
trap 'rm -f "$errors"' EXIT
waited=0
until "${as_root[@]}" apt-get update 2>"$errors"; do
    cat "$errors" >&2
    if ! grep -q "Could not get lock" "$errors" || [ "$waited" -ge 300 ]; then
        exit 1
    fi
    if [ "$waited" -eq 0 ]; then
        echo "Another program is installing packages: waiting for it (up to five minutes)..."
    fi
    sleep 5
    waited=$((waited + 5))
done
cat "$errors" >&2
# apt says itself, a line every few seconds, while it waits for the lock here.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get -o DPkg::Lock::Timeout=300 install -y "${missing[@]}"
