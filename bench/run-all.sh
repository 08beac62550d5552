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
cmake --build "$build" -j2 --target morux imgdecode imagefeed moviefeed screenfeed midiport reelplay \
  morux_screen_layouts morux_font morux_skins reference_quads swap_clock bench_make_pictures moviefeed_bench \
  bench_sgi_decode obj_vs_tinyobj frei0r_bench isf_vs_bare >/dev/null
# stills: the PNG/JPEG/WebP reader's benchmark (rows 13 and 14).
cmake --build "$build" -j2 --target bench_picture_decode >/dev/null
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

# make_working_dir, write_track_script, make_sixteen_track_show
# shellcheck source=bench_show.sh
. "$root/bench/bench_show.sh"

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
      "$stage/morux" --frames $((warmup + count + 1)) --no-vsync >morux.log 2>morux.err &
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

# Rows 4 and 13: a reader's script (bench/versus_imagemagick.sh) run, its
# whole-process wall and CPU times against ImageMagick's as two rows.
imagemagick_rows() {
  local label=$1 script=$2 out a a_cpu b b_cpu
  out=$("$root/bench/$script" "$build")
  sed 's/^/   /' <<<"$out"
  read -r a a_cpu < <(sed -n 's/^bench_[a-z_]*, whole process, one decode *\([0-9.]*\) *\([0-9.]*\)/\1 \2/p' <<<"$out")
  read -r b b_cpu < <(sed -n 's/^ImageMagick convert file\.[a-z]* rgba:\/dev\/null *\([0-9.]*\) *\([0-9.]*\)/\1 \2/p' <<<"$out")
  row "$label" "$a" "$b" "$(ratio "$b" "$a")" ">=1.0" "$(met "$(ratio "$b" "$a")" 1.0)"
  row "  CPU ms (ratio IM/morux)" "$a_cpu" "$b_cpu" "$(ratio "$b_cpu" "$a_cpu")" ">=1.0" "$(met "$(ratio "$b_cpu" "$a_cpu")" 1.0)"
}

echo "machine: $(nproc) CPUs, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1), load $(load)"

# --- 1. frame loop against the renderer's own limit ----------------------
echo "1. frame loop: 16 textured blended full-view quads, 1024x768, $frames frames x $runs runs ..."
frames_dir=$work/frames
make_working_dir "$frames_dir"
for s in 00 01 02; do mkdir -p "$frames_dir/texture_bank000/subbank$s/imgs"; done
# Slots 1 to 16: seven pictures in sub-bank 00 (after the feedback slot), eight in 01, one in 02.
"$bench/bench_make_pictures" 512 512 "$frames_dir"/texture_bank000/subbank00/imgs/p{1..7}.rgb \
  "$frames_dir"/texture_bank000/subbank01/imgs/p{1..8}.rgb "$frames_dir/texture_bank000/subbank02/imgs/p1.rgb"
write_track_script "$frames_dir/script.txt" 16
ref_fps=() ref_cpu=() mx_fps=() mx_cpu=()
# The two sides take turns going first, so that a change of the machine's
# load does not always fall on the same side.
measure_reference() {
  local line
  line=$(run_reference)
  renderer=$(sed -n 's/^reference_quads: GL renderer //p' <<<"$line")
  ref_fps+=("$(field fps "$line")") ref_cpu+=("$(field cpu_ms_per_frame "$line")")
}
measure_morux() {
  local line
  line=$(run_morux "$frames_dir" "$frames" "$frames_dir/script.txt")
  mx_fps+=("$(field fps "$line")") mx_cpu+=("$(field cpu_ms_per_frame "$line")")
}
for ((r = 0; r < runs; ++r)); do
  if ((r % 2 == 0)); then measure_reference; measure_morux; else measure_morux; measure_reference; fi
  echo "   run $((r + 1)): reference ${ref_fps[-1]} fps ${ref_cpu[-1]} CPU ms/frame, morux ${mx_fps[-1]} fps ${mx_cpu[-1]} CPU ms/frame (load $(load))"
