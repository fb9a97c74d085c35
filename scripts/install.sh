#!/usr/bin/env bash
# Builds the three programs and installs them for the desktop: the programs, the reference data,
# the menu entries, the file types ".gbo" and ".vlb" and the icon. The prefix is ~/.local unless
# one is given (scripts/install.sh /usr/local, as root). Installs the Debian packages the build
# needs when they are missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
prefix=${1:-$HOME/.local}
cd "$root"
mapfile -t packages < scripts/build-packages.txt
scripts/ensure-packages.sh "${packages[@]}"

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target Verdanta Ambitor verdanta-cli
cmake --install build --prefix "$prefix"
echo "Installed into $prefix: Verdanta and Ambitor are in the applications menu, and a double" \
     "click on a .gbo file opens it in Verdanta."
