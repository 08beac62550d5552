#!/usr/bin/env bash
# The offline render against the live frame loop on the same show at
# 1920x1080: 16 tracks of reelplay on 512x512 pictures, the live program on a
# 1920x1080 Xvfb with F12 pressed (the output region fills the screen, the
# control surface hidden), timed by swap_clock; the render of the same script
# to H.264 (the default), timed by its own last line. Runs alternate.
#   bench/render_vs_live.sh BUILD_DIR [FRAMES] [RUNS]
# Prints one line per run and, last:
#   median: live FPS fps CPU ms/frame, render FPS fps CPU ms/frame
set -euo pipefail
build=$(cd "$1" && pwd) frames=${2:-120} runs=${3:-3}
stage=$build/stage bench=$build/bench
# The live side needs an X server of the measured size: run the whole script
# on a private Xvfb of 1920x1080 (the render side leaves DISPLAY out).
if [[ -z ${RENDER_VS_LIVE_ON_XVFB:-} ]]; then
  RENDER_VS_LIVE_ON_XVFB=1 exec "$(dirname "$0")/../tests/support/with_xvfb.sh" 1920x1080 "$0" "$@"
fi
warmup=10
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

dir=$work/show
# shellcheck source=bench_show.sh
. "$(dirname "$0")/bench_show.sh"
make_sixteen_track_show "$dir" "$dir/script.txt"

live() {
  (
    cd "$dir"
    MORUX_MIDI_SCRIPT=script.txt SWAP_CLOCK_WARMUP=$warmup LD_PRELOAD=$bench/swap_clock.so \
      "$stage/morux" --frames $((warmup + frames + 1)) >live.log 2>live.err &
    pid=$!
    timeout 60 xdotool search --sync --onlyvisible --name '^Moru' windowfocus --sync key F12 >/dev/null
    wait $pid
  )
  sed -n 's/^swap_clock:.* fps=\([0-9.]*\) cpu_ms_per_frame=\([0-9.]*\).*/\1 \2/p' "$dir/live.err"
}
render() {
  (cd "$dir" && env -u DISPLAY "$stage/morux" --render script.txt --fps 60 --size 1920x1080 \
     --duration "$(awk -v f="$frames" 'BEGIN { print f / 60 }')" --out "$work/render.mp4" >render.log 2>render.err)
  sed -n 's/^render: [0-9]* frames in [0-9.]* s (after the first: \([0-9.]*\) frames\/s, \([0-9.]*\) CPU ms\/frame).*/\1 \2/p' \
    "$dir/render.log"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
live_fps=() live_cpu=() render_fps=() render_cpu=()
for ((r = 0; r < runs; ++r)); do
  if ((r % 2 == 0)); then read -r a b < <(live); read -r c d < <(render)
  else read -r c d < <(render); read -r a b < <(live); fi
  live_fps+=("$a") live_cpu+=("$b") render_fps+=("$c") render_cpu+=("$d")
  echo "run $((r + 1)): live $a fps $b CPU ms/frame, render $c fps $d CPU ms/frame (load $(cut -d' ' -f1-3 /proc/loadavg))"
done
echo "median: live $(printf '%s\n' "${live_fps[@]}" | median) fps $(printf '%s\n' "${live_cpu[@]}" | median) CPU ms/frame," \
  "render $(printf '%s\n' "${render_fps[@]}" | median) fps $(printf '%s\n' "${render_cpu[@]}" | median) CPU ms/frame"
