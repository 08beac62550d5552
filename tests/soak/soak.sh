#!/usr/bin/env bash
# Soak: the staged program under Xvfb for a given time, played by a MIDI
# script that floods all 16 channels while effects, pictures, movies,
# volumes, sides, crossfades, tempo and effect parameters change.
#   tests/soak/soak.sh STAGE_DIR [SECONDS [RATE [OUTDIR]]]
#   defaults: 600 s, 1000 messages a second, a temporary OUTDIR (kept on failure)
# Checks: the program runs to the end and quits on Esc with status 0; no
# message is reported dropped; the record holds every scripted message in
# order. Reports resident memory (VmRSS, sampled every 5 s) after the first
# minute (or a sixth of a short run) and at the end.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
stage=$(cd "${1:?usage: soak.sh STAGE_DIR [SECONDS [RATE [OUTDIR]]]}" && pwd)
seconds=${2:-600}
rate=${3:-1000}
if [ -n "${4:-}" ]; then mkdir -p "$4"; work=$(cd "$4" && pwd); else work=$(mktemp -d /tmp/morux-soak-XXXXXX); fi
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for need in morux resource.txt morulib/midiport.so; do
  [ -e "$stage/$need" ] || { echo "FAIL: $stage/$need is not built"; exit 1; }
done
for entry in "$stage"/*; do ln -sfn "$entry" "$work/$(basename "$entry")"; done
rm -f "$work/record.txt"
# The script stops 5 s before the end so that every message is played.
"$here/make_soak_script.py" $((seconds - 5)) "$rate" 1 >"$work/script.txt"

# Inside Xvfb: start, sample VmRSS, quit with Esc at the end.
drive() {
  cd "$work"
  MORUX_MIDI_SCRIPT=script.txt MORUX_MIDI_RECORD=record.txt ./morux >out.txt 2>err.txt &
  local pid=$! start=$SECONDS
  : >rss.txt
  while [ $((SECONDS - start)) -lt "$seconds" ] && kill -0 $pid 2>/dev/null; do
    echo "$((SECONDS - start)) $(awk '/^VmRSS/ {print $2}' /proc/$pid/status 2>/dev/null)" >>rss.txt
    sleep 5
  done
  # A frame takes at most 1024 messages: on a slow machine the script runs
  # late. Give the program up to two minutes to play the rest.
  local scripted played waited_play=0
  scripted=$(grep -vc '^#' script.txt)
  while kill -0 $pid 2>/dev/null && [ $waited_play -lt 120 ]; do
    played=$(grep -vc '^#' record.txt 2>/dev/null)
    [ "${played:-0}" -ge "$scripted" ] && break
    sleep 2; waited_play=$((waited_play + 2))
  done
  echo "$((SECONDS - start)) $(awk '/^VmRSS/ {print $2}' /proc/$pid/status 2>/dev/null)" >>rss.txt
  xdotool search --name "Moru" windowfocus --sync key Escape >/dev/null 2>&1
  local waited=0
  while kill -0 $pid 2>/dev/null && [ $waited -lt 30 ]; do sleep 1; waited=$((waited + 1)); done
  kill -0 $pid 2>/dev/null && { echo "morux did not quit on Esc" >>err.txt; kill -KILL $pid; }
  wait $pid
}
export -f drive
export work seconds
timeout $((seconds + 240)) "$root/tests/support/with_xvfb.sh" 1024x768 bash -c drive
rc=$?
[ $rc -eq 0 ] || fail "exit status $rc: $(tail -3 "$work/err.txt")"
grep -q "dropped" "$work/err.txt" && fail "messages dropped: $(grep dropped "$work/err.txt" | head -3)"

# Every scripted message in the record, in order (the record may hold more:
# what the control surface sends).
scripted=$(grep -vc '^#' "$work/script.txt")
matched=$(awk 'BEGIN { i = 0 } NR == FNR { if (!/^#/) want[n++] = $2 " " $3 " " $4; next }
               !/^#/ && i < n && want[i] == $2 " " $3 " " $4 { i++ }
               END { print i }' "$work/script.txt" "$work/record.txt" 2>/dev/null)
[ "${matched:-0}" -eq "$scripted" ] || fail "record holds ${matched:-0} of $scripted scripted messages in order"

# Memory: first sample at or after a minute (a sixth of a short run), last sample.
settle=$((seconds < 360 ? seconds / 6 : 60))
read -r early_t early_kb < <(awk -v s=$settle '$1 >= s && $2 != "" {print; exit}' "$work/rss.txt")
read -r last_t last_kb < <(awk '$2 != "" {t = $1; k = $2} END {print t, k}' "$work/rss.txt")
samples=$(grep -c . "$work/rss.txt")
busy=$(awk '!/^#/ {print $1}' "$work/record.txt" 2>/dev/null | uniq | wc -l)
echo "soak: $seconds s at $rate messages/s, $scripted scripted messages, ${matched:-0} recorded in order over $busy frames"
echo "soak: VmRSS ${early_kb:-?} kB at ${early_t:-?} s, ${last_kb:-?} kB at ${last_t:-?} s ($samples samples in $work/rss.txt)"
if [ -n "${early_kb:-}" ] && [ -n "${last_kb:-}" ]; then
  growth=$((last_kb - early_kb))
  echo "soak: growth after the settling time $growth kB"
  # Flat: the queues and the record buffer are bounded; allow 16 MB of
  # allocator noise. A short run only reports the figure.
  [ "$seconds" -lt 300 ] || [ $growth -le 16384 ] || fail "resident memory grew by $growth kB"
else
  fail "no memory samples"
fi

if [ $failures -eq 0 ]; then
  echo "soak: passed"
  [ -n "${4:-}" ] || rm -rf "$work"
else
  echo "soak: output kept in $work"
fi
exit $((failures > 0))
