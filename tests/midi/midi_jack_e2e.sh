#!/usr/bin/env bash
# The staged program on a real JACK server (jackd's dummy backend) played by a
# MIDI client nobody here wrote (python3-rtmidi): controllers and notes reach
# the frame through a controller map and land in the record; morux's clock
# out is measured by the client at 120 BPM (+- 1 here; bench/ holds it to 0.2); a 130 BPM clock with jitter sets
# the tempo within 2 s, Start restarts, Stop and silence hand the tempo back;
# five taps set 150 BPM, which the engine announces and the clock out follows,
# and the first of them sends Start;
# the JACK server goes away and the show plays on. Skips, saying why, when
# jackd or python3-rtmidi is missing or jackd cannot start.
#   midi_jack_e2e.sh WITH_XVFB STAGE_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../support/jack_lib.sh
. "$here/../support/jack_lib.sh"

if [ "${1:-}" = --inside ]; then
  # Under the X server: morux, the client, the server taken away, then Esc.
  dir=$2
  jack_morux_start "$dir" MORUX_MIDI_MAP=rig.map MORUX_MIDI_RECORD=record.txt MORUX_MIDI_CLOCK_OUT=1 || exit 1
  /usr/bin/python3 "$here/jack_midi_client.py" play client.txt >client.log 2>&1 || echo "client failed" >&2
  jack_stop
  sleep 1.5
  kill -0 "$pid" 2>/dev/null || { echo "morux ended with the JACK server" >&2; exit 1; }
  escape_and_wait "$pid"
  exit $?
fi

with_xvfb=$1
stage=$2
jack_e2e_begin midi-jack

dir=$(fresh_stage_dir run)
cat >"$dir/rig.map" <<'MAP'
# fader 1 of channel 1 drives track 2's volume; pads of channel 10 pick track 1's texture
cc 21 ch 1 -> cc 7 ch 3
note 36-43 ch 10 -> texture ch 2
MAP

export jack_pid  # the run inside the X server takes the server away
timeout 120 "$with_xvfb" 1024x768 "$0" --inside "$dir"
rc=$?
[ $rc -eq 0 ] || fail "run ended with status $rc: $(tail -5 "$dir/err.txt")"
record=$dir/record.txt
result() { awk -v k="$1" '$1 == k { print $2 }' "$dir/client.txt" 2>/dev/null; }
cat "$dir/client.log"

# Controllers and notes, unmapped and mapped, in the record in order.
got=$(awk '!/^#/ && ($2 == "b3" && $3 == 7 || $2 == "b2" || $2 == "b1" && $3 == 53 || $2 ~ /^9/) { print $2, $3, $4 }' \
  "$record" | tr '\n' ',')
[ "$got" = "b3 7 127,b2 7 100,b1 53 2,90 60 0," ] || fail "messages in the record: $got"
grep -q "midiport: MIDI map rig.map: 2 rules" "$dir/err.txt" || fail "map not loaded: $(grep midiport "$dir/err.txt")"

# morux's clock out, measured by the client.
bpm=$(result clock_out_bpm)
if [ -z "$bpm" ]; then
  fail "client heard $(result clock_out_pulses) clock pulses from morux"
else
  # 120 +- 0.2 BPM and a spacing error under 1 ms are bench/ row 10's targets;
  # on a loaded machine JACK's dummy cycles and the client run late, so here
  # the tempo is held to 1 BPM and the spacing is only printed.
  awk -v b="$bpm" 'BEGIN { exit !(b > 119.0 && b < 121.0) }' || fail "clock out at $bpm BPM, not 120 +- 1"
  echo "clock out: $bpm BPM, worst pulse $(result clock_out_worst_from_line_ms) ms from the line, worst spacing error $(result clock_out_worst_spacing_error_ms) ms (JACK period 21.3 ms)"
fi

