#!/usr/bin/env bash
# The display pass allocates nothing: the staged program with all 16 tracks
# audible, each on its own effect and texture slot (pictures, movies, the
# feedback slot), the control surface shown, and MIDI controller traffic on
# every channel throughout, runs a warm-up and then 1000 counted display
# passes under alloc_counter.so. No allocation may be charged to the
# project's code (allocations inside Mesa, GLX, freeglut or FFmpeg are
# theirs and only counted).
#   display_pass_allocations_test.sh ALLOC_COUNTER_SO STAGE   (under with_xvfb.sh)
set -euo pipefail
counter=$1
stage=$2
warmup=100
frames=1000

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for entry in morulib effect_bank000 effect_data texture_bank000; do
  ln -s "$stage/$entry" "$work/$entry"
done
cp "$stage/resource.txt" "$work/"
# The staged resources with a small first render region, so that filling
# pixels in the software renderer does not dominate the run: the passes do
# the same work but on fewer pixels.
mkdir "$work/resources"
ln -s "$stage"/resources/* "$work/resources/"
rm "$work/resources/screen1024x768.lay"
printf 'MORU_REND1 410 308 256 192\nMORU_REND2 0 0 1024 768\n' >"$work/resources/screen1024x768.lay"

# Track n: the n-th effect of the staged bank (round and round), except that
# tracks 13 to 15 play ISF shaders of the staged shader bank (subbank03, slot
# 24 on: beat_pulse, echo_trails with its persistent buffer, pixel_steps with
# two passes); texture slot n, full volume; then every 20 ms a parameter
# controller on every channel, so routing, the effects' control decoding and
# the console work in every counted pass.
# shellcheck source=../support/staged_effects.sh
. "$(dirname "$0")/../support/staged_effects.sh"
mapfile -t effect_slots < <(staged_effect_slots "$stage" | cut -d' ' -f2)
[ "${#effect_slots[@]}" -gt 0 ] || { echo "no effects staged in $stage"; exit 1; }
mapfile -t shaders < <(cd "$stage/effect_bank000/subbank03" && ls -1 -- *.fs | LC_ALL=C sort)
[ "${#shaders[@]}" -ge 5 ] || { echo "no ISF shaders staged in $stage/effect_bank000/subbank03"; exit 1; }
script=$work/all_tracks.txt
{
  for channel in $(seq 0 15); do
    effect=${effect_slots[channel % ${#effect_slots[@]}]}
    ((channel < 13)) || effect=$((24 + 2 * (channel - 13)))
    printf '0 b%x 52 %d\n0 b%x 53 %d\n0 b%x 7 127\n' "$channel" "$effect" "$channel" "$channel" "$channel"
  done
  awk 'BEGIN { for (i = 1; i <= 6000; ++i) for (c = 0; c < 16; ++c)
                 printf "%.2f b%x %d %d\n", i * 0.02, c, 102 + (i + c) % 4, (i * 7 + c) % 128 }'
} >"$script"

cd "$work"
log=$work/morux.log
status=0
MORUX_ALLOC_WARMUP=$warmup MORUX_ALLOC_FRAMES=$frames MORUX_MIDI_SCRIPT=$script LD_PRELOAD=$counter \
  "$stage/morux" --frames $((warmup + frames + 1)) >"$log" 2>&1 || status=$?
grep -a '^alloc_counter' "$log" || true
if ((status != 0)); then
  echo "FAIL: morux ended with status $status"
  tail -n 20 "$log"
  exit 1
fi
grep -aq "^alloc_counter: frames $frames of $frames counted: project 0," "$log" || {
  echo "FAIL: allocations charged to the project's code in the display pass (or not all $frames passes counted)"
  exit 1
}
echo "ok: no allocation by the project's code in $frames display passes"