done
a=$(printf '%s\n' "${mx_fps[@]}" | median) b=$(printf '%s\n' "${ref_fps[@]}" | median)
row "1 frame loop fps (median of $runs)" "$a" "$b" "$(ratio "$a" "$b")" ">=0.95" "$(met "$(ratio "$a" "$b")" 0.95)"
a=$(printf '%s\n' "${mx_cpu[@]}" | median) b=$(printf '%s\n' "${ref_cpu[@]}" | median)
row "  CPU ms/frame (median; ratio ref/morux)" "$a" "$b" "$(ratio "$b" "$a")" ">=0.95" "$(met "$(ratio "$b" "$a")" 0.95)"

# --- 2. four 1280x720 movies against four still pictures ------------------
echo "2. movies: four 1280x720 H.264 movies against four 1280x720 still pictures ..."
movies_dir=$work/movies stills_dir=$work/stills
make_working_dir "$movies_dir"
make_working_dir "$stills_dir"
mkdir -p "$movies_dir/texture_bank000/subbank00/movs" "$stills_dir/texture_bank000/subbank00/imgs"
ffmpeg -nostdin -v error -f lavfi -i "testsrc2=s=1280x720:r=25:d=10" -c:v libx264 -preset veryfast \
  -pix_fmt yuv420p "$work/clip.mp4"
for m in 1 2 3 4; do ln -s "$work/clip.mp4" "$movies_dir/texture_bank000/subbank00/movs/m$m.mp4"; done
"$bench/bench_make_pictures" 1280 720 "$stills_dir"/texture_bank000/subbank00/imgs/p{1..4}.rgb
write_track_script "$movies_dir/script.txt" 4
cp "$movies_dir/script.txt" "$stills_dir/"
st_fps=() st_cpu=() mv_fps=() mv_cpu=()
# measure_into FPS_ARRAY CPU_ARRAY DIR FRAMES: one run of morux in DIR on its
# script.txt, its fps and CPU ms per frame appended to the two arrays.
measure_into() {
  local -n fps_of=$1 cpu_of=$2
  local line
  line=$(run_morux "$3" "$4" "$3/script.txt")
  fps_of+=("$(field fps "$line")") cpu_of+=("$(field cpu_ms_per_frame "$line")")
}
measure_stills() { measure_into st_fps st_cpu "$stills_dir" "$frames"; }
measure_movies() { measure_into mv_fps mv_cpu "$movies_dir" "$frames"; }
for ((r = 0; r < runs; ++r)); do
  if ((r % 2 == 0)); then measure_stills; measure_movies; else measure_movies; measure_stills; fi
  echo "   run $((r + 1)): stills ${st_fps[-1]} fps ${st_cpu[-1]} CPU ms/frame, movies ${mv_fps[-1]} fps ${mv_cpu[-1]} CPU ms/frame (load $(load))"
done
a=$(printf '%s\n' "${mv_fps[@]}" | median) b=$(printf '%s\n' "${st_fps[@]}" | median)
row "2 movies vs stills fps (median of $runs)" "$a" "$b" "$(ratio "$a" "$b")" ">=0.9" "$(met "$(ratio "$a" "$b")" 0.9)"
a=$(printf '%s\n' "${mv_cpu[@]}" | median) b=$(printf '%s\n' "${st_cpu[@]}" | median)
row "  CPU ms/frame (median; ratio st/mv)" "$a" "$b" "$(ratio "$b" "$a")" ">=0.9" "$(met "$(ratio "$b" "$a")" 0.9)"

# --- 3. moviefeed decoding against ffmpeg --------------------------------
echo "3. moviefeed against ffmpeg -f rawvideo -pix_fmt rgba (bench/moviefeed_vs_ffmpeg.sh) ..."
out=$("$root/bench/moviefeed_vs_ffmpeg.sh" "$build")
sed 's/^/   /' <<<"$out"
a=$(sed -n 's/^moviefeed UpdateFrame: *\([0-9.]*\) s/\1/p' <<<"$out")
a_process=$(sed -n 's/^moviefeed_bench whole process: *\([0-9.]*\) s/\1/p' <<<"$out")
b=$(sed -n 's/^ffmpeg -f rawvideo -pix_fmt rgba: *\([0-9.]*\) s/\1/p' <<<"$out")
row "3 movie decoding s (ratio ffmpeg/morux)" "$a" "$b" "$(ratio "$b" "$a")" ">=0.9" "$(met "$(ratio "$b" "$a")" 0.9)"
row "  whole moviefeed_bench process" "$a_process" "$b" "$(ratio "$b" "$a_process")" ">=0.9" \
  "$(met "$(ratio "$b" "$a_process")" 0.9)"

