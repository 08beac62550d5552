#!/usr/bin/env bash
# Decoding a 4000 x 3000 JPEG (a photograph-like test picture written by
# ffmpeg): morux's reader against ImageMagick's `convert file.jpg
# rgba:/dev/null`. Prints both times and the ratio (ImageMagick time / reader
# time; above 1 means the reader is faster).
#   bench/jpeg_vs_imagemagick.sh [BUILD_DIR [RUNS]]     defaults: build, 10
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-10}

cmake --build "$build" --target bench_picture_decode >/dev/null
bench=$build/bench/bench_picture_decode
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$work/bench4000.jpg
ffmpeg -v error -f lavfi -i "testsrc2=size=4000x3000,noise=alls=12:allf=t" -frames:v 1 -q:v 3 "$file"

# Best wall time and best CPU time (user + system) in milliseconds of a whole
# command over $runs runs; CPU time is the steadier figure on a busy machine.
best_ms() {
  local best_wall="" best_cpu="" TIMEFORMAT='%R %U %S' times
  for _ in $(seq "$runs"); do
    times=$( { time "$@" >/dev/null; } 2>&1 )
    read -r best_wall best_cpu < <(awk -v t="$times" -v w="$best_wall" -v c="$best_cpu" 'BEGIN {
      split(t, f, " "); wall = f[1] * 1000; cpu = (f[2] + f[3]) * 1000
      if (w != "" && w < wall) wall = w; if (c != "" && c < cpu) cpu = c
      print wall, cpu }')
  done
  echo "$best_wall $best_cpu"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b > 0 ? a / b : 0) }'; }

read -r magick_wall magick_cpu < <(best_ms convert "$file" rgba:/dev/null)
read -r process_wall process_cpu < <(best_ms "$bench" "$file" 1)
decode_ms=$("$bench" "$file" "$runs" | sed -n 's/^best_ms=\([0-9.]*\).*/\1/p')

echo "file: $(stat -c %s "$file") bytes, 4000 x 3000 JPEG (4:2:0); best of $runs runs"
printf '%-44s %9s %9s\n' "" "wall ms" "CPU ms"
printf '%-44s %9.1f %9.1f\n' "ImageMagick convert file.jpg rgba:/dev/null" "$magick_wall" "$magick_cpu"
printf '%-44s %9.1f %9.1f\n' "bench_picture_decode, whole process, one" "$process_wall" "$process_cpu"
printf '%-44s %9.1f\n' "reader in process (file read + decode)" "$decode_ms"
echo "ratio ImageMagick / reader: wall $(ratio "$magick_wall" "$process_wall"), CPU $(ratio "$magick_cpu" "$process_cpu"), in process $(ratio "$magick_wall" "$decode_ms")"
