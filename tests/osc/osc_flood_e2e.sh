#!/usr/bin/env bash
# A flood of OSC messages against the staged morux under Xvfb: RATE messages
# a second for SECONDS, then the last value of each of 256 controls. The show
# keeps playing (frames keep coming, Esc ends it with a snapshot), resident
# memory stays flat (growth after the first tenth of the run under LIMIT_KB),
# and the record's last value of every control is the last one sent.
#   osc_flood_e2e.sh WITH_XVFB STAGE_DIR OSC_FLOOD PORT RATE SECONDS LIMIT_KB
# (LIMIT_KB 0: memory not checked, for sanitizer builds)
# CI runs 3 s at 10,000 a second (port 19130); bench/osc_flood.sh the full 60 s.
set -u
here=$(cd "$(dirname "$0")" && pwd)

if [ "$1" = "--inside" ]; then
  dir=$2 flood=$3 port=$4 rate=$5 seconds=$6
  (cd "$dir" && exec ./morux --frames 100000000 --snapshot shot.png >out.txt 2>err.txt) &
  morux=$!
  for _ in $(seq 600); do grep -q "^osc: listening" "$dir/out.txt" 2>/dev/null && break; sleep 0.1; done
  for _ in $(seq 300); do xdotool search --name "Moru" >/dev/null 2>&1 && break; sleep 0.1; done
  sleep 3  # the show settles first (pictures and movies read ahead at start)
  "$flood" "$port" "$rate" "$seconds" >"$dir/flood.txt" &
  sender=$!
  # Resident memory every tenth of the run.
  step=$(awk -v s="$seconds" 'BEGIN { printf "%.2f", s / 10 }')
  while kill -0 "$sender" 2>/dev/null; do
    awk '/VmRSS/ {print $2}' "/proc/$morux/status" >>"$dir/rss.txt"
    sleep "$step"
  done
  wait "$sender"
  sleep 1
  awk '/VmRSS/ {print $2}' "/proc/$morux/status" >>"$dir/rss.txt"
  xdotool search --name "Moru" windowfocus --sync key Escape >/dev/null 2>&1
  for _ in $(seq 300); do kill -0 "$morux" 2>/dev/null || break; sleep 0.1; done
  kill "$morux" 2>/dev/null
  wait "$morux"
  exit $?
fi

with_xvfb=$1 stage=$2 flood=$3 port=$4 rate=$5 seconds=$6 limit_kb=$7
# shellcheck source-path=SCRIPTDIR source=../support/e2e_lib.sh
. "$here/../support/e2e_lib.sh"
e2e_begin osc-flood
for tool in xdotool; do
  command -v $tool >/dev/null || { echo "FAIL: $tool is not installed (scripts/install-deps.sh)"; exit 1; }
done
dir=$(fresh_stage_dir run)
MORUX_OSC_PORT=$port MORUX_MIDI_RECORD=record.txt \
  timeout $((seconds * 3 + 120)) "$with_xvfb" 1024x768 "$here/osc_flood_e2e.sh" --inside "$dir" "$flood" "$port" "$rate" "$seconds" ||
  fail "morux under the flood: exit status $?: $(tail -3 "$dir/err.txt")"
[ -s "$dir/shot.png" ] || fail "no snapshot: the show did not play on to Esc"
cat "$dir/flood.txt"
grep "^osc:" "$dir/err.txt" | head -5

# Memory: growth from the first tenth of the run to the end.
read -r first last < <(awk 'NR == 2 {f = $1} {l = $1} END {print f + 0, l + 0}' "$dir/rss.txt")
echo "resident memory: $first kB after a tenth of the run, $last kB at the end (all: $(tr '\n' ' ' <"$dir/rss.txt"))"
if [ "$limit_kb" -eq 0 ]; then
  echo "memory growth not checked: a sanitizer build holds freed memory in quarantine"
else
  [ "$first" -gt 0 ] && [ $((last - first)) -lt "$limit_kb" ] || fail "memory grew by $((last - first)) kB"
fi

# The newest value of every control: the record's last value of each
# parameter controller (status b0 + track, controller 102 + param).
bad=$(awk '!/^#/ && $2 ~ /^b[0-9a-f]$/ && $3 >= 102 && $3 <= 117 { last[$2 " " $3] = $4 }
  END {
    for (t = 0; t < 16; ++t) for (p = 0; p < 16; ++p) {
      key = sprintf("b%x %d", t, 102 + p)
      if (!(key in last) || last[key] != (t * 16 + p) % 128) { print key " " last[key]; n++ }
    }
    exit n > 0
  }' "$dir/record.txt") || fail "last values not applied: $(echo "$bad" | head -3)"
grep "midiport:" "$dir/err.txt" | head -3

finish "osc flood: $rate messages a second for $seconds s, show played on, newest values applied"
