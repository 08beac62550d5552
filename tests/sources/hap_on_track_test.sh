#!/usr/bin/env bash
# End-to-end: a HAP movie (HAP, HAP Alpha or HAP Q, made by ffmpeg's encoder)
# of the texture bank, on track 0 through flicker, shows its colours upright in
# the staged program's snapshot, both where its S3TC blocks are uploaded as
# they are (the GL driver offers S3TC) and where FFmpeg decodes it to RGBA
# (MORUX_NO_COMPRESSED_TEXTURES=1).
#   hap_on_track_test.sh WITH_XVFB STAGE_DIR FFMPEG FORMAT PATH
#   FORMAT: hap, hap_alpha or hap_q; PATH: blocks or rgba
set -u
with_xvfb=$1
stage=$2
ffmpeg=$3
format=$4
path=$5
# shellcheck source-path=SCRIPTDIR source=../support/e2e_lib.sh
. "$(dirname "$0")/../support/e2e_lib.sh"
e2e_begin "hap-$format-$path"
stop() { fail "$@"; finish ""; }

# Top half (200, 40, 10), bottom half (30, 180, 90), 320 x 240 (sides of
# whole 4 x 4 blocks, a texture of 512 x 256 with mirrored padding).
dir=$(fresh_stage_dir run texture_bank000)
movs=$dir/texture_bank000/subbank00/movs
mkdir -p "$movs"
"$ffmpeg" -nostdin -v error -filter_complex \
  "color=c=0xC8280A:s=320x120:r=10:d=3[top];color=c=0x1EB45A:s=320x120:r=10:d=3[bottom];[top][bottom]vstack,format=rgba" \
  -c:v hap -format "$format" "$movs/halves.mov" || stop "ffmpeg cannot make the $format movie"

# shellcheck source=../support/staged_effects.sh
. "$(dirname "$0")/../support/staged_effects.sh"
flicker=$(staged_effect_slot "$stage" flicker)
[ -n "$flicker" ] || stop "flicker is not staged"
cat >"$dir/script.txt" <<SCRIPT
0 b0 22 1
0 b0 23 1
0 b0 53 1
0 b0 52 $flicker
0 b0 7 127
SCRIPT

no_blocks=0
[ "$path" = rgba ] && no_blocks=1
(cd "$dir" && MORUX_NO_COMPRESSED_TEXTURES=$no_blocks MORUX_MIDI_SCRIPT="$dir/script.txt" timeout 120 \
  "$with_xvfb" 1024x768 ./morux --frames 30 --snapshot shot.png >out.txt 2>err.txt) ||
  stop "morux failed: $(tail -5 "$dir/err.txt")"
grep -q "Error Reading movie file" "$dir/out.txt" && stop "the movie was rejected"
blocks_line=$(grep -c "moviefeed: .*halves.mov: HAP blocks" "$dir/out.txt")
# HAP and HAP Alpha go up as blocks where offered; HAP Q's scaled YCoCg blocks
# are no RGB texture and are always decoded by FFmpeg.
expected=0
[ "$path" = blocks ] && [ "$format" != hap_q ] && expected=1
[ "$blocks_line" -eq "$expected" ] || stop "uploaded as blocks: $blocks_line, expected $expected"

# The colours within 12 of the movie's (S3TC keeps 5 and 6 bits a channel).
resources=$(awk '{ print $1; exit }' "$dir/resource.txt")
read -r _ rx ry rw rh < <(grep -m1 '^MORU_REND' "$dir/$resources/screen1024x768.lay")
read -r top top_row bottom bottom_row < <(convert "$dir/shot.png" -depth 8 txt:- |
  awk -F'[,:() ]+' -v x0="$rx" -v x1="$((rx + rw))" -v y0="$((768 - ry - rh))" -v y1="$((768 - ry))" '
  function near(r, g, b, R, G, B) { return (r - R)^2 < 144 && (g - G)^2 < 144 && (b - B)^2 < 144 }
  $1 < x0 || $1 >= x1 || $2 < y0 || $2 >= y1 { next }
  near($3, $4, $5, 200, 40, 10) { t++; ty += $2 }
  near($3, $4, $5, 30, 180, 90) { b++; by += $2 }
  END { printf "%d %f %d %f\n", t, t ? ty / t : 0, b, b ? by / b : 0 }')
echo "$format, $path: top half $top pixels, mean row $top_row; bottom half $bottom pixels, mean row $bottom_row"
[ "$top" -ge 100 ] && [ "$bottom" -ge 100 ] || stop "the movie's colours are not in the render region"
awk -v t="$top_row" -v b="$bottom_row" 'BEGIN { exit !(t < b) }' || stop "the movie's picture is upside down"
finish "PASS"
