#!/usr/bin/env bash
# Builds the fuzzers (the save-file reader, the automation script parser, the network decoder) with clang (ASan +
# UBSan) in their own build folder and runs each for a bounded time: the save-file reader and the script parser
# share SECONDS (two thirds and one third), the network decoder has SECONDS of its own.
# Usage: fuzz/run.sh [SECONDS] (default 60). Exits non-zero when a fuzzer finds a crash.
# CARROM_FUZZ_BUILD overrides the build folder; CARROM_FUZZ_SOURCE a top-level source folder to configure.
set -euo pipefail
seconds="${1:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
source_dir="${CARROM_FUZZ_SOURCE:-$root}"
build="${CARROM_FUZZ_BUILD:-$root/build-fuzz}"

cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCARROM_FUZZ=ON -DCARROM_SANITIZE=ON -DCARROM_TESTS=OFF -DCARROM_BENCH=OFF
cmake --build "$build" --target nrbf_reader_fuzzer nrbf_seed_writer script_parser_fuzzer -j"$(nproc)"
nrbf_seconds=$(( seconds * 2 / 3 > 0 ? seconds * 2 / 3 : 1 ))
script_seconds=$(( seconds - nrbf_seconds > 0 ? seconds - nrbf_seconds : 1 ))

# Seeds: Mono's files (committed) and our writer's (made now); the working corpus lives in the build folder.
corpus="$build/fuzz-corpus/nrbf"
artifacts="$build/fuzz-artifacts/nrbf"
mkdir -p "$corpus" "$artifacts"
cp "$root"/fuzz/nrbf/corpus/*.dat "$corpus"/
"$build/bin/nrbf_seed_writer" "$corpus"

"$build/bin/nrbf_reader_fuzzer" -max_total_time="$nrbf_seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$artifacts/" "$corpus"

# The script parser: the committed seed scripts, a working corpus of its own.
script_corpus="$build/fuzz-corpus/script"
script_artifacts="$build/fuzz-artifacts/script"
mkdir -p "$script_corpus" "$script_artifacts"
cp "$root"/fuzz/script/corpus/*.txt "$script_corpus"/
"$build/bin/script_parser_fuzzer" -max_total_time="$script_seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$script_artifacts/" "$script_corpus"

# The room service's message decoder, for the same time budget, from an empty corpus kept in the build folder.
cmake --build "$build" --target net_decoder_fuzzer -j"$(nproc)"
mkdir -p "$build/fuzz-corpus/net" "$build/fuzz-artifacts/net"
"$build/bin/net_decoder_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -max_len=4096 -artifact_prefix="$build/fuzz-artifacts/net/" "$build/fuzz-corpus/net"
