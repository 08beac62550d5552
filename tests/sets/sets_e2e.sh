#!/usr/bin/env bash
# Sets on the staged program under Xvfb, on a fixed show time per frame
# (MORUX_FRAME_MS), so two runs draw the same frames:
#  1. a show set up by a script is saved (controller 87); a restart with
#     --set draws the same output picture at the same clock time, and saves
#     the same set;
#  2. a rehearsal with taps and bus switches is recorded (MORUX_MIDI_RECORD)
#     and the record replayed: same record, same tempo, same pictures;
#  3. a set with malformed lines and a track naming an empty slot loads the
#     rest, with a line for each; a missing set starts the default show;
#  4. controller 88 loads the next saved set between frames; Esc autosaves.
#   sets_e2e.sh WITH_XVFB STAGE_DIR restore|faults
# restore runs parts 1 and 2, faults parts 3 and 4 (two tests, so that ctest
# may run them side by side).
set -u
with_xvfb=$1
stage=$2
part=$3
# shellcheck source-path=SCRIPTDIR source=../support/e2e_lib.sh
. "$(dirname "$0")/../support/e2e_lib.sh"
e2e_begin sets

for need in morux resource.txt resources/ascii.rgb morulib/midiport.so morulib/imagefeed.so effect_bank000/subbank00/flicker.so; do
  [ -e "$stage/$need" ] || { echo "FAIL: $stage/$need is not built"; exit 1; }
done
command -v xdotool >/dev/null || { echo "FAIL: xdotool is not installed"; exit 1; }

export MORUX_FRAME_MS=20
frames=30

# morux DIR [ARGS...]: $frames frames, shot.png, out.txt and err.txt in DIR.
run_morux() {
  local dir=$1
  shift
  (cd "$dir" && timeout 120 "$with_xvfb" 1024x768 ./morux --frames "$frames" --snapshot shot.png "$@" >out.txt 2>err.txt)
}

# The output region of DIR/shot.png as raw pixels, for comparing.
output_region() {
  local dir=$1 x y w h
  read -r x y w h < <(awk '$1 == "MORU_REND1" {print $2, $3, $4, $5}' "$dir/resources/screen1024x768.lay")
  convert "$dir/shot.png" -crop "${w}x${h}+${x}+$((768 - y - h))" -depth 8 rgb:-
}

# The messages of a set file, without its comments.
set_messages() { grep -v '^#' "$1"; }

# Track 3 (channel b2): flicker (slot 8) on the red picture (slot 16), full
# volume, parameters; 30 bpm (precise tempo 480 = 3 x 128 + 96) over 3
# beats; bus A hidden, the pages 2 and 1 shown, feedback on, track 3 selected.
show='0 b2 52 8
0 b2 53 16
0 b2 7 127
0 b2 10 20
0 b2 8 40
0 b2 102 90
0 b2 104 12
0 bf 26 3
0 bf 27 96
0 bf 23 3
0 bf 85 0
0 bf 56 2
0 bf 57 1
0 bf 60 127
0 bf 20 2'

