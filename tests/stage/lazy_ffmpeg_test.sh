#!/usr/bin/env bash
# FFmpeg's libraries are loaded only when a show needs them, on the staged
# program under Xvfb: a show of stills maps none of them (/proc/PID/maps) until
# a recording starts, which then loads the encoder and writes a take ffprobe
# reads; a movie in the bank loads the movie decoder and plays; a missing
# decoder or encoder module is one line naming the file while the stills
# still load. OSC on port 19380.
#   lazy_ffmpeg_test.sh WITH_XVFB STAGE_DIR INSIDE_XVFB
set -u
with_xvfb=$1
stage=$2
inside_xvfb=$3
port=19380
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../support/e2e_lib.sh
. "$here/../support/e2e_lib.sh"
e2e_begin lazy-ffmpeg
for tool in Xvfb xdotool convert ffmpeg ffprobe oscsend; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
ffmpeg_libraries='lib(avcodec|avformat|avutil|swscale)\.so'

# The steps below run as "bash STEPS DIR PID" beside the program.
cat >"$work/common.sh" <<'COMMON'
wait_line() { for _ in $(seq 600); do grep -qE "$2" "$1" && return 0; sleep 0.1; done; echo "no '$2' in $1" >&2; return 1; }
mapped() { grep -E "$2" "/proc/$1/maps" | awk '{ print $6 }' | sort -u | tr '\n' ' '; }
COMMON

# ---- 1. Stills: no FFmpeg until a recording starts -------------------------
dir=$(flicker_red_dir stills)
cat >"$dir/steps.sh" <<STEPS
. "$work/common.sh"
dir=\$1 pid=\$2
wait_line "\$dir/out.txt" '^texture bank: [0-9]+ pictures loaded' || exit 1
sleep 0.5
echo "stills: mapped before recording: [\$(mapped "\$pid" '$ffmpeg_libraries|videowriter|moviefeed_ffmpeg')]"
[ -z "\$(mapped "\$pid" '$ffmpeg_libraries|videowriter')" ] || { echo "FFmpeg mapped by a show of stills" >&2; exit 1; }
oscsend 127.0.0.1 $port /morux/record i 1
wait_line "\$dir/out.txt" '^record: recording to ' || exit 1
echo "stills: mapped while recording: [\$(mapped "\$pid" 'libavcodec|videowriter')]"
[ -n "\$(mapped "\$pid" 'libavcodec')" ] && [ -n "\$(mapped "\$pid" 'videowriter\.so')" ] ||
  { echo "recording without the encoder mapped" >&2; exit 1; }
sleep 1
oscsend 127.0.0.1 $port /morux/record i 0
wait_line "\$dir/out.txt" '^record: .* finished' || exit 1
STEPS
(cd "$dir" && MORUX_OSC_PORT=$port timeout 300 "$with_xvfb" 1024x768 "$inside_xvfb" "$dir" "$dir/steps.sh" \
  --frames 1000000) || fail "stills: status $?: $(cat "$dir/err.txt"; grep -E '^(record|texture bank)' "$dir/out.txt")"
take=$(cd "$dir" && ls morux-*.mkv 2>/dev/null | head -n 1)
frames=$( [ -n "$take" ] && ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
  -of csv=p=0 "$dir/$take")
echo "stills: take ${take:-none}, ${frames:-0} frames"
[ "${frames:-0}" -gt 0 ] || fail "stills: the recording after the encoder's late load has no frames"

# ---- 2. A movie in the bank loads the decoder and plays ----------------------
dir=$(flicker_red_dir movie)
mkdir -p "$dir/texture_bank000/subbank03/movs"
ffmpeg -nostdin -v error -f lavfi -i "testsrc2=s=64x48:r=25:d=2" -c:v libx264 -pix_fmt yuv420p \
  "$dir/texture_bank000/subbank03/movs/clip.mp4"
cat >"$dir/steps.sh" <<STEPS
. "$work/common.sh"
dir=\$1 pid=\$2
wait_line "\$dir/out.txt" '^texture bank: [0-9]+ pictures loaded' || exit 1
echo "movie: mapped: [\$(mapped "\$pid" 'moviefeed_ffmpeg|libavcodec')]"
[ -n "\$(mapped "\$pid" 'moviefeed_ffmpeg\.so')" ] && [ -n "\$(mapped "\$pid" 'libavcodec')" ] ||
  { echo "a movie in the bank without the decoder mapped" >&2; exit 1; }
STEPS
(cd "$dir" && timeout 300 "$with_xvfb" 1024x768 "$inside_xvfb" "$dir" "$dir/steps.sh" --frames 1000000) ||
  fail "movie: status $?: $(cat "$dir/err.txt")"
grep -q 'Loading FFmpeg Movie file ..  .*clip.mp4' "$dir/out.txt" || fail "movie: the movie was not offered to its source"
! grep -qE 'movie source|clip\.mp4' "$dir/err.txt" || fail "movie: $(grep -E 'movie source|clip\.mp4' "$dir/err.txt")"

# ---- 3. Modules missing: one line each, the stills still load ----------------
dir=$(flicker_red_dir missing)
rm "$dir/morux" "$dir/morulib"
cp "$stage/morux" "$dir/morux"
mkdir "$dir/morulib"
for library in "$stage"/morulib/*.so; do
  case $(basename "$library") in moviefeed_ffmpeg.so | videowriter.so) ;; *) ln -s "$library" "$dir/morulib/" ;; esac
done
cp -r "$work/movie/texture_bank000/subbank03" "$dir/texture_bank000/"
cat >"$dir/steps.sh" <<STEPS
. "$work/common.sh"
dir=\$1 pid=\$2
wait_line "\$dir/out.txt" '^texture bank: [0-9]+ pictures loaded' || exit 1
oscsend 127.0.0.1 $((port + 1)) /morux/record i 1
wait_line "\$dir/err.txt" 'cannot load the FFmpeg encoder' || exit 1
sleep 0.5
STEPS
(cd "$dir" && MORUX_OSC_PORT=$((port + 1)) timeout 300 "$with_xvfb" 1024x768 "$inside_xvfb" "$dir" "$dir/steps.sh" \
  --frames 1000000) || fail "missing: status $?: $(cat "$dir/err.txt")"
cat "$dir/err.txt"
grep -q "movie source: cannot load the movie decoder .*morulib/moviefeed_ffmpeg.so" "$dir/err.txt" ||
  fail "missing: no line naming the movie decoder"
grep -q "cannot load the FFmpeg encoder $dir/morulib/videowriter.so" "$dir/err.txt" ||
  fail "missing: no line naming the encoder"
grep -q 'texture bank: 1 pictures loaded' "$dir/out.txt" ||
  fail "missing: the still did not load: $(grep -E '^texture bank' "$dir/out.txt")"

finish "FFmpeg loaded only when needed"
