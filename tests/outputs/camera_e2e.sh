#!/usr/bin/env bash
# The staged program as a camera for other programs.
#   camera_e2e.sh fallback WITH_XVFB STAGE_DIR
#     --v4l2 naming no device: one clear line, and the show plays to its end.
#   camera_e2e.sh loopback WITH_XVFB STAGE_DIR
#     with the v4l2loopback module loaded: ffmpeg reads morux's pictures from
#     the device. Exits 77 (skipped) with a line saying why when the module
#     is absent.
set -u
mode=$1 with_xvfb=$2 stage=$3
# shellcheck source-path=SCRIPTDIR source=../support/e2e_lib.sh
. "$(dirname "$0")/../support/e2e_lib.sh"
e2e_begin camera
[ -x "$stage/morux" ] || { echo "FAIL: $stage/morux is not built"; exit 1; }
dir=$(fresh_stage_dir play)

if [ "$mode" = fallback ]; then
  (cd "$dir" && timeout 120 "$with_xvfb" 1024x768 ./morux --v4l2 /dev/video-none-here --frames 30 \
     --snapshot shot.png >out.txt 2>err.txt) || fail "exit status $?: $(tail -3 "$dir/err.txt")"
  [ -s "$dir/shot.png" ] || fail "the show did not play to its last frame"
  lines=$(grep -c 'camera' "$dir/err.txt")
  [ "$lines" = 1 ] || fail "$lines lines about the camera, not one: $(grep camera "$dir/err.txt")"
  grep -qx 'morux: camera output /dev/video-none-here: cannot open: No such file or directory; the show plays without it' \
    "$dir/err.txt" || fail "no clear line: $(grep camera "$dir/err.txt")"
  finish "camera output without a device: all passed"
fi

if [ ! -d /sys/module/v4l2loopback ]; then
  echo "SKIP: the v4l2loopback module is not loaded here (modprobe v4l2loopback), no end-to-end camera read"
  exit 77
fi
device=
for candidate in /sys/devices/virtual/video4linux/video*; do
  [ -e "$candidate" ] && device=/dev/$(basename "$candidate") && break
done
[ -n "$device" ] || { echo "SKIP: v4l2loopback is loaded but offers no device"; exit 77; }

(cd "$dir" && timeout 120 "$with_xvfb" 1024x768 ./morux --v4l2 "$device" --frames 600 >out.txt 2>err.txt) &
pid=$!
for _ in $(seq 150); do
  grep -q "^Camera output $device: YUYV" "$dir/out.txt" 2>/dev/null && break
  sleep 0.2
done
size=$(sed -n "s/^Camera output ${device//\//\\/}: YUYV \([0-9]*x[0-9]*\)$/\1/p" "$dir/out.txt")
[ -n "$size" ] || fail "morux did not open $device: $(tail -2 "$dir/err.txt")"
timeout 30 ffmpeg -nostdin -v error -f v4l2 -i "$device" -frames:v 3 -update 1 "$work/read.png" ||
  fail "ffmpeg could not read $device"
[ "$(png_size "$work/read.png" 2>/dev/null)" = "$size" ] || fail "read a picture of $(png_size "$work/read.png"), not $size"
wait "$pid" || fail "morux exit status $?"
finish "camera output through v4l2loopback: all passed"
