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
work=$(mktemp -d /tmp/morux-gui-e2e-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A working directory with the staged program and libraries and a fixture resource folder.
fresh_dir() {
  local dir="$work/$1" width=$2 height=$3
  mkdir -p "$dir/res"
  ln -s "$stage/morux" "$dir/morux"
  ln -s "$stage/morulib" "$dir/morulib"
  echo res >"$dir/resource.txt"
  "$make_fixture" "$dir/res" "$width" "$height" || fail "fixture $1"
  echo "$dir"
}

# Lit (1) or dark (0) at window pixel (x, y), y counted from the bottom.
lit_at() {
  local png=$1 x=$2 y=$3 height=$4
  convert "$png" -crop "1x1+$x+$((height - 1 - y))" -format '%[fx:r>0.8?1:0]' info:
}

for size in 1024x768 1920x1080; do
  w=${size%x*}; h=${size#*x}
  dir=$(fresh_dir "run$size" "$w" "$h")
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
dir=$(fresh_dir nogui 1024 768)
rm "$dir/res/gui1024x768.lay" "$dir/res/term.lay" "$dir/res/term.rgb"
(cd "$dir" && timeout 60 "$with_xvfb" 1024x768 ./morux --frames 3 >out.txt 2>err.txt)
rc=$?
[ $rc -eq 0 ] || fail "without gui files: exit status $rc: $(cat "$dir/err.txt")"

# The terminal is placed but its skin is missing: the image reader ends the program.
dir=$(fresh_dir noskin 1024 768)
rm "$dir/res/term.rgb"
(cd "$dir" && timeout 60 "$with_xvfb" 1024x768 ./morux --frames 3 >out.txt 2>err.txt)
rc=$?
[ $rc -eq 1 ] || fail "missing skin: exit status $rc"
grep -q "res/term.rgb" "$dir/err.txt" || fail "missing skin: path not reported"

[ $failures -eq 0 ] && echo "all gui end-to-end checks passed"
exit $((failures > 0))
