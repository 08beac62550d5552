#!/usr/bin/env bash
# The display pass allocates nothing: the staged program with all 16 tracks
# audible, on every native effect and three frei0r effects (a filter on a
# picture, a generator, a filter on the feedback slot), over pictures, movies
# and the feedback slot, the control surface shown, and MIDI controller traffic on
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

# Track n: the n-th native effect of the staged bank (round and round) on
# texture slot n for tracks 0 to 12; tracks 13 to 15 play frei0r effects of
# the staged frei0r bank (pixeliz0r on a picture, plasma, a generator, and
# vertigo on the feedback slot 0, read back from the GPU). All at full
# volume; then every 20 ms a parameter controller on every channel, so
# routing, the effects' control decoding and the console work in every
# counted pass.
# shellcheck source=../support/staged_effects.sh
. "$(dirname "$0")/../support/staged_effects.sh"
mapfile -t effect_slots < <(staged_effect_slots "$stage" so | cut -d' ' -f2)
[ "${#effect_slots[@]}" -gt 0 ] || { echo "no effects staged in $stage"; exit 1; }
for name in pixeliz0r plasma vertigo; do
  [ -n "$(staged_effect_slot "$stage" "$name")" ] || { echo "frei0r effect $name not staged in $stage"; exit 1; }
done
effect_of_track=() texture_of_track=()
for channel in $(seq 0 12); do
  effect_of_track+=("${effect_slots[channel % ${#effect_slots[@]}]}") texture_of_track+=("$channel")
done
effect_of_track+=("$(staged_effect_slot "$stage" pixeliz0r)" "$(staged_effect_slot "$stage" plasma)"
  "$(staged_effect_slot "$stage" vertigo)")
texture_of_track+=(13 14 0)
script=$work/all_tracks.txt
{
  for channel in $(seq 0 15); do
    printf '0 b%x 52 %d\n0 b%x 53 %d\n0 b%x 7 127\n' "$channel" "${effect_of_track[$channel]}" \
      "$channel" "${texture_of_track[$channel]}" "$channel"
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
for name in pixeliz0r plasma vertigo; do
  grep -aq "Loading effect $name " "$log" || { echo "FAIL: the frei0r effect $name was not loaded"; exit 1; }
done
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
