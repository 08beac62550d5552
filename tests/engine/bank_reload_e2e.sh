#!/usr/bin/env bash
# Reload while playing, against the staged morux: a show plays pictures (runs
# 1 and 2: SGI stills in imgs/) or movies (runs 3 and 4: movs/, written with
# ffmpeg) of its own bank with a burst of scripted MIDI; meanwhile the test
# changes one file, removes another and adds a new one, and asks for a reload
# over OSC (liblo's oscsend). Checked: the three changes are reported, the
# track showing the changed (runs 1, 3) or the new (runs 2, 4) slot shows its
# new picture on the snapshot (the new file takes the slot the removed one
# left), the record holds every scripted message up to the end without a
# gap, and the frame-time log (bench's swap_clock.so) has no frame over twice
# the run's median beyond a small allowance for the shared machine (below).
# Ports 19220-19221 and 19340-19341 on 127.0.0.1.
#   bank_reload_e2e.sh WITH_XVFB STAGE_DIR SWAP_CLOCK_SO
set -u

# FILE COLOUR: a 512x512 SGI still (.rgb) or a 2 s 256x256 MPEG-4 movie (.mov).
make_media() {
  case $1 in
    *.rgb) convert -size 512x512 "xc:$2" -depth 8 "sgi:$1" ;;
    *.mov) ffmpeg -v error -y -f lavfi -i "color=c=$2:s=256x256:r=25:d=2" -c:v mpeg4 -q:v 2 -pix_fmt yuv420p "$1" ;;
  esac
}

# Inside Xvfb: morux plays while the steps run, then Esc ends it with a
# snapshot.   --inside DIR PORT SWAP_CLOCK_SO SLOT_SHOWN FOLDER EXTENSION
if [ "$1" = "--inside" ]; then
  dir=$2 port=$3 shim=$4 shown=$5 folder=$6 ext=$7
  (cd "$dir" && MORUX_OSC_PORT=$port MORUX_MIDI_SCRIPT=script.txt MORUX_MIDI_RECORD=record.txt \
     SWAP_CLOCK_FRAMES=frames.txt LD_PRELOAD=$shim exec ./morux --frames 1000000 --snapshot shot.png \
     >out.txt 2>err.txt) &
  morux=$!
  seen() {  # waits up to 60 s for a line of out.txt matching $1
    for _ in $(seq 600); do
      grep -q -- "$1" "$dir/out.txt" 2>/dev/null && return 0
      kill -0 "$morux" 2>/dev/null || return 1
      sleep 0.1
    done
    return 1
  }
  status=0
  if seen "^texture bank: [0-9]* pictures loaded" && seen "^osc: listening"; then
    sleep 1
    media=$dir/texture_bank000/subbank00/$folder
    # The change must show in the modification time whatever the clock's grain.
    make_media "$media/b.$ext" '#ffff00' && touch -d '+10 seconds' "$media/b.$ext"
    rm "$media/c.$ext"
    make_media "$media/e.$ext" '#ff00ff'
    oscsend 127.0.0.1 "$port" /morux/reload
    seen "^reload: .*/b.$ext read again into slot 2" && seen "^reload: slot 3 emptied, .*/c.$ext is gone" &&
      seen "^reload: .*/e.$ext in slot 3" || status=1
    oscsend 127.0.0.1 "$port" /morux/track/4/texture i "$shown"  # OSC counts tracks from 1
    sleep 2
  else
    status=1
  fi
  xdotool search --name "Moru" windowfocus --sync key Escape >/dev/null 2>&1
  for _ in $(seq 300); do kill -0 "$morux" 2>/dev/null || break; sleep 0.1; done
  kill "$morux" 2>/dev/null
  wait "$morux"
  exit $status
fi

with_xvfb=$(realpath "$1")
stage=$(realpath "$2")
shim=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/morux-reload-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
for tool in oscsend xdotool convert ffmpeg; do
  command -v $tool >/dev/null || { echo "FAIL: $tool is not installed (scripts/install-deps.sh)"; exit 1; }
done
# shellcheck source=../support/staged_effects.sh
. "$here/../support/staged_effects.sh"
reelplay=$(staged_effect_slot "$stage" reelplay)
[ -n "$reelplay" ] || { echo "FAIL: reelplay is not staged in $stage"; exit 1; }

