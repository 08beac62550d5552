#!/usr/bin/env bash
# The live stream over SRT end to end, on the staged morux under Xvfb: the
# ffmpeg program listens on 127.0.0.1:19350, morux calls it with --stream
# srt://... (MPEG-TS), and the receiver must decode ten pictures of the
# output region's size. Skipped (status 77) where this FFmpeg has no SRT.
#   live_srt_e2e.sh WITH_XVFB STAGE_DIR
set -u
with_xvfb=$1
stage=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../support/e2e_lib.sh
. "$here/../support/e2e_lib.sh"
# shellcheck source-path=SCRIPTDIR source=live_outputs_lib.sh
. "$here/live_outputs_lib.sh"
e2e_begin srt
require ffprobe ffmpeg identify xdotool
if ! ffmpeg -hide_banner -protocols 2>/dev/null | grep -qx ' *srt'; then
  echo "SKIP: this FFmpeg has no SRT protocol"
  exit 77
fi

url=srt://127.0.0.1:19350
dir=$(outputs_dir srt)
cat >"$dir/steps.sh" <<'STEPS'
dir=$1
# Until the receiver has its ten pictures (it ends then), at most 60 s.
for _ in $(seq 600); do [ -e "$dir/got10.png" ] && break; sleep 0.1; done
sleep 0.5
STEPS
# The listener times out after 60 s without a caller.
stream_ten_pictures "$dir" "$url?mode=listener&listen_timeout=60000000" "$url" ""
echo "srt: $(grep -hE '^stream: ' "$dir/out.txt" "$dir/err.txt" | tr '\n' '|')"
[ "$(identify -format '%wx%h' "$dir/got10.png" 2>/dev/null)" = 320x240 ] ||
  fail "the tenth received picture is not 320x240"
grep -q "^stream: streaming to 320x240 $url" "$dir/out.txt" ||
  fail "no line for the stream opened: $(grep -h '^stream: ' "$dir/out.txt")"

finish "live stream over SRT end-to-end: all passed"
