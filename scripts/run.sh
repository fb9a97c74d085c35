#!/usr/bin/env bash
# Builds Verdanta and starts it in a working directory seeded once from the shipped data/
# (the program reads its reference files from, and rewrites its history file in, its working
# directory, so it never runs inside the repository). Installs what it needs on a fresh Debian 12.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -t packages < scripts/build-packages.txt
# Fonts with Cyrillic letters and a Russian locale, as the program's users work.
packages+=(fonts-dejavu-core locales)
[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && packages+=(xvfb xauth)
scripts/ensure-packages.sh "${packages[@]}"
scripts/ensure-locale.sh ru_RU.UTF-8

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target Verdanta Ambitor verdanta-cli

work=build/work
if [ ! -d "$work" ]; then
  mkdir -p "$work"
  cp -p data/* "$work"/
fi
cd "$work"
# The whole Russian locale is given to the program only (this shell started before the locale
# may have been generated): numbers, and the file dialogs and Qt's own texts in Russian.
run=(env LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8)
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting Verdanta on a virtual X server (xvfb-run)."
  exec xvfb-run -a -s '-screen 0 1600x1000x24' "${run[@]}" ../bin/Verdanta
fi
exec "${run[@]}" ../bin/Verdanta