# Clock in: the tempo leads from the clock, reaches 130 +- 0.5 soon after the
# lead (the time is printed), the Start restarts, silence hands back.
awk '!/^#/ && $2 == "bf" && $3 == 24 { exit }  # the taps come after the clock
  !/^#/ && $2 == "bf" && ($3 == 25 || $3 == 26 || $3 == 27 || $3 == 30) { print $1, $3, $4 }' "$record" >"$work/tempo.txt"
awk '
  $2 == 30 && $3 == 1 && !lead { lead = $1 }
  $2 == 26 { msb = $3 }
  $2 == 27 { bpm = (msb * 128 + $3) / 16; last = bpm; if (!locked && bpm > 129.5 && bpm < 130.5) locked = $1 }
  $2 == 25 && lead { restarts++ }
  $2 == 30 && $3 == 0 && lead { back = $1 }
  END {
    if (!lead) { print "the clock never led"; exit 1 }
    if (!locked) { print "the tempo never reached 130 +- 0.5, last " last; exit 1 }
    # The two seconds of a steady clock are checked exactly in
    # clock_follower_test; here the client is a Python program on a machine
    # that may be loaded, and only a late lock fails.
    if (locked - lead > 3.5) { print "130 reached " locked - lead " s after the lead"; exit 1 }
    if (last < 129.5 || last > 130.5) { print "the tempo ended at " last; exit 1 }
    if (restarts != 1) { print restarts + 0 " restarts for one Start"; exit 1 }
    if (!back) { print "the internal tempo never led again"; exit 1 }
    printf "clock in: led at %.3f s, 130 +- 0.5 %.3f s later, last %.4f BPM, internal again at %.3f s\n", lead, locked - lead, last, back
  }' "$work/tempo.txt" || fail "clock in: $(awk '$2 == 27 || $2 == 30 || $2 == 25' "$work/tempo.txt" | tr '\n' ',')"
# Taps: five at 0.4 s (150 BPM); the engine announces the tapped tempo as the
# precise pair right after the fifth, and the clock out follows it. The taps
# are timed at the frames that route them, after JACK's 21 ms cycles and a
# Python client's sleeps on a loaded machine: the tapped tempo is held to
# 150 +- 15, the clock out to 1 BPM of what the engine announced.
announced=$(awk '!/^#/ && $2 == "bf" && $3 == 24 { taps++ }
  taps == 5 && $2 == "bf" && $3 == 26 { msb = $4 }
  taps == 5 && $2 == "bf" && $3 == 27 { printf "%.4f", (msb * 128 + $4) / 16; exit }' "$record")
tapped=$(result tapped_clock_out_bpm)
if [ -z "$announced" ]; then
  fail "no precise tempo pair after the fifth tap in the record"
elif [ -z "$tapped" ]; then
  fail "client heard no clock after the taps"
else
  echo "taps: announced $announced BPM, clock out measured at $tapped BPM"
  awk -v a="$announced" -v t="$tapped" 'BEGIN { exit !(a > 135 && a < 165 && t - a < 1 && a - t < 1) }' ||
    fail "taps: announced $announced BPM (150 +- 15 wanted), clock out at $tapped (within 1 BPM of it wanted)"
fi

# The first of the five taps restarted the beat: one Start on the clock out.
starts=$(result clock_out_starts_from_taps)
[ "$starts" = 1 ] || fail "clock out sent '$starts' Starts for five taps, 1 wanted"

# Clock bytes are taken by the library, not routed.
grep -Eq ' f[8abc] ' "$record" && fail "clock bytes in the record"

# The JACK server went away: one line, and the show went on to the Esc.
[ "$(grep -c 'midiport: the JACK server went away, live MIDI off' "$dir/err.txt")" = 1 ] ||
  fail "JACK gone: $(grep -i jack "$dir/err.txt" | head -3)"

[ $failures -eq 0 ] || { echo "== err.txt"; tail -20 "$dir/err.txt"; }
finish "midi on JACK end-to-end: all passed"
