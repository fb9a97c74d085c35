#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer) and
# runs each for a bounded time: scripts/fuzz.sh [seconds per target, default 60].
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-60}
mapfile -t packages < scripts/build-packages.txt
scripts/ensure-packages.sh "${packages[@]}" clang libclang-rt-14-dev
targets=(commatext descriptionfile tablefilereader historyfile textlines speciesvalidator csvformat scalelibrary numbers)
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVERDANTA_BUILD_TESTS=OFF -DVERDANTA_BUILD_FUZZERS=ON -DVERDANTA_ONLY="store;analysis" \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined"
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]/#/fuzz_}"
# The analysis draws text only for its graphs, which no target reaches; Qt still wants a platform.
export QT_QPA_PLATFORM=offscreen
for name in "${targets[@]}"; do
  work=build-fuzz/corpus-$name
  mkdir -p "$work"
  echo "== fuzz_$name for ${seconds}s"
  build-fuzz/bin/fuzz_$name -max_total_time="$seconds" -max_len=65536 "$work" fuzz/corpus/$name
done