restore() {
  # 1. Save, restart with the set, compare.
  a=$(flicker_red_dir saved)
  printf '%s\n0.1 bf 87 0\n' "$show" >"$a/script.txt"
  MORUX_MIDI_SCRIPT=script.txt run_morux "$a" || fail "saving run: exit status $?: $(tail -3 "$a/err.txt")"
  saved=$(ls "$a"/sets/2*.txt 2>/dev/null | head -1)
  if [ -z "$saved" ]; then
    fail "no set saved in $a/sets: $(ls "$a/sets" 2>&1) $(cat "$a/err.txt")"
  else
    grep -q "morux: set saved: sets/" "$a/out.txt" || fail "no line for the saved set"
    for line in "b2 52 8" "b2 53 16" "b2 7 127" "b2 10 20" "b2 8 40" "b2 102 90" "b2 104 12" \
                "bf 26 3" "bf 27 96" "bf 23 3" "bf 85 0" "bf 86 127" "bf 56 2" "bf 57 1" "bf 60 127" "bf 20 2"; do
      grep -qx "0.000 $line" "$saved" || fail "saved set lacks $line"
    done
    tail -1 "$saved" | grep -qx '# end of set' || fail "saved set has no end line"

    b=$(flicker_red_dir restored)
    cp "$saved" "$b/show.txt"
    echo '0.1 bf 87 0' >"$b/script.txt"
    MORUX_MIDI_SCRIPT=script.txt run_morux "$b" --set show.txt || fail "restored run: exit status $?: $(tail -3 "$b/err.txt")"
    grep -q "morux: set show.txt: " "$b/out.txt" || fail "no line for the set given"
    cmp -s <(output_region "$a") <(output_region "$b") || fail "the restored show draws another output picture"
    read -r r g bl < <(output_centre_pixel "$b")
    [ "${r:-0}" -ge 120 ] && [ "${g:-255}" -le 60 ] || fail "restored output centre is $r $g $bl, not the red picture"
    resaved=$(ls "$b"/sets/2*.txt 2>/dev/null | head -1)
    [ -n "$resaved" ] && [ "$(set_messages "$resaved")" = "$(set_messages "$saved")" ] ||
      fail "the restored show saves another set: $(diff <(set_messages "$saved") <(set_messages "${resaved:-/dev/null}") | head -5)"
  fi

  # 2. A rehearsal with five taps 0.6 s apart (100 bpm) and bus switches,
  # recorded, then replayed from its record; 40 ms frames, so the taps fall on
  # frame times.
  r=$(flicker_red_dir rehearsal)
  printf '%s\n' '0 b2 52 8' '0 b2 53 16' '0 b2 7 127' '0 bf 23 3' \
    '0.2 bf 24 127' '0.8 bf 24 127' '0.9 bf 86 0' '1.4 bf 24 127' '1.5 bf 85 0' '2.0 bf 24 127' '2.1 bf 85 127' \
    '2.6 bf 24 127' '2.8 bf 87 0' >"$r/script.txt"
  frames=75
  export MORUX_FRAME_MS=40
  MORUX_MIDI_SCRIPT=script.txt MORUX_MIDI_RECORD=record.txt run_morux "$r" || fail "rehearsal: exit status $?"
  p=$(flicker_red_dir replay)
  cp "$r/record.txt" "$p/script.txt"
  MORUX_MIDI_SCRIPT=script.txt MORUX_MIDI_RECORD=record.txt run_morux "$p" || fail "replay: exit status $?"
  for line in "bf 24 127" "bf 86 0" "bf 85 0" "bf 85 127"; do
    grep -q " $line\$" "$r/record.txt" || fail "the rehearsal's record lacks $line"
  done
  cmp -s <(grep -v '^#' "$r/record.txt") <(grep -v '^#' "$p/record.txt") ||
    fail "the replay's record differs: $(diff <(grep -v '^#' "$r/record.txt") <(grep -v '^#' "$p/record.txt") | head -5)"
  cmp -s "$r/shot.png" "$p/shot.png" || fail "the replay draws another picture"
  rset=$(ls "$r"/sets/2*.txt 2>/dev/null | head -1)
  pset=$(ls "$p"/sets/2*.txt 2>/dev/null | head -1)
  # 100 bpm is 1600 sixteenths: 12 x 128 + 64.
  grep -qx '0.000 bf 26 12' "${rset:-/dev/null}" && grep -qx '0.000 bf 27 64' "${rset:-/dev/null}" ||
    fail "the rehearsal's tempo is not 100 bpm: $(grep -E ' (26|27) ' "${rset:-/dev/null}" | tr '\n' ' ')"
  [ -n "$pset" ] && [ "$(set_messages "$pset")" = "$(set_messages "$rset")" ] || fail "the replay ends in another state"
}