# --- 4. SGI decoding against ImageMagick --------------------------------
echo "4. SGI reader against ImageMagick (bench/sgi_vs_imagemagick.sh) ..."
imagemagick_rows "4 SGI 2048x2048 ms (ratio IM/morux)" sgi_vs_imagemagick.sh

# --- 5. OBJ reading against tinyobjloader --------------------------------
echo "5. OBJ reader against tinyobjloader (obj_vs_tinyobj) ..."
out=$("$bench/obj_vs_tinyobj")
sed 's/^/   /' <<<"$out"
read -r a b < <(sed -n 's/^best of .* runs: moruObjLoader \([0-9.]*\) ms, tinyobjloader \([0-9.]*\) ms/\1 \2/p' <<<"$out")
row "5 OBJ 200k triangles ms (ratio tiny/morux)" "$a" "$b" "$(ratio "$b" "$a")" ">=1.0" "$(met "$(ratio "$b" "$a")" 1.0)"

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
  line=$(cd "$bank_dir" && SWAP_CLOCK_WARMUP=1 LD_PRELOAD=$bench/swap_clock.so "$stage/morux" --frames 2 --no-vsync 2>&1 >/dev/null |
    grep '^swap_clock')
  start_ms+=("$(field first_swap_ms "$line")")
  echo "   run $((r + 1)): reading the bytes ${read_ms[-1]} ms, start-up to the first frame ${start_ms[-1]} ms (load $(load))"
done
a=$(printf '%s\n' "${start_ms[@]}" | median) b=$(printf '%s\n' "${read_ms[@]}" | median)
le() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t ? "yes" : "NO") }'; }
row "6 start-up ms, $((bytes / 1048576)) MB bank (morux/read)" "$a" "$b" "$(ratio "$a" "$b")" "<=5" "$(le "$(ratio "$a" "$b")" 5)"

# --- 6b, 6c. the same bank playing: all pictures in, resident memory ------
# The pictures come in while the show plays (one upload a frame); once the
# program says all are in, its resident memory is read and set against the
# textures' storage (128 x 1024 x 1024 x 4 bytes, held by the GL driver, here
# in the process). The time until all are in is reported beside.
echo "6b, 6c. the same bank until every picture is in: time, resident memory against the texture storage ..."
texture_kb=$((128 * 1024 * 1024 * 4 / 1024))
# The same program on an empty bank: what the process holds without any
# picture (libraries, Mesa's and LLVM's heap, the surface's own textures).
empty_dir=$work/bank_empty
make_working_dir "$empty_dir" noscreen
# resident_once DIR: starts morux in DIR, waits until its bank is in, and
# prints the milliseconds that took and its resident kB, anonymous kB.
resident_once() {
  local dir=$1 start pid
  start=$(date +%s%N)
  (cd "$dir" && exec "$stage/morux" --frames 100000 >morux.log 2>morux.err) &
  pid=$!
  for _ in $(seq 3000); do grep -q '^texture bank: .* pictures loaded' "$dir/morux.log" 2>/dev/null && break; sleep 0.02; done
  local ms
  ms=$(awk -v a="$start" -v b="$(date +%s%N)" 'BEGIN { printf "%.1f", (b - a) / 1e6 }')
  sleep 1
  echo "$ms $(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status") $(awk '/^Anonymous:/ { print $2 }' "/proc/$pid/smaps_rollup")"
  kill "$pid"; wait "$pid" 2>/dev/null || true
}
loaded_ms=() rss_kb=() anon_kb=() empty_kb=()
for ((r = 0; r < runs; ++r)); do
  read -r ms kb anon < <(resident_once "$bank_dir")
  loaded_ms+=("$ms") rss_kb+=("$kb") anon_kb+=("$anon")
  read -r _ kb _ < <(resident_once "$empty_dir")
  empty_kb+=("$kb")
  echo "   run $((r + 1)): $(grep -o '^texture bank: .* pictures loaded' "$bank_dir/morux.log") after ${loaded_ms[-1]} ms, resident ${rss_kb[-1]} kB (anonymous ${anon_kb[-1]} kB) against $texture_kb kB of textures; with an empty bank ${empty_kb[-1]} kB (load $(load))"
