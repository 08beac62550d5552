#!/usr/bin/env bash
# Every benchmark of morux against its reference, each pair measured side by
# side in this one run (alternating runs, medians kept), printed as one table
# of ratios. What each row measures: bench/README.md.
#   bench/run-all.sh [--frames N] [--runs R] [--build DIR]
#   defaults: 60 counted frames after 10 warm-up frames, 3 runs, build dir build
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
frames=60
runs=3
warmup=10
while (($#)); do
  case $1 in
    --frames) frames=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) echo "usage: bench/run-all.sh [--frames N] [--runs R] [--build DIR]" >&2; exit 2 ;;
  esac
done
[[ -f $build/CMakeCache.txt ]] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
build=$(cd "$build" && pwd)
echo "building the benchmarked targets in $build ..."
cmake --build "$build" -j2 --target morux bench_make_pictures swap_clock imagefeed >/dev/null
stage=$build/stage
bench=$build/bench

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# One Xvfb for every GL run, the size of the instrument's usual screen.
mkfifo "$work/xvfb"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/xvfb" 2>/dev/null &
xvfb_pid=$!
read -r -t 20 display <"$work/xvfb" || { echo "run-all: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$display

# --- helpers -------------------------------------------------------------

# A working directory on the stage's resources and libraries with reelplay as
# effect slot 0; "noscreen" leaves the screen source out, so that slot 0 is an
# ordinary bank slot.
make_working_dir() {
  local dir=$1 screen=${2:-screen}
  mkdir -p "$dir/morulib" "$dir/effect_bank000/subbank00"
  cp "$stage/resource.txt" "$dir/"
  ln -s "$stage/resources" "$dir/resources"
  for library in "$stage"/morulib/*.so; do
    [[ $screen == noscreen && $(basename "$library") == screenfeed.so ]] && continue
    ln -s "$library" "$dir/morulib/"
  done
  ln -s "$stage/effect_bank000/subbank00/reelplay.so" "$dir/effect_bank000/subbank00/"
}

# MIDI script: tracks 0 to count-1 on reelplay (effect 0), texture slot
# track + 1 (slot 0 is the feedback texture), full volume.
write_track_script() {
  local file=$1 count=$2
  for ((channel = 0; channel < count; ++channel)); do
    printf '0 b%x 52 0\n0 b%x 53 %d\n0 b%x 7 127\n' $channel $channel $((channel + 1)) $channel
  done >"$file"
}

# A field of the swap_clock line.
field() { sed -n "s/.*[ :]$1=\([-0-9.]*\).*/\1/p" <<<"$2"; }

# morux in DIR for the counted frames, with F12 pressed once its window is up:
# the output fills the whole window and the control surface is hidden. Prints
# the swap_clock line.
run_morux() {
  local dir=$1 count=$2 script=${3:-}
  (
    cd "$dir"
    MORUX_MIDI_SCRIPT=$script SWAP_CLOCK_WARMUP=$warmup LD_PRELOAD=$bench/swap_clock.so \
      "$stage/morux" --frames $((warmup + count + 1)) >morux.log 2>morux.err &
    local pid=$!
    timeout 60 xdotool search --sync --onlyvisible --name '^Moru' windowfocus --sync key F12 >/dev/null
    wait $pid
  )
  grep '^swap_clock' "$dir/morux.err"
}

run_reference() {
  SWAP_CLOCK_WARMUP=$warmup LD_PRELOAD=$bench/swap_clock.so "$bench/reference_quads" \
    --frames $((warmup + frames + 1)) --quads 16 --picture 512x512 2>&1 | grep -E '^(swap_clock|reference_quads)'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
met() { awk -v r="$1" -v t="$2" 'BEGIN { print (r >= t ? "yes" : "NO") }'; }
load() { cut -d' ' -f1-3 /proc/loadavg; }

rows=()
row() { rows+=("$(printf '%-40s %14s %14s %7s %7s %4s' "$@")"); }

echo "machine: $(nproc) CPUs, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1), load $(load)"

# --- 6. start-up with a full texture bank against reading its bytes ------
echo "6. start-up to the first frame with 128 pictures of 1024x1024 ..."
bank_dir=$work/bank
make_working_dir "$bank_dir" noscreen
pictures=()
for s in $(seq -f %02g 0 15); do
  mkdir -p "$bank_dir/texture_bank000/subbank$s/imgs"
  for p in 1 2 3 4 5 6 7 8; do pictures+=("$bank_dir/texture_bank000/subbank$s/imgs/p$p.rgb"); done
done
"$bench/bench_make_pictures" 1024 1024 "${pictures[@]}"
bytes=$(cat "${pictures[@]}" | wc -c)
read_ms=() start_ms=()
for ((r = 0; r < runs; ++r)); do
  start=$(date +%s%N)
  cat "${pictures[@]}" >/dev/null
  read_ms+=("$(awk -v a="$start" -v b="$(date +%s%N)" 'BEGIN { printf "%.1f", (b - a) / 1e6 }')")
  line=$(cd "$bank_dir" && SWAP_CLOCK_WARMUP=1 LD_PRELOAD=$bench/swap_clock.so "$stage/morux" --frames 2 2>&1 >/dev/null |
    grep '^swap_clock')
  start_ms+=("$(field first_swap_ms "$line")")
  echo "   run $((r + 1)): reading the bytes ${read_ms[-1]} ms, start-up to the first frame ${start_ms[-1]} ms (load $(load))"
done
a=$(printf '%s\n' "${start_ms[@]}" | median) b=$(printf '%s\n' "${read_ms[@]}" | median)
le() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t ? "yes" : "NO") }'; }
row "6 start-up ms, $((bytes / 1048576)) MB bank (morux/read)" "$a" "$b" "$(ratio "$a" "$b")" "<=5" "$(le "$(ratio "$a" "$b")" 5)"

# --- 6b, 13. the same bank playing: all pictures in, resident memory ------
# The pictures come in while the show plays (one upload a frame); once the
# program says all are in, its resident memory is read and set against the
# textures' storage (128 x 1024 x 1024 x 4 bytes, held by the GL driver, here
# in the process). The time until all are in is reported beside.
echo "6b, 13. the same bank until every picture is in: time, resident memory against the texture storage ..."
texture_kb=$((128 * 1024 * 1024 * 4 / 1024))
loaded_ms=() rss_kb=()
for ((r = 0; r < runs; ++r)); do
  start=$(date +%s%N)
  (cd "$bank_dir" && exec "$stage/morux" --frames 100000 >morux.log 2>morux.err) &
  pid=$!
  for _ in $(seq 3000); do grep -q '^texture bank: .* pictures loaded' "$bank_dir/morux.log" 2>/dev/null && break; sleep 0.02; done
  loaded_ms+=("$(awk -v a="$start" -v b="$(date +%s%N)" 'BEGIN { printf "%.1f", (b - a) / 1e6 }')")
  sleep 1
  rss_kb+=("$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  echo "   run $((r + 1)): $(grep -o '^texture bank: .* pictures loaded' "$bank_dir/morux.log") after ${loaded_ms[-1]} ms, resident ${rss_kb[-1]} kB against $texture_kb kB of textures (load $(load))"
done
a=$(printf '%s\n' "${loaded_ms[@]}" | median) b=$(printf '%s\n' "${read_ms[@]}" | median)
row "6b all pictures in ms (morux/read)" "$a" "$b" "$(ratio "$a" "$b")" "report" "-"
a=$(printf '%s\n' "${rss_kb[@]}" | median)
row "13 resident kB, bank playing (/textures)" "$a" "$texture_kb" "$(ratio "$a" "$texture_kb")" "<=1.25" \
  "$(le "$(ratio "$a" "$texture_kb")" 1.25)"

# --- the table -----------------------------------------------------------
echo
echo "load at the end: $(load)"
printf '%-40s %14s %14s %7s %7s %4s\n' "benchmark" "morux" "reference" "ratio" "target" "met"
printf '%s\n' "${rows[@]}"
