#!/usr/bin/env bash
# MIDI learn under Xvfb on a real JACK server: a right click (xdotool) arms
# track 2's volume slider, a python3-rtmidi client sends controller 21 on
# channel 1, and from then on that controller drives track 2's volume. The
# binding is appended to morux-learned.map in the working folder; the record
# holds the arming, the end of it and the translated message. A right click
# on a slider and a second one cancel: the client's next message then passes
# unchanged. Skips, saying why, when jackd or python3-rtmidi is missing.
#   midi_learn_e2e.sh WITH_XVFB STAGE_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../support/jack_lib.sh
. "$here/../support/jack_lib.sh"

if [ "${1:-}" = --inside ]; then
  jack_morux_start "$2" MORUX_MIDI_RECORD=record.txt || exit 1
  wait_surface out.txt
  click_on() { # right click in the middle of an element of tv.lay (X counts y from the top)
    local x y w h
    read -r x y w h < <(surface_rect "$1" out.txt)
    xdotool mousemove $((x + w / 2)) $((768 - (y + h / 2))) click 3
  }
  wait_record() { # until the record holds a line matching $1
    for _ in $(seq 100); do grep -Eq "$1" record.txt 2>/dev/null && return 0; sleep 0.1; done
    return 1
  }
  client() { /usr/bin/python3 "$here/jack_midi_client.py" send "$@" >>client.log 2>&1; }
  # Arm track 2's volume, then the client moves its fader.
  click_on TR_VOL_3
  wait_record ' bf 15 7$' || echo "no arming in the record" >&2
  client b01564
  wait_record ' bf 14 127$' || echo "no end of learning in the record" >&2
  client b01528
  # Arm track 5's side slider and cancel with a second right click.
  click_on TR_PAN_6
  click_on TR_PAN_6
  wait_record ' bf 14 127$.*' && sleep 0.5
  client b01616
  sleep 1
  escape_and_wait "$pid"
  exit $?
fi

with_xvfb=$1
stage=$2
jack_e2e_begin midi-learn
dir=$(fresh_stage_dir run)

timeout 120 "$with_xvfb" 1024x768 "$0" --inside "$dir"
rc=$?
[ $rc -eq 0 ] || fail "run ended with status $rc: $(tail -5 "$dir/err.txt")"

[ "$(cat "$dir/morux-learned.map" 2>/dev/null)" = "cc 21 ch 1 -> cc 7 ch 3" ] ||
  fail "learned map: $(cat "$dir/morux-learned.map" 2>/dev/null)"
grep -q "midiport: MIDI learn: bound cc 21 ch 1 -> cc 7 ch 3 (appended to morux-learned.map)" "$dir/err.txt" ||
  fail "no learn line: $(grep midiport "$dir/err.txt" | tail -3)"
grep -q "midiport: MIDI learn cancelled" "$dir/err.txt" || fail "no cancel line"
# In the record, in order: the arming, the end of it with the first
# translated value, the second value, the side arming and its cancel, and the
# client's controller 22 passing unchanged.
got=$(awk '!/^#/ && ($2 == "bf" && ($3 == 14 || $3 == 15) || $2 == "b2" && $3 == 7 || $2 == "b0" && ($3 == 21 || $3 == 22)) { print $2, $3, $4 }' \
  "$dir/record.txt" | tr '\n' ',')
[ "$got" = "bf 14 2,bf 15 7,bf 14 127,b2 7 100,b2 7 40,bf 14 5,bf 15 10,bf 14 127,b0 22 22," ] ||
  fail "record: $got"

[ $failures -eq 0 ] || { echo "== err.txt"; tail -20 "$dir/err.txt"; }
finish "MIDI learn end-to-end: all passed"
