#!/usr/bin/env bash
# The staged program under Xvfb with a fixture resource folder: the terminal
# shows the routed MIDI line of a script at its bottom; without control
# surface files the program still runs; a placed panel whose skin is missing
# ends it with status 1.
#   terminal_e2e_test.sh WITH_XVFB STAGE_DIR MAKE_FIXTURE
set -u
with_xvfb=$1
stage=$2
make_fixture=$3
# shellcheck source-path=SCRIPTDIR source=../support/e2e_lib.sh
. "$(dirname "$0")/../support/e2e_lib.sh"
e2e_begin gui-e2e

# Lit (1) or dark (0) at window pixel (x, y), y counted from the bottom.
lit_at() {
  local png=$1 x=$2 y=$3 height=$4
  convert "$png" -crop "1x1+$x+$((height - 1 - y))" -format '%[fx:r>0.8?1:0]' info:
}

for size in 1024x768 1920x1080; do
  w=${size%x*}; h=${size#*x}
  dir=$(fixture_stage_dir "run$size" "$make_fixture" "$w" "$h") || { fail "fixture run$size"; continue; }
  printf '# channel 2, controller 7, value 100\n0.0 b2 7 100\n' >"$dir/script.txt"
  (cd "$dir" && MORUX_MIDI_SCRIPT=script.txt timeout 60 "$with_xvfb" "$size" ./morux --frames 8 --snapshot shot.png \
    >out.txt 2>err.txt)
  rc=$?
  [ $rc -eq 0 ] || { fail "$size: exit status $rc: $(cat "$dir/err.txt")"; continue; }
  grep -qx "TERMINAL 0 0 320 60" "$dir/out.txt" || fail "$size: placement not echoed"
  # "b2 7 100" in cells of 10 x 20 pixels on the bottom row: blanks are dark.
  cells=""
  for j in 0 1 2 3 4 5 6 7 8; do cells+=$(lit_at "$dir/shot.png" $((j * 10 + 5)) 10 "$h"); done
  [ "$cells" = "110101110" ] || fail "$size: bottom row cells $cells, expected 110101110"
done

# No control surface files but the font: the program runs.
dir=$(fixture_stage_dir nogui "$make_fixture" 1024 768) || fail "fixture nogui"
rm "$dir/res/gui1024x768.lay" "$dir/res/term.lay" "$dir/res/term.rgb"
(cd "$dir" && timeout 60 "$with_xvfb" 1024x768 ./morux --frames 3 >out.txt 2>err.txt)
rc=$?
[ $rc -eq 0 ] || fail "without gui files: exit status $rc: $(cat "$dir/err.txt")"

# The terminal is placed but its skin is missing: the image reader ends the program.
dir=$(fixture_stage_dir noskin "$make_fixture" 1024 768) || fail "fixture noskin"
rm "$dir/res/term.rgb"
(cd "$dir" && timeout 60 "$with_xvfb" 1024x768 ./morux --frames 3 >out.txt 2>err.txt)
rc=$?
[ $rc -eq 1 ] || fail "missing skin: exit status $rc"
grep -q "res/term.rgb" "$dir/err.txt" || fail "missing skin: path not reported"

finish "all gui end-to-end checks passed"
