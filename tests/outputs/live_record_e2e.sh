#!/usr/bin/env bash
# The live recording end to end, on the staged morux under Xvfb: recordings
# checked by ffprobe (frames, duration, size) against the counts morux
# prints, their last picture against the snapshot of the same pass (exact
# with the lossless intra codec, within a tolerance with H.264), the red
# indicator, controller 3 on any channel and /morux/record starting and
# stopping takes, Esc finalising, a kill -9 losing at most about a second,
# and the faults (unwritable path, unknown codec, full disk), each one line
# while the show plays on. OSC on port 19240 (or LIVE_RECORD_OSC_PORT).
#   live_record_e2e.sh WITH_XVFB STAGE_DIR recordings|faults
set -u
with_xvfb=$1
stage=$2
part=$3
export LIVE_RECORD_OSC_PORT=${LIVE_RECORD_OSC_PORT:-19240}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../support/e2e_lib.sh
. "$here/../support/e2e_lib.sh"
# shellcheck source-path=SCRIPTDIR source=live_outputs_lib.sh
. "$here/live_outputs_lib.sh"
e2e_begin "record-$part"
require ffprobe ffmpeg convert compare oscsend xdotool

# Runs morux in DIR for FRAMES passes under Xvfb with the script and a snapshot.
run_frames() {
  local dir=$1 frames=$2
  shift 2
  (cd "$dir" && MORUX_MIDI_SCRIPT=script.txt timeout 300 "$with_xvfb" 1024x768 \
    ./morux --frames "$frames" --snapshot shot.png "$@" >out.txt 2>err.txt)
}

# "r g b" of the snapshot at top-left x,y.
snapshot_pixel() {
  convert "$1/shot.png" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]" info:
}
# The record indicator (recordIndicatorRect: 12x12, 60 from the left, 4 from the top).
indicator_red() {
  local r g b
  read -r r g b < <(snapshot_pixel "$1" 66 10)
  [ "$r" -ge 200 ] && [ "$g" -le 40 ] && [ "$b" -le 40 ]
}

# A recording FILE in DIR agrees with the summary morux printed: ffprobe's
# frame count is the frames written and within 2 % of the frames drawn, the
# duration that of the last picture (plus at most a frame), the size 320x240.
check_counts() {
  local dir=$1 file=$2 frames duration width height drawn written seconds
  read -r frames duration width height < <(probe "$dir/$file")
  drawn=$(summary_field "$dir/out.txt" drawn)
  written=$(summary_field "$dir/out.txt" written)
  seconds=$(grep -oE '[0-9.]+ s$' <(grep -E "^record: .*$file finished" "$dir/out.txt" | tail -1) | cut -d' ' -f1)
  echo "$file: ffprobe $frames frames, ${duration} s, ${width}x$height; morux drawn $drawn, written $written, ${seconds} s"
  [ "${drawn:-0}" -gt 0 ] || { fail "$file: no summary line: $(cat "$dir/out.txt" "$dir/err.txt" | grep -E '^record')"; return; }
  [ "$frames" -eq "$written" ] || fail "$file: ffprobe counts $frames frames, morux wrote $written"
  [ $((100 * (drawn - frames))) -le $((2 * drawn)) ] || fail "$file: $frames frames of $drawn drawn (more than 2 % lost)"
  awk -v d="$duration" -v s="$seconds" 'BEGIN { exit !(d >= s - 0.001 && d <= s + 0.05) }' ||
    fail "$file: duration $duration s, the last picture was at $seconds s"
  [ "$width" = 320 ] && [ "$height" = 240 ] || fail "$file: size ${width}x$height, not the region's 320x240"
  [ "$(stat -c %s "$dir/$file")" -gt 1000 ] || fail "$file: only $(stat -c %s "$dir/$file") bytes"
}

if [ "$part" = recordings ]; then
# ---- 1. Lossless intra codec: counts, the last picture exactly the snapshot's ----
dir=$(outputs_dir exact)
run_frames "$dir" 90 --record rec.mkv --codec ffv1 || fail "ffv1: exit status $?: $(tail -3 "$dir/err.txt")"
check_counts "$dir" rec.mkv
output_crop "$dir" "$dir/crop.png"
# Every decoded picture as it is (passthrough): by default ffmpeg resamples a
# variable frame rate to a constant one for pictures, and may drop the last
# picture as a near duplicate of its neighbour and end on the one before.
ffmpeg -v error -i "$dir/rec.mkv" -fps_mode passthrough -update 1 -y "$dir/last.png"
differing=$(compare -metric AE "$dir/crop.png" "$dir/last.png" null: 2>&1)
[ "$differing" = 0 ] || fail "ffv1: the last recorded picture differs from the snapshot in $differing pixels"
indicator_red "$dir" || fail "no red indicator while recording: $(snapshot_pixel "$dir" 66 10)"