done
a=$(printf '%s\n' "${loaded_ms[@]}" | median) b=$(printf '%s\n' "${read_ms[@]}" | median)
row "6b all pictures in ms (morux/read)" "$a" "$b" "$(ratio "$a" "$b")" "report" "-"
a=$(printf '%s\n' "${rss_kb[@]}" | median)
row "6c resident kB, bank playing (/textures)" "$a" "$texture_kb" "$(ratio "$a" "$texture_kb")" "<=1.25" \
  "$(le "$(ratio "$a" "$texture_kb")" 1.25)"
e=$(printf '%s\n' "${empty_kb[@]}" | median)
row "  resident minus empty bank (/textures)" "$((a - e))" "$texture_kb" "$(ratio "$((a - e))" "$texture_kb")" "report" "-"
row "  resident with an empty bank" "$e" "$texture_kb" "$(ratio "$e" "$texture_kb")" "report" "-"
a=$(printf '%s\n' "${anon_kb[@]}" | median)
row "  anonymous kB, bank playing (/textures)" "$a" "$texture_kb" "$(ratio "$a" "$texture_kb")" "report" "-"

# --- 7. the same movie in MPEG-TS against MP4 ----------------------------
echo "7. moviefeed on MPEG-TS against the same stream in MP4 (bench/moviefeed_ts_vs_mp4.sh) ..."
out=$("$root/bench/moviefeed_ts_vs_mp4.sh" "$build")
sed 's/^/   /' <<<"$out"
a=$(sed -n 's/^moviefeed UpdateFrame, MPEG-TS: *\([0-9.]*\) s/\1/p' <<<"$out")
b=$(sed -n 's/^moviefeed UpdateFrame, MP4: *\([0-9.]*\) s/\1/p' <<<"$out")
row "7 MPEG-TS movie s (ratio MP4/TS)" "$a" "$b" "$(ratio "$b" "$a")" ">=0.9" "$(met "$(ratio "$b" "$a")" 0.9)"

# --- 8. a frei0r filter layer against its parts, each alone ---------------
echo "8. frei0r filter layers at 1024x768 against f0r_update + upload + quad, each alone (frei0r_bench) ..."
for plugin in pixeliz0r glow; do
  out=$("$bench/frei0r_bench" "$plugin" "$frames" "$runs")
  sed 's/^/   /' <<<"$out"
  read -r a u p q < <(sed -n 's/.*layer \([0-9.]*\) ms, update \([0-9.]*\) ms, upload \([0-9.]*\) ms, quad \([0-9.]*\) ms.*/\1 \2 \3 \4/p' <<<"$out")
  b=$(awk -v u="$u" -v p="$p" -v q="$q" 'BEGIN { printf "%.3f", u + p + q }')
  # Met when the layer costs at most its parts plus 10 %: 1.1 x parts / layer >= 1.
  r=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", (a > 0 ? 1.1 * b / a : 0) }')
  row "8 frei0r $plugin ms (1.1 parts/layer)" "$a" "$b" "$r" ">=1.0" "$(met "$r" 1.0)"
done

