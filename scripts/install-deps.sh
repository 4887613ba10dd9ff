#!/usr/bin/env bash
# Installs the Debian packages that building and testing Vexlor need, only those missing.
set -euo pipefail

packages=(
    cmake g++ make pkg-config python3
    libgtest-dev libgmock-dev libbenchmark-dev liburing-dev libfuse3-dev fuse3
    qt6-base-dev qt6-gtk-platformtheme
    fonts-liberation2 fonts-dejavu-core
    xvfb xauth xfonts-base openbox xdotool x11-utils imagemagick desktop-file-utils
    strace util-linux time
    ffmpeg mencoder mediainfo
    gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good
    gstreamer1.0-plugins-ugly
    clang libclang-rt-14-dev
    dpkg-dev lintian appstream bash-completion zsh fish man-db groff-base
    g++-mingw-w64-x86-64-posix googletest wine wine64 nsis
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" \
    >/dev/null