# ---- 2. H.264 in fragmented MP4 (the default codec): within codec error ----
dir=$(outputs_dir h264)
sed -i 's/^0 b2 53 16$/0 b2 53 17/' "$dir/script.txt"  # the smooth picture
run_frames "$dir" 90 --record rec.mp4 || fail "h264: exit status $?: $(tail -3 "$dir/err.txt")"
check_counts "$dir" rec.mp4
[ "$(ffprobe -v error -select_streams v:0 -show_entries stream=codec_name -of csv=p=0 "$dir/rec.mp4")" = h264 ] ||
  fail "rec.mp4 is not H.264"
output_crop "$dir" "$dir/crop.png"
ffmpeg -v error -i "$dir/rec.mp4" -fps_mode passthrough -update 1 -y "$dir/last.png"
psnr=$(compare -metric PSNR "$dir/crop.png" "$dir/last.png" null: 2>&1 | cut -d' ' -f1)
echo "h264: last picture against the snapshot: PSNR $psnr dB"
awk -v p="$psnr" 'BEGIN { exit !(p == "inf" || p >= 30) }' || fail "h264: PSNR $psnr dB against the snapshot, below 30"

# ---- 3. Controller 3 on a track's channel, /morux/record off and on, Esc ----
dir=$(outputs_dir takes)
echo '0.0 b5 3 127' >>"$dir/script.txt"
cat >"$dir/steps.sh" <<'STEPS'
dir=$1
wait_line() { for _ in $(seq 1200); do grep -q "$1" "$dir/out.txt" && return 0; sleep 0.1; done; echo "no '$1'" >&2; return 1; }
wait_line '^record: recording to 320x240 morux-.*\.mkv$' || exit 1
sleep 1
oscsend 127.0.0.1 "$LIVE_RECORD_OSC_PORT" /morux/record i 0
wait_line '^record: morux-.*\.mkv finished' || exit 1
oscsend 127.0.0.1 "$LIVE_RECORD_OSC_PORT" /morux/record i 1
wait_line '^record: recording to 320x240 morux-.*-2\.mkv$' || exit 1
sleep 1
STEPS
(cd "$dir" && MORUX_MIDI_SCRIPT=script.txt MORUX_OSC_PORT=$LIVE_RECORD_OSC_PORT timeout 300 \
  "$with_xvfb" 1024x768 "$here/inside_xvfb.sh" "$dir" "$dir/steps.sh" --frames 1000000) ||
  fail "takes: status $?: $(grep -E '^(record|osc)' "$dir/out.txt" "$dir/err.txt")"
mapfile -t takes < <(cd "$dir" && ls morux-*.mkv 2>/dev/null)
[ "${#takes[@]}" -eq 2 ] || fail "takes: expected two files, got: ${takes[*]}"
for take in "${takes[@]}"; do
  written=$(grep -E "^record: $take finished" "$dir/out.txt" | grep -oE '[0-9]+ written' | cut -d' ' -f1)
  read -r frames _ < <(probe "$dir/$take")
  echo "take $take: $frames frames, morux wrote ${written:-?}"
  [ -n "$written" ] && [ "$frames" -eq "$written" ] && [ "$frames" -gt 0 ] ||
    fail "take $take: ffprobe $frames frames, morux wrote ${written:-nothing} (finalised on Esc?)"
done

fi

if [ "$part" = faults ]; then
# ---- 4. A kill -9 while recording loses at most about the last second ----
for file in crash.mp4 crash.mkv; do
  dir=$(outputs_dir "crash-${file#*.}")
  cat >"$dir/steps.sh" <<'STEPS'
dir=$1 pid=$2
for _ in $(seq 1200); do grep -q '^record: recording to' "$dir/out.txt" && break; sleep 0.1; done
sleep 3
kill -9 "$pid"
STEPS
  (cd "$dir" && MORUX_MIDI_SCRIPT=script.txt timeout 300 \
    "$with_xvfb" 1024x768 "$here/inside_xvfb.sh" "$dir" "$dir/steps.sh" --frames 1000000 --record "$file")
  read -r frames _ < <(probe "$dir/$file")
  duration=$(last_packet_time "$dir/$file")
  echo "$file killed after 3 s of recording: $frames frames, $duration s play"
  # 3 s recorded, the last fragment (1 s) lost, and a second of slack for a loaded machine.
  awk -v d="$duration" 'BEGIN { exit !(d >= 1.0) }' && [ "$frames" -gt 0 ] ||
    fail "$file after kill -9: $frames frames, $duration s (expected at least 1 s)"
