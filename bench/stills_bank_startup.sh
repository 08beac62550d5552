#!/usr/bin/env bash
# Start-up to the first frame with a bank of 4000 x 3000 pictures, the same
# pictures once as JPEG files (read directly) and once as SGI files (as
# ImageMagick's convert writes them, which import-media used to do); the two
# take turns going first. Needs DISPLAY (run-all.sh's Xvfb). Prints one line
# a run and the medians:
#   median start-up ms: jpeg J, sgi S
#   bench/stills_bank_startup.sh STAGE BENCH_BUILD_DIR [PICTURES [RUNS]]  defaults: 64, 3
set -euo pipefail
stage=$(cd "$1" && pwd)
bench=$(cd "$2" && pwd)
count=${3:-64}
runs=${4:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ffmpeg -v error -f lavfi -i "testsrc2=size=4000x3000,noise=alls=12:allf=t" -frames:v 1 -q:v 3 "$work/picture.jpg"
convert "$work/picture.jpg" -depth 8 "sgi:$work/picture.rgb"

# A working directory on the stage with no screen source (slot 0 is a bank
# slot), its sub-banks holding count copies of one picture.
make_bank() {
  local dir=$1 ext=$2 i
  mkdir -p "$dir/morulib"
  cp "$stage/resource.txt" "$dir/"
  ln -s "$stage/resources" "$dir/resources"
  for library in "$stage"/morulib/*.so; do
    [[ $(basename "$library") == screenfeed.so ]] || ln -s "$library" "$dir/morulib/"
  done
  for ((i = 0; i < count; ++i)); do
    local sub
    sub=$(printf '%s/texture_bank000/subbank%02d/imgs' "$dir" $((i / 8)))
    mkdir -p "$sub"
    cp "$work/picture.$ext" "$sub/p$((i % 8)).$ext"
  done
}
make_bank "$work/jpeg" jpg
make_bank "$work/sgi" rgb

start_ms() {
  (cd "$1" && SWAP_CLOCK_WARMUP=1 LD_PRELOAD=$bench/swap_clock.so "$stage/morux" --frames 2 2>&1 >/dev/null) |
    sed -n 's/^swap_clock: first_swap_ms=\([0-9.]*\).*/\1/p'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

echo "$count pictures of 4000x3000: JPEG $(stat -c %s "$work/picture.jpg") bytes, SGI $(stat -c %s "$work/picture.rgb") bytes each"
jpeg=() sgi=()
for ((r = 0; r < runs; ++r)); do
  if ((r % 2 == 0)); then
    jpeg+=("$(start_ms "$work/jpeg")"); sgi+=("$(start_ms "$work/sgi")")
  else
    sgi+=("$(start_ms "$work/sgi")"); jpeg+=("$(start_ms "$work/jpeg")")
  fi
  echo "run $((r + 1)): jpeg ${jpeg[-1]} ms, sgi ${sgi[-1]} ms (load $(cut -d' ' -f1-3 /proc/loadavg))"
done
echo "median start-up ms: jpeg $(printf '%s\n' "${jpeg[@]}" | median), sgi $(printf '%s\n' "${sgi[@]}" | median)"
