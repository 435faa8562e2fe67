#!/usr/bin/env bash
# Builds the save-file reader and network decoder fuzzers with clang (ASan + UBSan) in its own build folder and runs it for a
# bounded time. Usage: fuzz/run.sh [SECONDS] (default 60). Exits non-zero when the fuzzer finds a crash.
# CARROM_FUZZ_BUILD overrides the build folder; CARROM_FUZZ_SOURCE a top-level source folder to configure.
set -euo pipefail
seconds="${1:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
source_dir="${CARROM_FUZZ_SOURCE:-$root}"
build="${CARROM_FUZZ_BUILD:-$root/build-fuzz}"

cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCARROM_FUZZ=ON -DCARROM_SANITIZE=ON -DCARROM_TESTS=OFF -DCARROM_BENCH=OFF
cmake --build "$build" --target nrbf_reader_fuzzer nrbf_seed_writer -j"$(nproc)"

# Seeds: Mono's files (committed) and our writer's (made now); the working corpus lives in the build folder.
corpus="$build/fuzz-corpus/nrbf"
artifacts="$build/fuzz-artifacts/nrbf"
mkdir -p "$corpus" "$artifacts"
cp "$root"/fuzz/nrbf/corpus/*.dat "$corpus"/
"$build/bin/nrbf_seed_writer" "$corpus"

"$build/bin/nrbf_reader_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$artifacts/" "$corpus"

# The room service's message decoder, for the same time budget, from an empty corpus kept in the build folder.
cmake --build "$build" --target net_decoder_fuzzer -j"$(nproc)"
mkdir -p "$build/fuzz-corpus/net" "$build/fuzz-artifacts/net"
"$build/bin/net_decoder_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -max_len=4096 -artifact_prefix="$build/fuzz-artifacts/net/" "$build/fuzz-corpus/net"