# --- 9. an ISF filter against a bare program drawing the same shader ------
echo "9. shader: one-pass ISF filter (color_invert.fs) at 1024x768 against a bare program on a quad ..."
out=$("$bench/isf_vs_bare" "$root/tests/isf/files/color_invert.fs" --frames "$frames" --runs "$runs")
sed 's/^/   /' <<<"$out"
read -r a b < <(sed -n 's/^median of .* runs: isf \([0-9.]*\) ms\/frame, bare \([0-9.]*\) ms\/frame/\1 \2/p' <<<"$out")
row "9 ISF filter ms/frame (ratio bare/isf)" "$a" "$b" "$(ratio "$b" "$a")" ">=0.9" "$(met "$(ratio "$b" "$a")" 0.9)"

# --- 10, 11. MIDI on JACK: clock out and echo latency ----------------------
echo "10, 11. MIDI on JACK (dummy backend) measured by python3-rtmidi ..."
out=$("$root/bench/midi_jack_bench.sh" "$stage" 10 1000 32)
sed 's/^/   /' <<<"$out"
value() { awk -v k="$1 $2" '$1 " " $2 == k { print $3 }' <<<"$out"; }
a=$(value morux_clock clock_out_worst_spacing_error_ms) b=$(value reference_clock clock_out_worst_spacing_error_ms)
row "10 clock out worst spacing error ms" "$a" "$b" "$(ratio "$b" "$a")" "<1ms" \
  "$(awk -v a="$a" 'BEGIN { print (a != "" && a < 1.0) ? "yes" : "NO" }')"
a=$(value morux_clock clock_out_bpm) b=$(value reference_clock clock_out_bpm)
row "  clock out BPM (120 +- 0.2)" "$a" "$b" "$(ratio "$a" "$b")" "120+-.2" \
  "$(awk -v a="$a" 'BEGIN { print (a > 119.8 && a < 120.2) ? "yes" : "NO" }')"
a=$(value morux_latency median_ms) b=$(value reference_latency median_ms)
row "11 MIDI echo latency ms, median" "$a" "$b" "$(ratio "$a" "$b")" "report" "-"
a=$(value morux_latency p99_ms) b=$(value reference_latency p99_ms)
row "  99th percentile" "$a" "$b" "$(ratio "$a" "$b")" "report" "-"

# --- 12. OSC flood: memory under 10,000 messages a second for 60 s ---------
echo "12. OSC flood, 10,000 messages a second for 60 s (bench/osc_flood.sh) ..."
out=$("$root/bench/osc_flood.sh" 60 10000 --build "$build" 2>&1 || true)
sed 's/^/   /' <<<"$out"
read -r a b < <(sed -n 's/^resident memory: \([0-9]*\) kB after a tenth of the run, \([0-9]*\) kB at the end.*/\1 \2/p' <<<"$out")
growth=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.1f", (b - a) / 1024 }')
row "12 OSC flood MB growth after 6 s" "$growth" "16" "-" "<16MB" \
  "$(grep -q 'show played on, newest values applied' <<<"$out" && awk -v g="$growth" 'BEGIN { print (g < 16) ? "yes" : "NO" }' || echo NO)"

# --- 13. offline render against the live frame loop, 1920x1080 -----------
echo "13. offline render against the live frame loop, same show at 1920x1080 (bench/render_vs_live.sh) ..."
out=$("$root/bench/render_vs_live.sh" "$build" "$frames" "$runs")
sed 's/^/   /' <<<"$out"
read -r a a_cpu b b_cpu < <(sed -n 's/^median: live \([0-9.]*\) fps \([0-9.]*\) CPU ms\/frame, render \([0-9.]*\) fps \([0-9.]*\) CPU ms\/frame/\3 \4 \1 \2/p' <<<"$out")
row "13 offline render fps (render/live)" "$a" "$b" "$(ratio "$a" "$b")" ">=0.95" "$(met "$(ratio "$a" "$b")" 0.95)"
row "  CPU ms/frame (ratio live/render)" "$a_cpu" "$b_cpu" "$(ratio "$b_cpu" "$a_cpu")" ">=0.95" \
  "$(met "$(ratio "$b_cpu" "$a_cpu")" 0.95)"

