#!/usr/bin/env bash
# End-to-end: a movie of the texture bank, put on track 0 through flicker by a
# MIDI script, shows its colours upright in the staged program's snapshot.
#   movie_on_track_test.sh WITH_XVFB STAGE_DIR FFMPEG [FORMAT PATH]
# Without FORMAT the movie is lossless RGB (FFV1). With it, a HAP movie of that
# format (hap, hap_alpha or hap_q, ffmpeg's encoder) taking PATH: blocks (its
# S3TC blocks uploaded as they are where the GL driver offers S3TC; HAP Q's
# scaled YCoCg then converted to RGBA by a shader) or rgba
# (MORUX_NO_COMPRESSED_TEXTURES=1).
set -u
with_xvfb=$1
stage=$2
ffmpeg=$3
format=${4:-}
path=${5:-rgba}
# shellcheck source-path=SCRIPTDIR source=../support/e2e_lib.sh
. "$(dirname "$0")/../support/e2e_lib.sh"
e2e_begin "movie${format:+-$format-$path}"
# Every failure here ends the test: each step needs the one before.
stop() { fail "$@"; finish ""; }

# A private working directory: the staged folders, with a texture bank that
# holds one movie, top half (200, 40, 10), bottom half (30, 180, 90), 320 x
# 240 (whole 4 x 4 blocks; a texture of 512 x 256 with mirrored padding).
dir=$(fresh_stage_dir run texture_bank000)
movs=$dir/texture_bank000/subbank00/movs
mkdir -p "$movs"
halves="color=c=0xC8280A:s=320x120:r=10:d=3[top];color=c=0x1EB45A:s=320x120:r=10:d=3[bottom];[top][bottom]vstack"
if [ -z "$format" ]; then
  movie=halves.mkv
  "$ffmpeg" -nostdin -v error -filter_complex "$halves" -c:v ffv1 -pix_fmt bgr0 "$movs/$movie" ||
    stop "ffmpeg cannot make the movie"
else
  movie=halves.mov
  "$ffmpeg" -nostdin -v error -filter_complex "$halves,format=rgba" -c:v hap -format "$format" "$movs/$movie" ||
    stop "ffmpeg cannot make the $format movie"
fi

# shellcheck source=../support/staged_effects.sh
. "$(dirname "$0")/../support/staged_effects.sh"
flicker=$(staged_effect_slot "$stage" flicker)
[ -n "$flicker" ] || stop "flicker is not staged"

# Slot 0 is the feedback texture (screenfeed), so the movie is slot 1. A slow
# tempo (bpm 4, a 15 s cycle) keeps flicker's quad growing through the run.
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
grep -q "Loading FFmpeg Movie file ..  .*/movs/$movie$" "$dir/out.txt" ||
  stop "the movie was not loaded: $(grep -i movie "$dir/out.txt")"
grep -q "Error Reading movie file" "$dir/out.txt" && stop "the movie was rejected"
blocks_line=$(grep -c "moviefeed: .*$movie: HAP blocks" "$dir/out.txt")
expected=0
[ -n "$format" ] && [ "$path" = blocks ] && expected=1
[ "$blocks_line" -eq "$expected" ] || stop "uploaded as blocks: $blocks_line, expected $expected"

# Count the pixels of each half inside the render region (the first region of
# the screen layout, in GL window coordinates) and their mean row from the
# top; colours within 12 of the movie's (S3TC keeps 5 and 6 bits a channel).
resources=$(awk '{ print $1; exit }' "$dir/resource.txt")
read -r _ rx ry rw rh < <(grep -m1 '^MORU_REND' "$dir/$resources/screen1024x768.lay")
read -r top top_row bottom bottom_row < <(convert "$dir/shot.png" -depth 8 txt:- |
  awk -F'[,:() ]+' -v x0="$rx" -v x1="$((rx + rw))" -v y0="$((768 - ry - rh))" -v y1="$((768 - ry))" '
  function near(r, g, b, R, G, B) { return (r - R)^2 < 144 && (g - G)^2 < 144 && (b - B)^2 < 144 }
  $1 < x0 || $1 >= x1 || $2 < y0 || $2 >= y1 { next }
  near($3, $4, $5, 200, 40, 10) { t++; ty += $2 }
  near($3, $4, $5, 30, 180, 90) { b++; by += $2 }
  END { printf "%d %f %d %f\n", t, t ? ty / t : 0, b, b ? by / b : 0 }')
echo "top half: $top pixels, mean row $top_row; bottom half: $bottom pixels, mean row $bottom_row"
[ "$top" -ge 100 ] && [ "$bottom" -ge 100 ] || stop "the movie's picture is not in the render region"
awk -v t="$top_row" -v b="$bottom_row" 'BEGIN { exit !(t < b) }' || stop "the movie's picture is upside down"
finish "PASS"
