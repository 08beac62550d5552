#!/usr/bin/env bash
# The staged program with ISF shaders in its banks: the bundled shader bank
# loads into slots 24 to 32; a published filter dropped into subbank02 plays
# on a track and changes the picture; a file that does not compile is refused
# at the scan with its own line number and its slot goes to the next file.
#   isf_engine_e2e.sh SOURCE_DIR STAGE WITH_XVFB
set -euo pipefail
source_dir=$1
stage=$2
with_xvfb=$3
. "$source_dir/tests/stage/test_lib.sh"

work=$tmp_root/stage
copy_stage "$stage" "$work"
bank=$work/effect_bank000/subbank02
mkdir -p "$bank"
printf '/*{"ISFVSN": "2"}*/\nvoid main() {\n  gl_FragColor = vec4(1.0) * missing;\n}\n' >"$bank/a_broken.fs"
cp "$source_dir/tests/isf/files/color_invert.fs" "$bank/b_invert.fs"

# Track 0 on slot 16 (b_invert: the broken file gave its slot away), texture
# slot 1, at full volume; the same at volume 0 is the reference.
run() {
  printf '0 b0 52 16\n0 b0 53 1\n0 b0 7 %d\n' "$1" >"$tmp_root/show.txt"
  (cd "$work" && MORUX_MIDI_SCRIPT="$tmp_root/show.txt" "$with_xvfb" 1024x768 ./morux --frames 12 --snapshot "$2" 2>&1)
}
log=$(run 127 "$tmp_root/on.png")
run 0 "$tmp_root/off.png" >/dev/null
check "the bundled shaders load from slot 24" contains "$log" "Loading effect beat_pulse 24"
check "the ninth bundled shader starts subbank04" contains "$log" "Loading effect wipe_on_beat 32"
check "the broken file is refused, naming its line" contains "$log" "a_broken.fs:3:"
check "its slot goes to the next file" contains "$log" "Loading effect b_invert 16"
difference=$(compare -metric AE "$tmp_root/on.png" "$tmp_root/off.png" null: 2>&1 || true)
check "the shader draws on the track (changed pixels: $difference)" [ "${difference%% *}" -gt 10000 ]
finish