# --- 14. the frame rate while recording against without, 1920x1080 -------
echo "14. recording (H.264, x264 ultrafast) against the plain loop, same show at 1920x1080 (bench/record_bench.sh) ..."
out=$("$root/bench/record_bench.sh" "$build" "$frames" "$runs")
sed 's/^/   /' <<<"$out"
summary=$(grep '^plain_fps=' <<<"$out")
a=$(field recording_fps " $summary") b=$(field plain_fps " $summary")
row "14 recording fps (recording/plain)" "$a" "$b" "$(ratio "$a" "$b")" ">=0.9" "$(met "$(ratio "$a" "$b")" 0.9)"
a=$(field recording_cpu_ms " $summary") b=$(field plain_cpu_ms " $summary")
row "  CPU ms/frame (ratio plain/recording)" "$a" "$b" "$(ratio "$b" "$a")" "report" "-"
# --- 20, 21. frame pacing: idle CPU at the cap; the control surface's cost --
echo "20, 21. frame pacing and the control surface (bench/pacing_bench.sh) ..."
out=$("$root/bench/pacing_bench.sh" "$build" 5 "$runs")
sed 's/^/   /' <<<"$out"
# The median over the runs of FIELD for SIDE.
pace() { sed -n "s/^$1 .*$2=\([0-9.]*\).*/\1/p" <<<"$out" | median; }
a=$(pace idle_cap60 cpu_percent) b=$(pace idle_unthrottled cpu_percent)
row "20 idle CPU % at --max-fps 60 (unthr/cap)" "$a" "$b" "$(ratio "$b" "$a")" "report" "-"
a=$(pace idle_cap60 fps) b=$(pace idle_unthrottled fps)
row "  fps at --max-fps 60 (unthrottled)" "$a" "$b" "$(ratio "$a" "60")" "60+-3" \
  "$(awk -v a="$a" 'BEGIN { print (a >= 57 && a <= 63) ? "yes" : "NO" }')"
a=$(pace idle_default cpu_percent) b=$(pace idle_default fps)
row "  default cap 120: CPU %, fps" "$a" "$b" "-" "report" "-"
a=$(pace surface_shown cpu_ms_per_frame) b=$(pace surface_output_only cpu_ms_per_frame)
row "21 surface 1920x1080 CPU ms/frame (s/o)" "$a" "$b" "$(ratio "$a" "$b")" "<=1.5" \
  "$(awk -v r="$(ratio "$a" "$b")" 'BEGIN { print (r <= 1.5) ? "yes" : "NO" }')"
a=$(pace surface_shown fps) b=$(pace surface_output_only fps)
row "  fps (ratio output-only/shown)" "$a" "$b" "$(ratio "$b" "$a")" "<=1.5" \
  "$(awk -v r="$(ratio "$b" "$a")" 'BEGIN { print (r <= 1.5) ? "yes" : "NO" }')"

# --- 10b. the clock out's sender thread alone, without JACK ----------------
echo "10b. MIDI clock out: the sender thread's own pulses, 10 s at 120 BPM (clock_sender_timing) ..."
cmake --build "$build" -j2 --target clock_sender_timing >/dev/null
out=$("$bench/clock_sender_timing" 10)
sed 's/^/   /' <<<"$out"
value() { awk -v k="$1 $2" '$1 " " $2 == k { print $3 }' <<<"$out"; }
a=$(value sender_thread clock_out_worst_spacing_error_ms) b=$(value sender_thread p99_spacing_error_ms)
row "10b sender thread worst, p99 spacing ms" "$a" "$b" "-" "<1ms" \
  "$(awk -v a="$a" 'BEGIN { print (a != "" && a < 1.0) ? "yes" : "NO" }')"
a=$(value sender_thread clock_out_bpm)
row "  sender thread BPM (120 +- 0.2)" "$a" "120" "$(ratio "$a" 120)" "120+-.2" \
  "$(awk -v a="$a" 'BEGIN { print (a > 119.8 && a < 120.2) ? "yes" : "NO" }')"
