#!/usr/bin/env bash
# Builds the SGI reader's libFuzzer target with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it on a copy of the seed corpus; new
# inputs and crash files go to OUTDIR.
#   tests/imaging/fuzz.sh [OUTDIR [libFuzzer options...]]
#   defaults: OUTDIR build-fuzz, options -max_total_time=60
# Example of a longer run: tests/imaging/fuzz.sh build-fuzz -max_total_time=1800 -jobs=2
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:-$root/build-fuzz}
shift $(( $# > 0 ? 1 : 0 ))
options=("$@")
[ ${#options[@]} -gt 0 ] || options=(-max_total_time=60)

mkdir -p "$out/corpus"
"${FUZZ_CXX:-clang++}" -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$root/imaging" "$root/imaging/sgi_image.cpp" "$here/sgi_reader_fuzzer.cpp" -o "$out/sgi_reader_fuzzer"
cp "$here"/seed_corpus/* "$out/corpus/"
cd "$out"
exec ./sgi_reader_fuzzer -max_len=4096 "${options[@]}" corpus
