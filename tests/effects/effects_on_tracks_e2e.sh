#!/usr/bin/env bash
# The staged program loads each effect of the staged effect banks
# and shows it on track 0 when a MIDI script selects it: the output region is
# lit with the volume at 127 and stays dark with the volume at 0.
#   effects_on_tracks_e2e.sh WITH_XVFB STAGE_DIR
set -u
with_xvfb=$1
stage=$2
# shellcheck source-path=SCRIPTDIR source=../support/e2e_lib.sh
. "$(dirname "$0")/../support/e2e_lib.sh"
e2e_begin effects

# The one picture of each run's texture bank (slot 1): four coloured quadrants.
picture="$work/quads.rgb"
convert -size 64x64 xc:white -fill red -draw "rectangle 0,0 31,31" -fill blue -draw "rectangle 32,32 63,63" \
  -depth 8 "sgi:$picture" || { echo "FAIL: cannot write the test picture"; exit 1; }

# Effect slots as the staged banks lay them out.
# shellcheck source=../support/staged_effects.sh
. "$(dirname "$0")/../support/staged_effects.sh"
declare -A slot
while read -r name number _; do slot[$name]=$number; done < <(staged_effect_slots "$stage")
[ "${#slot[@]}" -gt 0 ] || { echo "FAIL: no effects staged in $stage"; exit 1; }
# What an effect needs beyond the common script: meshview's "Position Z" at 63
# moves the first mesh from the eye to a distance of 4.96.
declare -A extra=([meshview]='0.0 b0 104 63')
declare -A digest

# The output region (MORU_REND1) of the 1024x768 screen layout, from the top left.
read -r rx ry rw rh < <(awk '$1 == "MORU_REND1" {print $2, $3, $4, $5}' "$stage/resources/screen1024x768.lay")
[ -n "${rh:-}" ] || { echo "FAIL: no MORU_REND1 in the staged layout"; exit 1; }
region="${rw}x${rh}+${rx}+$((768 - ry - rh))"

# One run of an effect at a volume; prints the run's folder.
run_effect() {
  local effect=$1 volume=$2 dir
  dir=$(fresh_stage_dir "$effect-$volume" 'texture_bank*')
  mkdir -p "$dir/texture_bank000/subbank00/imgs"
  cp "$picture" "$dir/texture_bank000/subbank00/imgs/"
  # A slow tempo (8 bpm, one beat of 7.5 s) keeps flicker's quad growing from
  # the centre through the run. Controllers 110 and 111 drop water into ripple.
  {
    printf '0.0 b0 22 2\n0.0 b0 23 1\n0.0 b0 52 %d\n0.0 b0 53 1\n0.0 b0 7 %d\n' "${slot[$effect]}" "$volume"
    printf '0.0 b0 110 63\n0.0 b0 111 63\n'
    [ -n "${extra[$effect]:-}" ] && printf '%s\n' "${extra[$effect]}"
  } >"$dir/script.txt"
  (cd "$dir" && MORUX_MIDI_SCRIPT=script.txt timeout 60 "$with_xvfb" 1024x768 ./morux --frames 10 \
    --snapshot shot.png >out.txt 2>err.txt)
  echo "$dir"
}

# How many pixels of the output region are lit (brightness above 0.1).
lit_in_output() {
  convert "$1" -crop "$region" +repage -colorspace gray -threshold 10% -format '%[fx:int(mean * w * h + 0.5)]' info:
}

for effect in "${!slot[@]}"; do
  dir=$(run_effect "$effect" 127)
  [ -f "$dir/shot.png" ] || { fail "$effect: no snapshot: $(tail -3 "$dir/err.txt")"; continue; }
  grep -qx "Loading effect $effect ${slot[$effect]}" "$dir/out.txt" || fail "$effect: not loaded into slot ${slot[$effect]}"
  mean=$(convert "$dir/shot.png" -format '%[fx:mean]' info:)
  awk -v m="$mean" 'BEGIN { exit !(m > 0.02) }' || fail "$effect: the snapshot is dark (mean $mean)"
  # flicker's quad is the smallest: its share of the view grows with the time
  # since start-up, to about 200 pixels after 0.2 s.
  lit=$(lit_in_output "$dir/shot.png")
  echo "$effect: $lit lit pixels in the output region"
  [ "$lit" -ge 50 ] || fail "$effect: $lit lit pixels in the output region at volume 127"
  digest[$effect]=$(convert "$dir/shot.png" -crop "$region" +repage -depth 8 rgb:- | md5sum | cut -d' ' -f1)

  # The same check at volume 0: the track is not drawn.
  dir=$(run_effect "$effect" 0)
  [ -f "$dir/shot.png" ] || { fail "$effect at volume 0: no snapshot: $(tail -3 "$dir/err.txt")"; continue; }
  lit=$(lit_in_output "$dir/shot.png")
  [ "$lit" -eq 0 ] || fail "$effect: $lit lit pixels in the output region at volume 0"
done

# Each effect draws its own picture.
distinct=$(printf '%s\n' "${digest[@]}" | sort -u | wc -l)
[ "$distinct" -eq "${#slot[@]}" ] || fail "only $distinct different output pictures from ${#slot[@]} effects"

finish "all effects shown"