# --- 15. late movie frames: a 1080p60 movie on one track, 1280x720 output ----
# MORUX_BENCH_LATE_SECONDS (default 20) long; the movie loops every 10 s.
late_seconds=${MORUX_BENCH_LATE_SECONDS:-20}
echo "15. late movie frames: one 1920x1080 60 fps H.264 movie on one track at 1280x720, $late_seconds s ..."
late_dir=$work/late
make_working_dir "$late_dir"
mkdir -p "$late_dir/texture_bank000/subbank00/movs"
ffmpeg -nostdin -v error -f lavfi -i "testsrc2=s=1920x1080:r=60:d=10" -c:v libx264 -preset veryfast \
  -pix_fmt yuv420p "$late_dir/texture_bank000/subbank00/movs/m1080p60.mp4"
write_track_script "$late_dir/script.txt" 1
mkfifo "$work/xvfb720"
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp -noreset 3>"$work/xvfb720" 2>/dev/null &
xvfb720_pid=$!
read -r -t 20 display720 <"$work/xvfb720" || { echo "run-all: the 1280x720 Xvfb did not start" >&2; exit 1; }
(
  cd "$late_dir"
  export DISPLAY=:$display720
  # The movie's counts leave out its first $warmup updates, as swap_clock its first frames.
  MORUX_MOVIE_REPORT=$warmup MORUX_MIDI_SCRIPT=$late_dir/script.txt SWAP_CLOCK_WARMUP=$warmup \
    LD_PRELOAD=$bench/swap_clock.so "$stage/morux" >morux.log 2>morux.err &
  pid=$!
  timeout 60 xdotool search --sync --onlyvisible --name '^Moru' windowfocus --sync key F12 >/dev/null
  sleep "$late_seconds"
  xdotool search --onlyvisible --name '^Moru' windowfocus --sync key Escape >/dev/null
  wait $pid
)
kill "$xvfb720_pid" 2>/dev/null && wait "$xvfb720_pid" 2>/dev/null
line=$(grep '^swap_clock' "$late_dir/morux.err") report=$(grep '^moviefeed report' "$late_dir/morux.err")
late_fps=$(field fps "$line") late=$(field passed_over "$report") shown=$(field shown "$report")
echo "   $line"
echo "   $report (load $(load))"
late_met=$(awk -v f="$late_fps" -v l="$late" 'BEGIN { print (f < 60) ? "n/a" : (l == 0 ? "yes" : "NO") }')
row "15 late movie frames (loop fps)" "$late" "$late_fps" "-" "0@60fps" "$late_met"
row "  pictures shown on time" "$shown" "$((shown + late))" "$(ratio "$shown" "$((shown + late))")" "report" "-"

# --- 16. four 1080p HAP layers against the same four in H.264 ---------------
# 20 counted frames: four 1080p H.264 movies run at about one frame a second here.
hap_frames=20
echo "16. HAP: four 1920x1080 HAP movies against the same four in H.264, $hap_frames frames x $runs runs ..."
hap_dir=$work/hap h264_dir=$work/h264
make_working_dir "$hap_dir"
make_working_dir "$h264_dir"
mkdir -p "$hap_dir/texture_bank000/subbank00/movs" "$h264_dir/texture_bank000/subbank00/movs"
ffmpeg -nostdin -v error -f lavfi -i "testsrc2=s=1920x1080:r=25:d=4" -pix_fmt rgba -c:v hap -format hap "$work/clip1080.mov"
ffmpeg -nostdin -v error -i "$work/clip1080.mov" -c:v libx264 -preset veryfast -pix_fmt yuv420p "$work/clip1080.mp4"
# media: the same four as HAP Q (scaled YCoCg, converted by a shader pass).
hapq_dir=$work/hapq
make_working_dir "$hapq_dir"
mkdir -p "$hapq_dir/texture_bank000/subbank00/movs"
ffmpeg -nostdin -v error -i "$work/clip1080.mov" -c:v hap -format hap_q "$work/clip1080q.mov"
for m in 1 2 3 4; do
  ln -s "$work/clip1080.mov" "$hap_dir/texture_bank000/subbank00/movs/m$m.mov"
  ln -s "$work/clip1080.mp4" "$h264_dir/texture_bank000/subbank00/movs/m$m.mp4"
  ln -s "$work/clip1080q.mov" "$hapq_dir/texture_bank000/subbank00/movs/m$m.mov"
