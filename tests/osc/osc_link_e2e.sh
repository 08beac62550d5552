#!/usr/bin/env bash
# OSC and Link end to end against the staged morux, with clients nobody here
# wrote: liblo's oscsend drives every address family once (checked in the
# record and the snapshot), oscdump receives the feedback, bad input is
# reported and the show goes on, a port in use leaves the show playing without
# OSC; a small Link peer (tests/link/link_peer.cpp) checks that morux follows
# the session's tempo within 1 s, proposes its own, stays out with Link off
# and joins and leaves on /morux/link. Ports 19100-19129 on 127.0.0.1.
#   osc_link_e2e.sh WITH_XVFB STAGE_DIR LINK_PEER
set -u
with_xvfb=$1
stage=$2
link_peer=$3
here=$(cd "$(dirname "$0")" && pwd)

# Inside Xvfb: morux runs in the background while the steps run, then Esc
# ends it with a snapshot.   --inside DIR STEP_SCRIPT
if [ "$1" = "--inside" ]; then
  dir=$2
  (cd "$dir" && exec ./morux --frames 1000000 --snapshot shot.png >out.txt 2>err.txt) &
  morux=$!
  for _ in $(seq 600); do grep -q "^osc: \(listening\|feedback\)" "$dir/out.txt" 2>/dev/null && break; sleep 0.1; done
  for _ in $(seq 300); do xdotool search --name "Moru" >/dev/null 2>&1 && break; sleep 0.1; done
  bash "$3" "$dir"
  status=$?
  xdotool search --name "Moru" windowfocus --sync key Escape >/dev/null 2>&1
  for _ in $(seq 300); do kill -0 "$morux" 2>/dev/null || break; sleep 0.1; done
  kill "$morux" 2>/dev/null
  wait "$morux"
  exit $status
fi

# shellcheck source-path=SCRIPTDIR source=../support/e2e_lib.sh
. "$here/../support/e2e_lib.sh"
e2e_begin osc
for tool in oscsend oscdump xdotool; do
  command -v $tool >/dev/null || { echo "FAIL: $tool is not installed (scripts/install-deps.sh)"; exit 1; }
done
for need in morux morulib/midiport.so effect_bank000/subbank00/flicker.so; do
  [ -e "$stage/$need" ] || { echo "FAIL: $stage/$need is not built"; exit 1; }
done

# Runs morux in DIR under Xvfb with the environment given, the steps of STEP_SCRIPT meanwhile.
run_with_steps() {
  local dir=$1 steps=$2
  shift 2
  env "$@" timeout 300 "$with_xvfb" 1024x768 "$here/osc_link_e2e.sh" --inside "$dir" "$steps"
}


# ---- 1. Every address family, the record, the snapshot, the feedback ----
# address | oscsend types and values | the record's lines for it
cases='/morux/track/3/effect|i 8|b2 52 8
/morux/track/3/texture|i 16|b2 53 16
/morux/tempo/bpm|f 4.0|bf 26 0,bf 27 64
/morux/tempo/beats|i 3|bf 23 3
/morux/tempo/nudge|f 0.0|bf 54 63
/morux/tempo/restart||bf 25 127
/morux/tempo/tap||bf 24 127
/morux/track/3/side|f 0.0|b2 10 0
/morux/track/3/param/1|f 1.0|b2 102 127
/morux/crossfader|f 0.0|b0 8 0,b7 8 0,bf 8 0
/morux/select|i 3|bf 20 2
/morux/track/3/crossfade|f 0.0|b2 8 0
/morux/track/3/volume|f 1.0|b2 7 127'
dir=$(flicker_red_dir families)
printf '%s\n' "$cases" >"$dir/cases.txt"
cat >"$dir/steps.sh" <<'STEPS'
dir=$1
oscsend 127.0.0.1 19100 /morux/no/such/address f 1.0
while IFS='|' read -r address args _; do
  # shellcheck disable=SC2086 # types and values are separate words
  oscsend 127.0.0.1 19100 "$address" $args
done <"$dir/cases.txt"
# The record is written on a thread: wait for the last case, then a second for the picture.
for _ in $(seq 100); do grep -q " b2 7 127$" "$dir/record.txt" 2>/dev/null && break; sleep 0.1; done
sleep 1
STEPS
oscdump -L 19101 >"$dir/dump.txt" 2>&1 &
dump=$!
run_with_steps "$dir" "$dir/steps.sh" MORUX_OSC_PORT=19100 MORUX_OSC_REPLY=127.0.0.1:19101 MORUX_MIDI_RECORD=record.txt ||
  fail "morux with OSC: exit status $?: $(tail -3 "$dir/err.txt")"
