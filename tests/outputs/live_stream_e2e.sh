#!/usr/bin/env bash
# The live stream end to end, on the staged morux under Xvfb: MPEG-TS over
# UDP read back and decoded by the ffmpeg program, controller 9 switching it
# off and on from a track's channel; an RTMP receiver that refuses and one
# that goes away and comes back (ffmpeg listening): one line per fault,
# reconnection with back-off, the show playing on. Ports 19241-19243 on
# 127.0.0.1.
#   live_stream_e2e.sh WITH_XVFB STAGE_DIR
set -u
with_xvfb=$1
stage=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../support/e2e_lib.sh
. "$here/../support/e2e_lib.sh"
# shellcheck source-path=SCRIPTDIR source=live_outputs_lib.sh
. "$here/live_outputs_lib.sh"
e2e_begin stream
require ffprobe ffmpeg convert identify xdotool ss
stream_lines() { grep -E '^stream: ' "$@"; }

# ---- 1. UDP MPEG-TS, read back by ffmpeg; controller 9 off and on again ----
# The script's times count from the first frame; 3 s apart, so that even a
# loaded machine's slow frames do not bring both into one frame.
dir=$(outputs_dir udp)
printf '3.0 b7 9 0\n6.0 b7 9 127\n' >>"$dir/script.txt"
cat >"$dir/steps.sh" <<'STEPS'
dir=$1
lines() { grep -c "$1" "$dir/out.txt"; }
for _ in $(seq 1200); do [ "$(lines '^stream: streaming to')" -ge 2 ] && break; sleep 0.1; done
# Until the receiver has its ten pictures (it ends then), at most 60 s.
for _ in $(seq 600); do [ -e "$dir/got10.png" ] && break; sleep 0.1; done
sleep 0.5
STEPS
stream_ten_pictures "$dir" 'udp://127.0.0.1:19241?timeout=60000000' udp://127.0.0.1:19241 "udp: "
echo "udp: $(stream_lines "$dir/out.txt" | tr '\n' '|')"
[ "$(identify -format '%wx%h' "$dir/got10.png" 2>/dev/null)" = 320x240 ] ||
  fail "udp: the tenth received picture is not 320x240"
[ "$(grep -cE '^stream: udp://127.0.0.1:19241 finished' "$dir/out.txt")" -eq 2 ] &&
  [ "$(grep -c '^stream: streaming to 320x240 udp://127.0.0.1:19241$' "$dir/out.txt")" -eq 2 ] ||
  fail "udp: controller 9 did not stop and start the stream again: $(stream_lines "$dir/out.txt")"
[ -z "$(stream_lines "$dir/err.txt")" ] || fail "udp: faults reported: $(stream_lines "$dir/err.txt")"

# ---- 2. A receiver that refuses: one line, retries, the show plays to its end ----
dir=$(outputs_dir refused)
(cd "$dir" && MORUX_MIDI_SCRIPT=script.txt timeout 300 "$with_xvfb" 1024x768 \
  ./morux --frames 60 --snapshot shot.png --stream rtmp://127.0.0.1:19242/live/x >out.txt 2>err.txt) ||
  fail "refused: exit status $?"
[ "$(stream_lines "$dir/err.txt" | wc -l)" -eq 1 ] &&
  stream_lines "$dir/err.txt" | grep -q '^stream: video output rtmp://127.0.0.1:19242/live/x: cannot open for writing: Connection refused; retrying every 0.5 to 8.0 s$' ||
  fail "refused: expected one line, stderr: $(stream_lines "$dir/err.txt")"
grep -q '^stream: rtmp://127.0.0.1:19242/live/x stopped before it could be opened$' "$dir/out.txt" ||
  fail "refused: no line for the stream that never opened: $(stream_lines "$dir/out.txt")"
[ -s "$dir/shot.png" ] || fail "refused: the show did not reach its last frame"

# ---- 3. A receiver that goes away and comes back ----
dir=$(outputs_dir away)
cat >"$dir/steps.sh" <<'STEPS'
dir=$1
url=rtmp://127.0.0.1:19243/live/x
wait_line() { for _ in $(seq 1200); do grep -q "$2" "$dir/$1" && return 0; sleep 0.1; done; echo "no '$2'" >&2; return 1; }
receiver=$(cat "$dir/first.pid")
wait_line out.txt '^stream: streaming to' || { kill $receiver; exit 1; }
sleep 1
kill -9 $receiver
wait_line err.txt 'reconnecting' || exit 1
ffmpeg -v error -listen 1 -i $url -c copy -y "$dir/second.flv" >"$dir/second.txt" 2>&1 &
receiver=$!
wait_line out.txt '^stream: streaming again to' || { kill $receiver; exit 1; }
sleep 2
echo $receiver >"$dir/receiver.pid"
STEPS
# The first receiver listens before morux starts.
ffmpeg -v error -listen 1 -i rtmp://127.0.0.1:19243/live/x -c copy -y "$dir/first.flv" >"$dir/first.txt" 2>&1 &
echo $! >"$dir/first.pid"
for _ in $(seq 100); do ss -ltn | grep -q '127.0.0.1:19243 ' && break; sleep 0.1; done
(cd "$dir" && MORUX_MIDI_SCRIPT=script.txt timeout 300 \
  "$with_xvfb" 1024x768 "$here/inside_xvfb.sh" "$dir" "$dir/steps.sh" --frames 1000000 \
  --stream rtmp://127.0.0.1:19243/live/x) || fail "away: status $?: $(stream_lines "$dir/out.txt" "$dir/err.txt")"
# The second receiver ends when morux does; wait for it to write its file.
if [ -s "$dir/receiver.pid" ]; then
  for _ in $(seq 100); do kill -0 "$(cat "$dir/receiver.pid")" 2>/dev/null || break; sleep 0.1; done
  kill "$(cat "$dir/receiver.pid")" 2>/dev/null
fi
echo "away: $(stream_lines "$dir/out.txt" "$dir/err.txt" | tr '\n' '|')"
[ "$(stream_lines "$dir/err.txt" | wc -l)" -eq 1 ] &&
  stream_lines "$dir/err.txt" | grep -qE '^stream: video output rtmp://127.0.0.1:19243/live/x: cannot write: .*; reconnecting every 0.5 to 8.0 s$' ||
  fail "away: expected one line for the receiver gone, stderr: $(stream_lines "$dir/err.txt")"
read -r frames _ width height < <(probe "$dir/second.flv")
echo "away: the second receiver decoded $frames frames of ${width}x$height"
[ "$frames" -ge 10 ] && [ "$width" = 320 ] && [ "$height" = 240 ] ||
  fail "away: the second receiver got $frames frames of ${width}x$height"

finish "live stream end-to-end: all passed"