done
write_track_script "$hap_dir/script.txt" 4
cp "$hap_dir/script.txt" "$h264_dir/"
cp "$hap_dir/script.txt" "$hapq_dir/"
hap_fps=() hap_cpu=() avc_fps=() avc_cpu=() hapq_fps=() hapq_cpu=()
measure_hap() { measure_into hap_fps hap_cpu "$hap_dir" "$hap_frames"; }
measure_avc() { measure_into avc_fps avc_cpu "$h264_dir" "$hap_frames"; }
measure_hapq() { measure_into hapq_fps hapq_cpu "$hapq_dir" "$hap_frames"; }
for ((r = 0; r < runs; ++r)); do
  if ((r % 2 == 0)); then measure_avc; measure_hap; measure_hapq; else measure_hapq; measure_hap; measure_avc; fi
  echo "   run $((r + 1)): H.264 ${avc_fps[-1]} fps ${avc_cpu[-1]} CPU ms/frame, HAP ${hap_fps[-1]} fps ${hap_cpu[-1]} CPU ms/frame, HAP Q ${hapq_fps[-1]} fps ${hapq_cpu[-1]} CPU ms/frame (load $(load))"
done
grep -q 'HAP blocks (DXT1) uploaded compressed' "$hap_dir/morux.log" && hap_path=S3TC || hap_path="decoded to RGBA"
a=$(printf '%s\n' "${hap_fps[@]}" | median) b=$(printf '%s\n' "${avc_fps[@]}" | median)
row "16 HAP vs H.264 1080p fps ($hap_path)" "$a" "$b" "$(ratio "$a" "$b")" "report" "-"
a=$(printf '%s\n' "${hap_cpu[@]}" | median) b=$(printf '%s\n' "${avc_cpu[@]}" | median)
row "  CPU ms/frame (ratio H.264/HAP)" "$a" "$b" "$(ratio "$b" "$a")" "report" "-"
grep -q 'HAP blocks (scaled YCoCg DXT5) uploaded compressed' "$hapq_dir/morux.log" && hapq_path="S3TC + shader" ||
  hapq_path="decoded to RGBA"
a=$(printf '%s\n' "${hapq_fps[@]}" | median) b=$(printf '%s\n' "${avc_fps[@]}" | median)
row "16 HAP Q vs H.264 1080p fps ($hapq_path)" "$a" "$b" "$(ratio "$a" "$b")" "report" "-"
a=$(printf '%s\n' "${hapq_cpu[@]}" | median) b=$(printf '%s\n' "${avc_cpu[@]}" | median)
row "  CPU ms/frame (ratio H.264/HAP Q)" "$a" "$b" "$(ratio "$b" "$a")" "report" "-"
# --- 17. JPEG decoding against ImageMagick --------------------------------
echo "17. JPEG reader against ImageMagick (bench/jpeg_vs_imagemagick.sh) ..."
imagemagick_rows "17 JPEG 4000x3000 ms (ratio IM/morux)" jpeg_vs_imagemagick.sh

# --- 18. start-up with 64 JPEG pictures against the same as SGI files -----
echo "18. start-up to the first frame, 64 pictures of 4000x3000, JPEG against SGI (bench/stills_bank_startup.sh) ..."
out=$("$root/bench/stills_bank_startup.sh" "$stage" "$bench" 64 "$runs")
sed 's/^/   /' <<<"$out"
read -r a b < <(sed -n 's/^median start-up ms: jpeg \([0-9.]*\), sgi \([0-9.]*\)/\1 \2/p' <<<"$out")
row "18 start-up ms, 64 stills (ratio sgi/jpeg)" "$a" "$b" "$(ratio "$b" "$a")" ">=1.0" "$(met "$(ratio "$b" "$a")" 1.0)"

# --- the table -----------------------------------------------------------
echo
echo "GL renderer: $renderer; load at the end: $(load)"
printf '%-40s %14s %14s %7s %7s %4s\n' "benchmark" "morux" "reference" "ratio" "target" "met"
printf '%s\n' "${rows[@]}"
