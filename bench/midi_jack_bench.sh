#!/usr/bin/env bash
# MIDI on JACK (jackd's dummy backend, 48 kHz, PERIOD frames a cycle),
# measured by a python3-rtmidi client, each beside its reference:
#   clock out: morux's pulses (MORUX_MIDI_CLOCK_OUT=1, 120 BPM) against a clock
#              the client sends to itself through JACK; tempo and the worst
#              error of a pulse spacing over SECONDS
#   latency:   a controller sent to morux until its echo on morux's output,
#              COUNT times, against the same through a JACK connection from
#              the client to itself; median and 99th percentile
# Needs $DISPLAY (an X server) and the staged program.
#   bench/midi_jack_bench.sh STAGE_DIR [SECONDS [COUNT [PERIOD]]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
stage=$(cd "$1" && pwd)
seconds=${2:-10}
count=${3:-1000}
period=${4:-32}
client=$root/tests/midi/jack_midi_client.py
# shellcheck source-path=SCRIPTDIR source=../tests/support/jack_lib.sh
. "$root/tests/support/jack_lib.sh"
work=$(mktemp -d /tmp/morux-midi-bench-XXXXXX)
pid=
cleanup() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null || true  # ended by the signal, as meant
  fi
  jack_stop || true
  rm -rf "$work"
}
trap cleanup EXIT

jack_client_ready || { echo "midi bench: python3-rtmidi is missing"; exit 1; }
jack_start "$work/jackd.log" "$period" || { echo "midi bench: jackd did not start: $(tail -2 "$work/jackd.log")"; exit 1; }
for entry in "$stage"/*; do ln -s "$entry" "$work/$(basename "$entry")"; done
jack_morux_start "$work" MORUX_MIDI_CLOCK_OUT=1 || { echo "midi bench: morux's ports did not appear"; pid=; exit 1; }
sleep 2  # start-up done, frames running

prefix() { sed "s/^/$1 /"; }
/usr/bin/python3 "$client" clock "$seconds" | prefix morux_clock
/usr/bin/python3 "$client" loop clock "$seconds" | prefix reference_clock
/usr/bin/python3 "$client" latency "$count" | prefix morux_latency
/usr/bin/python3 "$client" loop latency "$count" | prefix reference_latency
echo "jack_period_ms $(awk -v p="$period" 'BEGIN { printf "%.2f", p / 48 }')"
echo "load $(cut -d' ' -f1-3 /proc/loadavg)"
