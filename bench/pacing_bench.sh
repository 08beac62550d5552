#!/usr/bin/env bash
# Frame pacing and the control surface's cost, on the staged program under
# Xvfb, each pair side by side in this run (the sides take turns going first):
#   idle:    nothing audible, output only (F12), over a wall-clock window:
#            CPU use unthrottled (--no-vsync) against --max-fps 60 and against
#            the default cap of a driver without vsync (120)
#   surface: 1920x1080, 16 audible tracks on reelplay, each its own 512x512
#            picture: the frame time with the control surface shown against
#            output only (F12), both --no-vsync
# Timed by swap_clock.so on the program's own glXSwapBuffers. Prints one line
# per run and per side: "SIDE fps=F cpu_ms_per_frame=C cpu_percent=P".
#   bench/pacing_bench.sh BUILD_DIR [SECONDS [RUNS]]
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-5}
runs=${3:-3}
stage=$build/stage
bench=$build/bench
warm=3  # seconds left out at the start (start-up, the F12 press)
work=$(mktemp -d /tmp/morux-pacing-bench-XXXXXX)
servers=()
cleanup() {
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT

# An Xvfb of SIZE; its display number in $display.
start_xvfb() {
  mkfifo "$work/xvfb$1"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$work/xvfb$1" 2>/dev/null &
  servers+=($!)
  read -r -t 20 display <"$work/xvfb$1" || { echo "pacing bench: Xvfb did not start" >&2; exit 1; }
}

# The staged resources and libraries, reelplay alone as effect slot 0, and
# sixteen 512x512 pictures in texture slots 1 to 16 (slot 0 is the feedback
# texture), with a MIDI script making tracks 0 to 15 audible on them.
dir=$work/show
# shellcheck source=bench_show.sh
. "$(dirname "$0")/bench_show.sh"
make_sixteen_track_show "$dir" "$dir/tracks.txt"
: >"$dir/idle.txt"

# KEY to the program's window once it is up; again when the window went
# between the search and the key (it is made full-screen after it appears).
press() {
  for _ in 1 2 3; do
    timeout 60 xdotool search --sync --onlyvisible --limit 1 --name '^Moru' windowfocus --sync key "$1" >/dev/null 2>&1 && return
    sleep 0.5
  done
  echo "pacing bench: could not press $1" >&2
}

# morux on DISPLAY with SCRIPT and the options, F12 pressed once when HIDE is
# "hide", Esc after the window; prints SIDE and the shim's figures.
run() {
  local side=$1 display=$2 script=$3 hide=$4
  shift 4
  (
    cd "$dir"
    export DISPLAY=:$display
    MORUX_MIDI_SCRIPT=$dir/$script SWAP_CLOCK_WARMUP_SECONDS=$warm LD_PRELOAD=$bench/swap_clock.so \
      "$stage/morux" --frames 100000000 "$@" >morux.log 2>morux.err &
    local pid=$!
    local key=F12
    [[ $hide == hide ]] || key=shift  # a key nothing answers: the surface stays
    press $key
    sleep $((warm + seconds))
    press Escape
    wait $pid
  )
  local line fps cpu
  line=$(grep '^swap_clock' "$dir/morux.err")
  fps=$(sed -n 's/.* fps=\([0-9.]*\).*/\1/p' <<<"$line")
  cpu=$(sed -n 's/.* cpu_ms_per_frame=\([0-9.]*\).*/\1/p' <<<"$line")
  echo "$side fps=$fps cpu_ms_per_frame=$cpu cpu_percent=$(awk -v f="$fps" -v c="$cpu" 'BEGIN { printf "%.1f", f * c / 10 }')"
}

start_xvfb 1024x768
small=$display
start_xvfb 1920x1080
large=$display
for ((r = 0; r < runs; ++r)); do
  idle=(
    "run idle_unthrottled $small idle.txt hide --no-vsync"
    "run idle_cap60 $small idle.txt hide --max-fps 60"
    "run idle_default $small idle.txt hide"
    "run surface_output_only $large tracks.txt hide --no-vsync"
    "run surface_shown $large tracks.txt show --no-vsync"
  )
  if ((r % 2)); then for ((i = ${#idle[@]} - 1; i >= 0; --i)); do ${idle[i]}; done
  else for step in "${idle[@]}"; do $step; done; fi
done
echo "load $(cut -d' ' -f1-3 /proc/loadavg)"