done

# ---- 5. Faults: one line each, the show plays on, no indicator ----
# morux arguments | the one line on stderr
faults='--record no-such-folder/x.mkv|^record: video output no-such-folder/x.mkv: cannot open for writing: No such file or directory$
--record x.mkv --codec nosuch|^record: video output x.mkv: unknown codec .nosuch.$
--record x.mkv --codec ffv1 --stream nosuch://host|^stream: nosuch://host: unknown URL scheme; this FFmpeg writes .*udp
--record x.xyz|^record: video output x.xyz: no container for the file extension .xyz.'
n=0
while IFS='|' read -r arguments expected; do
  n=$((n + 1))
  dir=$(outputs_dir "fault$n")
  # shellcheck disable=SC2086 # the arguments are separate words
  run_frames "$dir" 30 $arguments || fail "$arguments: exit status $? (the show must play on)"
  [ "$(grep -cE '^(record|stream): ' "$dir/err.txt")" -eq 1 ] && grep -qE "$expected" "$dir/err.txt" ||
    fail "$arguments: expected one line like '$expected', stderr: $(grep -E '^(record|stream)' "$dir/err.txt")"
  [ -s "$dir/shot.png" ] || fail "$arguments: no snapshot, the show did not reach its last frame"
  case $arguments in
  *nosuch://*) ;;  # the recording of this case runs: its indicator is on
  *) indicator_red "$dir" && fail "$arguments: the red indicator shows, yet nothing records" ;;
  esac
done <<<"$faults"

# ---- 6. A full disk: a file size limit, and a small tmpfs where mounting works ----
# A beat a second: the noise picture fills the region every second, so the
# lossless frames soon pass 1 MiB (a frame of noise alone is about 230 KiB).
fast_script() { sed -i 's/^0 b2 22 1$/0 b2 22 60/; s/^0 b2 23 3$/0 b2 23 1/' "$1/script.txt"; }
dir=$(outputs_dir fsize)
fast_script "$dir"
(cd "$dir" && MORUX_MIDI_SCRIPT=script.txt timeout 300 "$with_xvfb" 1024x768 \
  bash -c 'ulimit -f 1024; exec ./morux --frames 120 --record full.mkv --codec ffv1' >out.txt 2>err.txt) ||
  fail "file size limit: exit status $? (the show must play on)"
limits=("$dir|full.mkv|File too large")
tmpfs_dir=$(outputs_dir tmpfs)
fast_script "$tmpfs_dir"
mkdir "$tmpfs_dir/small"
if mount -t tmpfs -o size=1m tmpfs "$tmpfs_dir/small" 2>/dev/null; then
  (cd "$tmpfs_dir" && MORUX_MIDI_SCRIPT=script.txt timeout 300 "$with_xvfb" 1024x768 \
    ./morux --frames 120 --record small/full.mkv --codec ffv1 >out.txt 2>err.txt) ||
    fail "tmpfs: exit status $? (the show must play on)"
  cp "$tmpfs_dir/small/full.mkv" "$tmpfs_dir/full.mkv"
  umount "$tmpfs_dir/small"
  limits+=("$tmpfs_dir|full.mkv|No space left on device")
else
  echo "SKIP: the small tmpfs (mount not permitted here); the file size limit stands for a full disk"
fi
for limit in "${limits[@]}"; do
  IFS='|' read -r dir file cause <<<"$limit"
  # Besides the reports of pictures dropped while the lossless encoder lags.
  [ "$(grep -E '^record: ' "$dir/err.txt" | grep -cv ' frames dropped in the last second')" -eq 1 ] &&
    grep -q "^record: video output .*full.mkv: cannot write: $cause\$" "$dir/err.txt" ||
    fail "full ($cause): expected one line, stderr: $(grep -E '^record' "$dir/err.txt")"
  grep -q "^record: .*full.mkv cut short by the fault, playable up to it: " "$dir/out.txt" ||
    fail "full ($cause): no summary of the cut-short recording"
  read -r frames _ width _ < <(probe "$dir/$file")
  echo "full disk ($cause): $frames frames play of $(stat -c %s "$dir/$file") bytes"
  [ "$frames" -gt 0 ] && [ "$width" = 320 ] || fail "full ($cause): the file cut short does not play"
done

fi

finish "live recording end-to-end ($part): all passed"