# run NAME PORT SLOT_SHOWN_AT_THE_END EXPECTED_R_G_B FOLDER EXTENSION
run() {
  local name=$1 port=$2 shown=$3 expected=$4 folder=$5 ext=$6 dir=$work/$1
  mkdir -p "$dir/texture_bank000/subbank00/$folder"
  for entry in morux resource.txt resources morulib effect_bank000 effect_data; do
    [ -e "$stage/$entry" ] && ln -s "$stage/$entry" "$dir/$entry"
  done
  # Slot 0 is the feedback texture: a to c take slots 1 to 3.
  local colour file
  for file in a:#ff0000 b:#00ff00 c:#0000ff; do
    make_media "$dir/texture_bank000/subbank00/$folder/${file%%:*}.$ext" "${file#*:}"
  done
  # Track 3 plays slot 2 (b.rgb); from 0.5 s on, a controller every 2 ms on
  # channel 5 (a silent track) for 30 s: the burst the reload falls into.
  {
    printf '0 b3 52 %d\n0 b3 53 2\n0 b3 7 127\n' "$reelplay"
    awk 'BEGIN { for (i = 0; i < 15000; ++i) printf "%.3f b5 %d %d\n", 0.5 + i * 0.002, 102 + i % 4, i % 128 }'
  } >"$dir/script.txt"
  timeout 240 "$with_xvfb" 1024x768 "$here/bank_reload_e2e.sh" --inside "$dir" "$port" "$shim" "$shown" "$folder" "$ext" ||
    fail "$name: the reload was not reported as expected: $(grep '^reload\|^texture bank' "$dir/out.txt" | tr '\n' ' ') $(tail -3 "$dir/err.txt")"

  # The picture of the slot shown, in the centre of the output region.
  if [ -s "$dir/shot.png" ]; then
    read -r x y w h < <(awk '$1 == "MORU_REND1" {print $2, $3, $4, $5}' "$dir/resources/screen1024x768.lay")
    local px=$((x + w / 2)) py=$((767 - y - h / 2)) r g b er eg eb
    read -r r g b < <(convert "$dir/shot.png" -format "%[fx:int(255*p{$px,$py}.r)] %[fx:int(255*p{$px,$py}.g)] %[fx:int(255*p{$px,$py}.b)]" info:)
    read -r er eg eb <<<"$expected"
    for colour in "$r $er" "$g $eg" "$b $eb"; do
      set -- $colour
      [ $(($1 > $2 ? $1 - $2 : $2 - $1)) -le 40 ] || { fail "$name: centre is $r $g $b, not $expected"; break; }
    done
  else
    fail "$name: no snapshot"
  fi

  # Every scripted controller of the burst, in order and without a gap, up
  # to the last one recorded, and some of them after the reload.
  local scripted recorded
  scripted=$(awk '$2 == "b5" {print $2, $3, $4}' "$dir/script.txt")
  recorded=$(awk '!/^#/ && $2 == "b5" {print $2, $3, $4}' "$dir/record.txt")
  local count=$(grep -c . <<<"$recorded")
  [ "$count" -gt 0 ] && [ "$recorded" = "$(head -n "$count" <<<"$scripted")" ] ||
    fail "$name: the record's burst ($count messages) is not the script's burst from its start without a gap"
  awk '!/^#/ && $2 == "bf" && $3 == 96 { reload = 1 } reload && $2 == "b5" { after++ } END { exit !(after > 0) }' \
    "$dir/record.txt" || fail "$name: no reload controller in the record, or no burst message after it"

  # Frame times, the first 10 frames (start-up) left out, against the run's
  # own medians. A reload that read a picture in the frame loop, or uploaded
  # them all at once, would stall the frames of the reload with the main
  # thread's own work. But on a shared 2-core machine (the suite runs two
  # tests at once, one of them often a sanitizer build) a frame also waits
  # for the CPU whatever the program does: at load 10, 4 or 5 of 66 to 81
  # frames took 150 to 300 ms of wall time while the main thread's own CPU
  # time stayed near 2 ms a frame, uploads included. So a frame counts as a
  # stall when it is over twice the median in wall time and its main-thread
  # CPU time is over twice its median too; up to 10 % of the frames (at
  # least 3) may still do so. The wall-time count alone is printed beside it.
  if [ -n "${MORUX_RELOAD_SKIP_FRAME_TIMES:-}" ]; then
    echo "$name: frame times not checked in the sanitizer build (the plain build checks them)"
    return
  fi
  local medians
  medians=$(tail -n +11 "$dir/frames.txt" | awk '{ print $1 > "/dev/stderr"; print $2 }' 2>"$dir/wall.txt" |
    sort -g | awk '{ s[++n] = $1 } END { print (n % 2) ? s[(n + 1) / 2] : (s[n / 2] + s[n / 2 + 1]) / 2 }')
  local wall_median
  wall_median=$(sort -g "$dir/wall.txt" | awk '{ s[++n] = $1 } END { print (n % 2) ? s[(n + 1) / 2] : (s[n / 2] + s[n / 2 + 1]) / 2 }')
  tail -n +11 "$dir/frames.txt" |
    awk -v what="$name: frame times" -v wm="$wall_median" -v cm="$medians" '{
        n++; if ($1 > longest) longest = $1
        if ($1 > 2 * wm) { slow++; if ($2 > 2 * cm) stalls++ } }
      END {
        if (n < 20) { print "FAIL: " what ": only " n " frames logged"; exit 1 }
        allowed = int(n * 0.10); if (allowed < 3) allowed = 3
        printf "%s: %d frames, wall median %.1f ms, longest %.1f ms, %d over twice it; main-thread CPU median %.1f ms, %d of those frames over twice it (allowed %d)\n",
               what, n, wm, longest, slow, cm, stalls, allowed
        exit (stalls > allowed) }' || fail "$name: frames stalled by the program's own work"
}

# name | port | slot shown at the end | its colour | folder | extension
run changed 19220 2 "255 255 0" imgs rgb
run added 19221 3 "255 0 255" imgs rgb
run movie_changed 19340 2 "255 255 0" movs mov
run movie_added 19341 3 "255 0 255" movs mov

if [ $failures -ne 0 ]; then
  echo "--- last run's output:"; grep -v "^callback::\|^TERM_TEXT\|^RGB file\|^Loading RGB" "$work"/*/out.txt | tail -40
  exit 1
fi
echo "bank reload: all passed"
