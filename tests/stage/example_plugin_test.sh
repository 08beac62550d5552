#!/usr/bin/env bash
# The example effect builds outside the project's CMake tree against include/
# only, loads from a bank folder of a copy of the stage, and draws.
#   example_plugin_test.sh SOURCE_DIR STAGE WITH_XVFB
set -euo pipefail
source_dir=$1
stage=$2
with_xvfb=$3
. "$(dirname "$0")/test_lib.sh"

cmake -S "$source_dir/examples/plugin" -B "$tmp_root/build" -DMORUX_INCLUDE_DIR="$source_dir/include" >/dev/null
cmake --build "$tmp_root/build" >/dev/null
library="$tmp_root/build/spinquad.so"
check "spinquad.so is built" [ -f "$library" ]
exports=$(nm -D --defined-only "$library" | awk '{print $3}' | LC_ALL=C sort | tr '\n' ' ')
check "it exports exactly the eight functions" \
  [ "$exports" = "draw finish getNumParams getParamName getParamVal init reset sim " ]

copy_stage "$stage" "$tmp_root/stage"
mkdir -p "$tmp_root/stage/effect_bank000/subbank02"
cp "$library" "$tmp_root/stage/effect_bank000/subbank02/"

# Track 0 shows the example (slot 16) on texture slot 1 at full volume, spun a
# quarter turn a second; the same run at volume 0 is the reference.
run() {
  printf '0 b0 52 16\n0 b0 53 1\n0 b0 102 95\n0 b0 7 %d\n' "$1" >"$tmp_root/show.txt"
  (cd "$tmp_root/stage" &&
     MORUX_MIDI_SCRIPT="$tmp_root/show.txt" "$with_xvfb" 1024x768 ./morux --frames 20 --snapshot "$2" 2>&1)
}
log=$(run 127 "$tmp_root/on.png")
run 0 "$tmp_root/off.png" >/dev/null
check "morux loads the example into slot 16" contains "$log" "Loading effect spinquad 16"
check "the example's slot is offered to tracks" lacks "$log" "Loading effect -------- 16"
difference=$(compare -metric AE "$tmp_root/on.png" "$tmp_root/off.png" null: 2>&1 || true)
check "the example draws the track's picture (changed pixels: $difference)" [ "${difference%% *}" -gt 10000 ]
finish
