#!/usr/bin/env bash
# Builds everything and runs every test program twice, under the C locale and under a Russian
# locale (where the decimal separator is a comma, as on our users' machines); then builds every
# test program again with AddressSanitizer and UndefinedBehaviorSanitizer and runs them once
# more, stopping at the first finding. Installs what it needs on a fresh Debian 12.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
mapfile -t packages < scripts/build-packages.txt
scripts/ensure-packages.sh "${packages[@]}" locales
scripts/ensure-locale.sh ru_RU.UTF-8

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVERDANTA_BUILD_BENCHMARKS=ON
cmake --build build -j"$jobs"
for locale in C ru_RU.UTF-8; do
  echo "== tests under LC_ALL=$locale"
  LC_ALL=$locale ctest --test-dir build --output-on-failure -j"$jobs"
done

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="-O1 -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all"
cmake --build build-sanitize -j"$jobs"
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer (LC_ALL=ru_RU.UTF-8)"
LC_ALL=ru_RU.UTF-8 \
  ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:abort_on_error=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions="$root/scripts/lsan-suppressions.txt":print_suppressions=0 \
  ctest --test-dir build-sanitize --output-on-failure -j"$jobs"
echo "All tests passed."
