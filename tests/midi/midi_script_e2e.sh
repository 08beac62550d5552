#!/usr/bin/env bash
# The staged program played by a MIDI script under Xvfb: the script picks an
# effect (CC 52), a texture (CC 53) and raises the volume (CC 7) of track 3;
# the snapshot shows the picture, and the record holds every scripted message
# in order. A second run without the volume message shows nothing.
#   midi_script_e2e.sh WITH_XVFB STAGE_DIR
set -u
with_xvfb=$1
stage=$2
# shellcheck source-path=SCRIPTDIR source=../support/e2e_lib.sh
. "$(dirname "$0")/../support/e2e_lib.sh"
e2e_begin midi

for need in morux resource.txt resources/ascii.rgb morulib/midiport.so morulib/imagefeed.so effect_bank000/subbank00/flicker.so; do
  [ -e "$stage/$need" ] || { echo "FAIL: $stage/$need is not built"; exit 1; }
done

# Tempo 4 bpm over 3 beats: flicker's quad grows from the centre for 45 s, so
# it covers the centre whatever the speed of this machine.
script_lines='# track 3: flicker, the red picture, slow tempo, full volume
0 b3 52 8
0 b3 53 16
0 b3 22 1
0 b3 23 3
0.05 b3 7 127'


run_morux() {
  local dir=$1
  (cd "$dir" && MORUX_MIDI_SCRIPT=script.txt MORUX_MIDI_RECORD=record.txt \
     timeout 120 "$with_xvfb" 1024x768 ./morux --frames 40 --snapshot shot.png >out.txt 2>err.txt)
}

# 1. With the volume raised.
dir=$(flicker_red_dir played)
printf '%s\n' "$script_lines" >"$dir/script.txt"
run_morux "$dir" || fail "exit status $?: $(tail -3 "$dir/err.txt")"
grep -qx "InitializeMidiIn successfully loaded" "$dir/out.txt" || fail "no binding line"
grep -qx "MIDI devices initialization 0" "$dir/out.txt" || fail "MIDI library not bound"
grep -qxE "MIDI in devices successfully opened [01]" "$dir/out.txt" || fail "no MIDI in line"
grep -qxE "MIDI out devices successfully opened [01]" "$dir/out.txt" || fail "no MIDI out line"
read -r r g b < <(output_centre_pixel "$dir")
[ "${r:-0}" -ge 200 ] && [ "${g:-255}" -le 60 ] && [ "${b:-255}" -le 60 ] ||
  fail "centre of the output is $r $g $b, not the red picture"

# The record: every scripted message, in order, times never going back.
expected=$(printf '%s\n' "$script_lines" | awk '!/^#/ {print $2, $3, $4}')
recorded=$(awk '!/^#/ {print $2, $3, $4}' "$dir/record.txt" | grep -xF -f <(printf '%s\n' "$expected"))
[ "$recorded" = "$expected" ] || fail "record holds, of the scripted messages: $(echo $recorded)"
awk '!/^#/ { if ($1 + 0 < last) bad = 1; last = $1 + 0 } END { exit bad }' "$dir/record.txt" ||
  fail "record times go back"

# 2. The same without the volume message: the track stays silent.
dir=$(flicker_red_dir silent)
printf '%s\n' "$script_lines" | grep -v ' 7 127$' >"$dir/script.txt"
run_morux "$dir" || fail "silent run: exit status $?"
read -r r g b < <(output_centre_pixel "$dir")
[ "${r:-255}" -le 60 ] || fail "silent track drawn: centre is $r $g $b"

finish "midi script end-to-end: all passed"
