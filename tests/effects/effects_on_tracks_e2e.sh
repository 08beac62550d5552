#!/usr/bin/env bash
# The staged program loads vapor, reelplay, posters, sheets, ripple and room
# from the effect banks and shows each on track 0 when a MIDI script selects it.
#   effects_on_tracks_e2e.sh WITH_XVFB STAGE_DIR
set -u
with_xvfb=$1
stage=$2
work=$(mktemp -d /tmp/morux-effects-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The one picture of each run's texture bank (slot 1): four coloured quadrants.
picture="$work/quads.rgb"
convert -size 64x64 xc:white -fill red -draw "rectangle 0,0 31,31" -fill blue -draw "rectangle 32,32 63,63" \
  -depth 8 "sgi:$picture" || { echo "FAIL: cannot write the test picture"; exit 1; }

# Effect slots as the banks are laid out: sub-bank 00 holds slots 0 to 7,
# sub-bank 01 slots 8 to 12, each in byte order of the names.
declare -A slot=([posters]=4 [reelplay]=5 [ripple]=6 [room]=7 [sheets]=8 [vapor]=12)
declare -A digest

for effect in "${!slot[@]}"; do
  dir="$work/$effect"
  mkdir -p "$dir"
  # The staged program and resources, but a texture bank of its own.
  for entry in "$stage"/*; do
    case $(basename "$entry") in texture_bank*) continue ;; esac
    ln -s "$entry" "$dir/$(basename "$entry")"
  done
  mkdir -p "$dir/texture_bank000/subbank00/imgs"
  cp "$picture" "$dir/texture_bank000/subbank00/imgs/"
  # Controllers 110 and 111 drop water into ripple; the others ignore them.
  printf '0.0 b0 52 %d\n0.0 b0 53 1\n0.0 b0 7 127\n0.0 b0 110 63\n0.0 b0 111 63\n' "${slot[$effect]}" \
    >"$dir/script.txt"
  (cd "$dir" && MORUX_MIDI_SCRIPT=script.txt timeout 60 "$with_xvfb" 1024x768 ./morux --frames 10 \
    --snapshot shot.png >out.txt 2>err.txt)
  rc=$?
  [ $rc -eq 0 ] || { fail "$effect: exit status $rc: $(tail -3 "$dir/err.txt")"; continue; }
  grep -qx "Loading effect $effect ${slot[$effect]}" "$dir/out.txt" || fail "$effect: not loaded into slot ${slot[$effect]}"
  [ -f "$dir/shot.png" ] || { fail "$effect: no snapshot"; continue; }
  mean=$(convert "$dir/shot.png" -format '%[fx:mean]' info:)
  awk -v m="$mean" 'BEGIN { exit !(m > 0.02) }' || fail "$effect: the output is dark (mean $mean)"
  digest[$effect]=$(convert "$dir/shot.png" -depth 8 rgb:- | md5sum | cut -d' ' -f1)
done

# Each effect draws its own picture.
distinct=$(printf '%s\n' "${digest[@]}" | sort -u | wc -l)
[ "$distinct" -eq "${#slot[@]}" ] || fail "only $distinct different pictures from ${#slot[@]} effects"

[ $failures -eq 0 ] && echo "all effects shown" || exit 1
