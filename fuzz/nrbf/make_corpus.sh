#!/usr/bin/env bash
# Regenerates the committed seeds written by .NET's BinaryFormatter (Mono), from the interop program's cases.
# Usage: fuzz/nrbf/make_corpus.sh   (needs mcs and mono; our writer's seeds are made by fuzz/run.sh itself)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mcs -nologo -out:"$work/CarromGameLogic.exe" "$here/../../tests/nrbf/interop/NrbfInterop.cs"
# match_long is left out: a 50 kB seed would raise libFuzzer's input length for every run.
for case in version settings_empty settings_full match_fresh match_full match_capacity; do
  mono "$work/CarromGameLogic.exe" write "$case" "$here/corpus/mono-$case.dat"
done