faults() {
  # 3. Bad input: malformed lines and a track naming an empty effect slot
  # (track 5, slot 50) load the rest, one line each; a missing set starts the
  # default show with one line.
  c=$(flicker_red_dir bad)
  {
    printf '%s\n' "$show"
    printf '%s\n' '0 b2 7 banana' '0 b4 52 50' '0 b4 7 127' 'this is not a message'
  } >"$c/bad.txt"
  run_morux "$c" --set bad.txt || fail "bad set: exit status $?"
  grep -qx "morux: set bad.txt:16: malformed line skipped" "$c/err.txt" || fail "line 16 not reported: $(cat "$c/err.txt")"
  grep -qx "morux: set bad.txt:19: malformed line skipped" "$c/err.txt" || fail "line 19 not reported"
  [ "$(grep -c "names a slot no longer filled" "$c/err.txt")" = 1 ] &&
    grep -q "bad.txt: track 5 names a slot no longer filled" "$c/err.txt" || fail "empty slot not reported once: $(cat "$c/err.txt")"
  read -r r g bl < <(output_centre_pixel "$c")
  [ "${r:-0}" -ge 120 ] && [ "${g:-255}" -le 60 ] || fail "the good lines were not applied: centre $r $g $bl"

  d=$(flicker_red_dir missing)
  run_morux "$d" --set no-such-set.txt || fail "missing set: exit status $?"
  [ "$(grep -c "no-such-set.txt" "$d/err.txt")" = 1 ] &&
    grep -q "cannot read set no-such-set.txt (No such file or directory); starting with the default show" "$d/err.txt" ||
    fail "missing set: $(cat "$d/err.txt")"
  read -r r g bl < <(output_centre_pixel "$d")
  [ "${r:-255}" -le 60 ] || fail "missing set: the default show is not black at the centre: $r $g $bl"

  # 4. Controller 88 loads the next saved set between frames: a set of the show
  # saved by hand in a folder of its own.
  e=$(flicker_red_dir stepped)
  mkdir -p "$e/sets"
  printf '%s\n' "$show" >"$e/sets/20200101-000000-000.txt"
  echo '0.1 bf 88 127' >"$e/script.txt"
  MORUX_MIDI_SCRIPT=script.txt run_morux "$e" || fail "stepping run: exit status $?"
  read -r r g bl < <(output_centre_pixel "$e")
  [ "${r:-0}" -ge 120 ] && [ "${g:-255}" -le 60 ] || fail "88 did not load the saved set: centre $r $g $bl"

  # Esc autosaves the show as it is: a restart with it draws the red picture.
  f=$(flicker_red_dir escaped)
  printf '%s\n' "$show" >"$f/script.txt"
  (cd "$f" && MORUX_MIDI_SCRIPT=script.txt timeout 120 "$with_xvfb" 1024x768 bash -c '
    ./morux >out.txt 2>err.txt & pid=$!
    . "$1"
    wait_surface out.txt
    escape_and_wait "$pid"' _ "$(dirname "$0")/../support/e2e_lib.sh") || fail "Esc run: exit status $?"
  if [ -f "$f/sets/autosave.txt" ]; then
    tail -1 "$f/sets/autosave.txt" | grep -qx '# end of set' || fail "autosave has no end line"
    grep -qx '0.000 b2 7 127' "$f/sets/autosave.txt" || fail "autosave lacks the track's volume"
    ls "$f/sets" | grep -q '\.tmp$' && fail "a temporary file is left in sets/"
    MORUX_MIDI_SCRIPT= run_morux "$f" --set sets/autosave.txt || fail "restart with the autosave: exit status $?"
    read -r r g bl < <(output_centre_pixel "$f")
    [ "${r:-0}" -ge 120 ] && [ "${g:-255}" -le 60 ] || fail "the autosave did not bring the show back: $r $g $bl"
  else
    fail "Esc wrote no sets/autosave.txt: $(cat "$f/err.txt")"
  fi
}

case $part in
  restore) restore ;;
  faults) faults ;;
  *) echo "FAIL: part $part is neither restore nor faults"; exit 1 ;;
esac
finish "sets end-to-end ($part): all passed"
