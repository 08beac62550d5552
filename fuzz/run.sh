#!/usr/bin/env bash
# Fuzzes one reader for a given time with libFuzzer (clang, AddressSanitizer,
# UndefinedBehaviorSanitizer), one process:
#   fuzz/run.sh TARGET [SECONDS]     TARGET: sgi obj layout structure midi_script picture
# Builds in build-fuzz (override with MORUX_FUZZ_BUILD); the committed seeds
# are copied into build-fuzz/corpus/TARGET, where new inputs collect; a
# finding is written to build-fuzz/findings/TARGET/ and the run fails.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
target=${1:?usage: fuzz/run.sh TARGET [SECONDS]}
seconds=${2:-600}
build=${MORUX_FUZZ_BUILD:-$root/build-fuzz}

case $target in
  sgi) seeds=$root/tests/imaging/seed_corpus ;;
  obj|layout|structure|midi_script|picture) seeds=$here/corpus/$target ;;
  *) echo "fuzz/run.sh: unknown target $target" >&2; exit 2 ;;
esac

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DMORUX_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target "fuzz_$target" >/dev/null

mkdir -p "$build/corpus/$target" "$build/findings/$target"
cp "$seeds"/* "$build/corpus/$target/"
# -close_fd_mask=1: the OBJ reader prints a summary of every mesh it reads.
exec "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len=4096 -close_fd_mask=1 -print_final_stats=1 \
  -artifact_prefix="$build/findings/$target/" "$build/corpus/$target"
