#!/usr/bin/env bash
# Every generator of the resource folder and demo set writes the same bytes
# on every run, and the staged panel layouts are what skinprobe measures from
# the marker pictures.
#   generators_determinism_test.sh STAGE_DIR FONT_TTF MAKE_FONT MAKE_SCREEN_LAYOUTS MAKE_SKINS MAKE_DEMO_PICTURES
set -u
stage=$1 font_ttf=$2 make_font=$3 make_screen_layouts=$4 make_skins=$5 make_demo_pictures=$6
# shellcheck source-path=SCRIPTDIR source=../support/e2e_lib.sh
. "$(dirname "$0")/../support/e2e_lib.sh"
e2e_begin assets-det

generate() {
  local out=$work/$1
  mkdir -p "$out/res" "$out/markers" "$out/bank"
  "$make_font" "$font_ttf" "$out/res/ascii.rgb" || fail "make_font ($1)"
  "$make_screen_layouts" "$out/res" || fail "make_screen_layouts ($1)"
  "$make_skins" "$out/res/ascii.rgb" "$out/res" "$out/markers" || fail "make_skins ($1)"
  "$make_demo_pictures" "$out/bank" || fail "make_demo_pictures ($1)"
}
generate first
generate second
diff -r "$work/first" "$work/second" >/dev/null || fail "two runs differ: $(diff -rq "$work/first" "$work/second" | head -3)"
[ "$(find "$work/first" -type f | wc -l)" -ge 60 ] || fail "fewer files than expected: $(find "$work/first" -type f | wc -l)"

# The generated files are the staged ones.
for f in "$work"/first/res/*; do
  cmp -s "$f" "$stage/resources/$(basename "$f")" || fail "staged $(basename "$f") differs from a fresh run"
done
(cd "$work/first/bank" && find . -type f) | while read -r f; do
  cmp -s "$work/first/bank/$f" "$stage/texture_bank000/$f" || echo "FAIL: staged picture $f differs"
done | grep FAIL && fail "staged pictures differ"

# skinprobe on the markers gives the staged panel layouts.
for panel in tv cntl sw bpm term; do
  "$stage/skinprobe" "$work/first/markers/${panel}_markers.rgb" "$work/first/markers/$panel.keys" >"$work/$panel.lay" ||
    fail "skinprobe $panel: $(cat "$work/$panel.lay")"
  cmp -s "$work/$panel.lay" "$stage/resources/$panel.lay" || fail "$panel.lay is not skinprobe's measure"
done

finish "generators: deterministic, staged files match"
