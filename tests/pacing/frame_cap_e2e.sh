#!/usr/bin/env bash
# Frame pacing of the staged program under Xvfb (a server without swap
# control, so the loop is paced by the cap alone):
#   frame_cap_e2e.sh WITH_XVFB STAGE_DIR SWAP_CLOCK_SO
# - --max-fps 20 holds over a wall-clock window of 60 frames (timed by the
#   swap_clock shim on the real glXSwapBuffers); loose below, since a loaded
#   machine may not reach 20, tight above, since sleeping never speeds it up;
# - the default cap where the driver has no vsync is 120, none with --no-vsync;
# - malformed --max-fps values end the program with status 2 and the message.
set -u
with_xvfb=$1
stage=$2
swap_clock=$3
# shellcheck source-path=SCRIPTDIR source=../support/e2e_lib.sh
. "$(dirname "$0")/../support/e2e_lib.sh"
e2e_begin frame-cap

dir=$(fresh_stage_dir capped)
# The shim is preloaded into morux alone (through env inside the X server's
# wrapper), not into timeout or Xvfb: in a sanitizer build it brings the
# sanitizer runtime, which only morux may load.
(cd "$dir" && timeout 60 "$with_xvfb" 640x480 env SWAP_CLOCK_WARMUP=10 LD_PRELOAD="$swap_clock" ./morux --frames 71 \
  --max-fps 20 >out.txt 2>err.txt)
rc=$?
[ $rc -eq 0 ] || fail "--max-fps 20: exit status $rc: $(tail -3 "$dir/err.txt")"
grep -qx "Vertical sync off (no swap control), frame cap 20 fps" "$dir/out.txt" || fail "--max-fps 20: no pacing line"
line=$(grep '^swap_clock:' "$dir/err.txt")
fps=$(sed -n 's/.* fps=\([0-9.]*\).*/\1/p' <<<"$line")
echo "--max-fps 20: $line"
awk -v f="$fps" 'BEGIN { exit !(f != "" && f <= 21.0 && f >= 10.0) }' ||
  fail "--max-fps 20 gave $fps fps over 60 frames (20 wanted; at most 21, at least 10 on a loaded machine)"

for case in "default|frame cap 120 fps" "--no-vsync|frame cap none" "--max-fps 0|frame cap none"; do
  args=${case%%|*} want=${case#*|}
  [ "$args" = default ] && args=
  dir=$(fresh_stage_dir "run${args// /}")
  # shellcheck disable=SC2086 # the options are words
  (cd "$dir" && timeout 60 "$with_xvfb" 640x480 ./morux --frames 3 $args >out.txt 2>err.txt) ||
    fail "'$args': exit status $?: $(tail -3 "$dir/err.txt")"
  grep -qx "Vertical sync off (no swap control), $want" "$dir/out.txt" ||
    fail "'$args': wanted '$want', got: $(grep '^Vertical' "$dir/out.txt")"
done

for value in abc -5 1001 ""; do
  dir=$(fresh_stage_dir "bad$value")
  (cd "$dir" && timeout 60 "$with_xvfb" 640x480 ./morux --max-fps "$value" >out.txt 2>err.txt)
  rc=$?
  [ $rc -eq 2 ] || fail "--max-fps '$value': exit status $rc, wanted 2"
  grep -qx "morux: --max-fps needs a whole number from 0 (no cap) to 1000" "$dir/err.txt" ||
    fail "--max-fps '$value': no message naming the option: $(cat "$dir/err.txt")"
done
dir=$(fresh_stage_dir missing)
(cd "$dir" && timeout 60 "$with_xvfb" 640x480 ./morux --max-fps >out.txt 2>err.txt)
[ $? -eq 2 ] && grep -q -- "--max-fps needs" "$dir/err.txt" || fail "--max-fps without a value was not refused"

finish "frame cap e2e passed"
