#!/usr/bin/env bash
# The staged program under Xvfb with a fixture resource folder, played with
# simulated mouse input: track 2's volume slider dragged from left to right
# and on across the next track's sliders, texture button 2 dropped on track
# 5's preview, the crossfader pressed. The MIDI record shows controller 7 on
# channel 2 rising to 127 and nothing else of the sliders, controller 53 on
# channel 5 with slot 1, and controller 8 on all sixteen channels.
#   panels_e2e_test.sh WITH_XVFB STAGE_DIR MAKE_FIXTURE
set -u
# shellcheck source-path=SCRIPTDIR source=../support/e2e_lib.sh
. "$(dirname "$0")/../support/e2e_lib.sh"
if [ "${1:-}" = --inside ]; then
  # Under the X server: run the program, play the gestures, end it with Esc.
  dir=$2
  cd "$dir" || exit 1
  MORUX_MIDI_RECORD=record.txt stdbuf -oL ./morux >out.txt 2>err.txt &
  pid=$!
  wait_surface out.txt
  # The echo of tv.lay gives each element's pixels; X counts y from the top.
  rect() { surface_rect "$1" out.txt; }
  centre_y() { echo $((768 - ($1 + $2 / 2))); }
  read -r vx vy vw vh < <(rect TR_VOL_3)
  y=$(centre_y "$vy" "$vh")
  xdotool mousemove "$vx" "$y" mousedown 1
  for step in 1 2 3 4 5 6 7 8; do
    sleep 0.1
    xdotool mousemove $((vx + vw * step / 8)) "$y"
  done
  # On past the end, across track 4's volume and up onto its side slider:
  # the drag stays track 3's, held at 127.
  read -r ox oy ow oh < <(rect TR_VOL_4)
  read -r sx sy sw sh < <(rect TR_PAN_4)
  for point in "$((ox + ow / 2)) $(centre_y "$oy" "$oh")" "$((sx + sw / 2)) $(centre_y "$sy" "$sh")"; do
    sleep 0.1
    xdotool mousemove $point
  done
  sleep 0.1
  xdotool mouseup 1
  read -r tx ty tw th < <(rect TEX_2)
  read -r px py pw ph < <(rect TR_VIEW_6)
  xdotool mousemove $((tx + tw / 2)) "$(centre_y "$ty" "$th")" mousedown 1
  for step in 1 2 3 4; do
    sleep 0.1
    xdotool mousemove $((tx + tw / 2 + (px + pw / 2 - tx - tw / 2) * step / 4)) \
      $(( $(centre_y "$ty" "$th") + ($(centre_y "$py" "$ph") - $(centre_y "$ty" "$th")) * step / 4 ))
  done
  sleep 0.1
  xdotool mouseup 1
  # The switcher's slider is not in tv.lay's echo: sw.lay places it at (24, 24, 192, 24) of (384, 0, 384, 192).
  xdotool mousemove $((384 + 24 + 192)) "$(centre_y 24 24)" click 1
  # Frames follow at their own pace: wait until the crossfade has gone out, then end.
  for _ in $(seq 100); do
    [ "$(grep -c ' 8 127$' record.txt 2>/dev/null)" -ge 16 ] && break
    sleep 0.2
  done
  escape_and_wait "$pid"
  exit $?
fi

with_xvfb=$1
stage=$2
make_fixture=$3
e2e_begin panels-e2e

dir=$(fixture_stage_dir run "$make_fixture") || { echo "FAIL: fixture"; exit 1; }

timeout 90 "$with_xvfb" 1024x768 "$0" --inside "$dir"
rc=$?
[ $rc -eq 0 ] || fail "run ended with status $rc: $(tail -5 "$dir/err.txt")"

record=$dir/record.txt
[ -s "$record" ] || { fail "no MIDI record"; echo "FAILED"; exit 1; }
volumes=$(awk '$2 == "b2" && $3 == 7 { print $4 }' "$record")
[ -n "$volumes" ] || fail "no controller 7 on channel 2 in the record"
echo "$volumes" | awk 'NR > 1 && $1 < last { bad = 1 } { last = $1 } END { exit bad }' ||
  fail "controller 7 values do not rise: $(echo $volumes)"
[ "$(echo "$volumes" | tail -1)" = 127 ] || fail "controller 7 ends at $(echo "$volumes" | tail -1), not 127"
grep -Eq ' b[0-9a-f] 7 ' <(grep -v ' b2 7 ' "$record") && fail "controller 7 on another channel"
grep -Eq ' b[0-9a-f] 10 ' "$record" && fail "the drag moved a side slider"
[ "$(awk '$3 == 53 { print $2, $4 }' "$record")" = "b5 1" ] || fail "texture drop: $(grep ' 53 ' "$record")"
[ "$(awk '$3 == 8 && $4 == 127 { print $2 }' "$record" | head -16 | tr '\n' ' ')" = \
  "b0 b1 b2 b3 b4 b5 b6 b7 b8 b9 ba bb bc bd be bf " ] || fail "crossfade: $(grep -c ' 8 127$' "$record") messages"

[ $failures -eq 0 ] || cat "$record"
finish "all panel end-to-end checks passed"
