#!/usr/bin/env bash
# The frame rate while recording against the frame rate without, side by
# side at 1920x1080: the staged program with the output region the whole
# screen (a layout of one 1920x1080 region), four tracks audible on reelplay
# over 512x512 pictures, F12 pressed once so the control surface is hidden;
# once plain and once with --record (H.264, the live video writer's settings:
# libx264 preset ultrafast, tune zerolatency, CRF 20, x264's own thread
# count; 4:2:0 drawn on the GPU where the renderer is one, by libyuv on
# llvmpipe; MORUX_YUV_ON_GPU=1 or 0 in the environment decides instead), the
# two taking turns going first. Timed by swap_clock.so.
#   bench/record_bench.sh BUILD_DIR [FRAMES] [RUNS] [CODEC]
# Prints one line per run and then
#   plain_fps=A recording_fps=B ratio=B/A plain_cpu_ms=C recording_cpu_ms=D dropped=N
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The whole measurement runs on a private Xvfb of the size measured.
[[ -n ${RECORD_BENCH_INSIDE:-} ]] || RECORD_BENCH_INSIDE=1 exec "$root/tests/support/with_xvfb.sh" 1920x1080 "$0" "$@"
build=$(cd "$1" && pwd)
frames=${2:-60}
runs=${3:-3}
codec=${4:-h264}
warmup=10
stage=$build/stage
bench=$build/bench

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

dir=$work/show
mkdir -p "$dir/morulib" "$dir/effect_bank000/subbank00" "$dir/texture_bank000/subbank00/imgs" "$dir/resources"
cp "$stage/resource.txt" "$dir/"
ln -s "$stage"/resources/* "$dir/resources/"
rm -f "$dir/resources/screen1920x1080.lay"
printf 'MORU_REND1 0 0 1920 1080\nMORU_REND2 0 0 1920 1080\n' >"$dir/resources/screen1920x1080.lay"
ln -s "$stage"/morulib/*.so "$dir/morulib/"
ln -s "$stage/effect_bank000/subbank00/reelplay.so" "$dir/effect_bank000/subbank00/"
"$bench/bench_make_pictures" 512 512 "$dir"/texture_bank000/subbank00/imgs/p{1..4}.rgb
for channel in 0 1 2 3; do printf '0 b%x 52 0\n0 b%x 53 %d\n0 b%x 7 127\n' $channel $channel $((channel + 1)) $channel; done \
  >"$dir/script.txt"

field() { sed -n "s/.*[ :]$1=\([-0-9.]*\).*/\1/p" <<<"$2"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# One run; "plain" or "record". Prints the swap_clock line and the recording's summary.
run() {
  local args=()
  [[ $1 == record ]] && args=(--record "$work/take.mkv" --codec "$codec")
  rm -f "$work/take.mkv"
  (
    cd "$dir"
    MORUX_MIDI_SCRIPT=script.txt SWAP_CLOCK_WARMUP=$warmup LD_PRELOAD=$bench/swap_clock.so \
      "$stage/morux" --frames $((warmup + frames + 1)) "${args[@]}" >morux.log 2>morux.err &
    local pid=$!
    timeout 60 xdotool search --sync --onlyvisible --name '^Moru' windowfocus --sync key F12 >/dev/null
    wait $pid
  )
  grep '^swap_clock' "$dir/morux.err"
  grep -h '^record: .* finished' "$dir/morux.log" || true
}

plain_fps=() plain_cpu=() rec_fps=() rec_cpu=() dropped=0
measure() {
  local out line
  out=$(run "$1")
  line=$(grep '^swap_clock' <<<"$out")
  if [[ $1 == plain ]]; then
    plain_fps+=("$(field fps "$line")") plain_cpu+=("$(field cpu_ms_per_frame "$line")")
  else
    rec_fps+=("$(field fps "$line")") rec_cpu+=("$(field cpu_ms_per_frame "$line")")
    dropped=$((dropped + $(grep -oE '[0-9]+ dropped' <<<"$out" | cut -d' ' -f1 || echo 0)))
    echo "   $(grep '^record:' <<<"$out")"
  fi
}
for ((r = 0; r < runs; ++r)); do
  if ((r % 2 == 0)); then measure plain; measure record; else measure record; measure plain; fi
  echo "   run $((r + 1)): plain ${plain_fps[-1]} fps ${plain_cpu[-1]} CPU ms/frame, recording ${rec_fps[-1]} fps ${rec_cpu[-1]} CPU ms/frame"
done
a=$(printf '%s\n' "${plain_fps[@]}" | median) b=$(printf '%s\n' "${rec_fps[@]}" | median)
c=$(printf '%s\n' "${plain_cpu[@]}" | median) d=$(printf '%s\n' "${rec_cpu[@]}" | median)
echo "plain_fps=$a recording_fps=$b ratio=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", (a > 0 ? b / a : 0) }') plain_cpu_ms=$c recording_cpu_ms=$d dropped=$dropped"