kill "$dump" 2>/dev/null
wait "$dump" 2>/dev/null
grep -qx "osc: listening on UDP and TCP port 19100" "$dir/out.txt" || fail "no listening line: $(head -c 300 "$dir/err.txt")"
while IFS='|' read -r address _ lines; do
  IFS=, read -ra expected <<<"$lines"
  for line in "${expected[@]}"; do
    grep -q " $line\$" "$dir/record.txt" || fail "$address: no '$line' in the record"
  done
done <<<"$cases"
grep -q "osc: 1 messages to unknown addresses, latest from 127.0.0.1:[0-9]* (/morux/no/such/address ,f)" "$dir/err.txt" ||
  fail "the unknown address was not reported: $(grep osc: "$dir/err.txt")"
read -r r g b < <(output_centre_pixel "$dir")
[ "${r:-0}" -ge 200 ] && [ "${g:-255}" -le 60 ] && [ "${b:-255}" -le 60 ] ||
  fail "centre of the output is $r $g $b, not the red picture OSC asked for"
for line in "/morux/track/3/volume f 1.000000" "/morux/track/3/effect i 8" "/morux/select i 3" \
            "/morux/tempo/bpm f 4.000000" "/morux/tempo/beats f 3.000000" "/morux/crossfader f 0.000000" \
            "/morux/track/3/param/1 f 1.000000"; do
  grep -q " $line\$" "$dir/dump.txt" || fail "no feedback '$line'"
done
# At most once a frame per address: the volume went up once.
[ "$(grep -c ' /morux/track/3/volume ' "$dir/dump.txt")" -eq 1 ] || fail "volume fed back more than once"

# ---- 2. The port in use: one line, the show plays without OSC ----
dir=$(flicker_red_dir busy)
oscdump 19102 >/dev/null 2>&1 &
holder=$!
sleep 0.3
(cd "$dir" && MORUX_OSC_PORT=19102 timeout 120 "$with_xvfb" 1024x768 ./morux --frames 20 >out.txt 2>err.txt) ||
  fail "with the port in use: exit status $?"
kill "$holder" 2>/dev/null
wait "$holder" 2>/dev/null
[ "$(grep -c '^osc: cannot listen on UDP port 19102' "$dir/err.txt")" -eq 1 ] ||
  fail "port in use: expected one line, stderr: $(cat "$dir/err.txt")"

# ---- 3. Link on: follow the session, propose a tempo ----
dir=$(flicker_red_dir link)
cat >"$dir/steps.sh" <<STEPS
"$link_peer" follow 19111 >"\$1/follow.txt" 2>&1 || exit 1
"$link_peer" propose 19110 >"\$1/propose.txt" 2>&1 || exit 2
STEPS
run_with_steps "$dir" "$dir/steps.sh" MORUX_LINK=1 MORUX_OSC_PORT=19110 MORUX_OSC_REPLY=127.0.0.1:19111 ||
  fail "Link on: $(cat "$dir/follow.txt" "$dir/propose.txt" 2>/dev/null)"
echo "link follow: $(cat "$dir/follow.txt" 2>/dev/null)"
echo "link propose: $(cat "$dir/propose.txt" 2>/dev/null)"
grep -qx "link: on" "$dir/out.txt" || fail "Link did not come on"

# ---- 4. Link off: the tempo is left alone; /morux/link turns it on and off ----
dir=$(flicker_red_dir nolink)
cat >"$dir/steps.sh" <<STEPS
"$link_peer" alone 19121 19120 >"\$1/alone.txt" 2>&1 || exit 1
"$link_peer" toggle 19120 >"\$1/toggle.txt" 2>&1 || exit 2
STEPS
run_with_steps "$dir" "$dir/steps.sh" MORUX_OSC_PORT=19120 MORUX_OSC_REPLY=127.0.0.1:19121 ||
  fail "Link off: $(cat "$dir/alone.txt" "$dir/toggle.txt" 2>/dev/null)"
echo "link alone: $(cat "$dir/alone.txt" 2>/dev/null)"
echo "link toggle: $(cat "$dir/toggle.txt" 2>/dev/null)"

finish "osc and link end-to-end: all passed"
