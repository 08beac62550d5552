#!/usr/bin/env bash
# Bad bank content: a copy of the stage whose effect and texture banks hold
# empty files, truncated and garbage libraries, pictures and movies, folders
# named like files and names over the length limits. The program starts, each
# bad entry is turned away with a message naming it (a picture cut short is
# read as far as it goes), the good entries take their slots, and the show
# plays: track 3 (flicker, a red picture) fills the centre of the output.
#   bad_bank_e2e.sh WITH_XVFB STAGE_DIR
set -u
with_xvfb=$(realpath "$1")
stage=$(realpath "$2")
work=$(mktemp -d /tmp/morux-badbank-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

flicker=$stage/effect_bank000/subbank00/flicker.so
for need in morux resource.txt resources morulib/midiport.so morulib/imagefeed.so morulib/moviefeed.so \
            effect_bank000/subbank00/flicker.so; do
  [ -e "$stage/$need" ] || { echo "FAIL: $stage/$need is not built"; exit 1; }
done
movie=$work/good.mp4
ffmpeg -nostdin -v error -f lavfi -i testsrc=s=64x64:r=10:d=1 -pix_fmt yuv420p "$movie" ||
  { echo "FAIL: ffmpeg cannot make the test movie"; exit 1; }
for entry in morux resource.txt resources morulib effect_data; do
  [ -e "$stage/$entry" ] && ln -s "$stage/$entry" "$work/$entry"
done

long63=$(printf 'n%.0s' $(seq 1 70))          # over the listing's 63 characters
long31=$(printf 'm%.0s' $(seq 1 36))          # over a picture name's 31 characters
# Folders relative to the working directory, as the program names them.
fx=effect_bank000/subbank00
imgs=texture_bank000/subbank00/imgs
movs=texture_bank000/subbank01/movs
cd "$work" || exit 1
mkdir -p "$fx" "$imgs" "$movs" effect_bank000/subbank01 texture_bank000/subbank02/imgs

# Effects: every bad entry sorts before the good copy, which must still get slot 0.
: >"$fx/a_empty.so"
yes "not a library" | head -c 4096 >"$fx/b_garbage.so"
head -c 2000 "$flicker" >"$fx/c_truncated.so"
mkdir "$fx/d_folder.so"
cp "$flicker" "$fx/${long63}.so"
cp "$flicker" "$fx/zz_flicker.so"
ln -s "$flicker" effect_bank000/subbank01/flicker.so

# Pictures: bad entries before a good one, which must take slot 0.
convert -size 64x64 xc:'#ff0000' -depth 8 "sgi:$work/red.rgb"
: >"$imgs/a_empty.rgb"
head -c 300 "$work/red.rgb" >"$imgs/b_truncated.rgb"
yes "not a picture" | head -c 5000 >"$imgs/c_garbage.rgb"
mkdir "$imgs/d_folder.rgb"
cp "$movie" "$imgs/e_movie.rgb"
cp "$work/red.rgb" "$imgs/${long31}.rgb"
cp "$work/red.rgb" "$imgs/${long63}.rgb"
cp "$work/red.rgb" "$imgs/zz_good.rgb"
cp "$work/red.rgb" texture_bank000/subbank02/imgs/red.rgb

# Movies: bad entries before a good one, which must take the sub-bank's first slot, 8.
: >"$movs/a_empty.mp4"
head -c $(($(stat -c %s "$movie") / 2)) "$movie" >"$movs/b_truncated.mp4"
yes "not a movie" | head -c 5000 >"$movs/c_garbage.mp4"
mkdir "$movs/d_folder.mp4"
cp "$movie" "$movs/zz_good.mp4"

printf '%s\n' '0 b3 52 8' '0 b3 53 16' '0 b3 22 1' '0 b3 23 3' '0.05 b3 7 127' >"$work/script.txt"
(cd "$work" && MORUX_MIDI_SCRIPT=script.txt timeout 120 "$with_xvfb" 1024x768 ./morux --frames 30 --snapshot shot.png \
   >out.txt 2>err.txt)
rc=$?
[ $rc -eq 0 ] || fail "exit status $rc: $(tail -5 "$work/err.txt")"
all="$work/all.txt"
cat "$work/out.txt" "$work/err.txt" >"$all"

# Each rejected effect: its load line, then the empty slot 0 it leaves free.
for name in a_empty.so b_garbage.so c_truncated.so d_folder.so; do
  grep -qxF "moruEffect::LoadLibrary $fx/$name" "$all" || fail "no load line for $name"
  grep -A3 -F "moruEffect::LoadLibrary $fx/$name" "$all" | grep -qx "Loading effect -------- 0" ||
    fail "$name not reported as an empty slot 0"
  grep -qF "$fx/$name: " "$work/err.txt" || fail "no reason given for $name"
done
grep -qx "Loading effect zz_flicker 0" "$all" || fail "the good effect after the bad ones is not in slot 0"
grep -qx "Loading effect flicker 8" "$all" || fail "flicker not in slot 8"
grep -F "$long63" "$all" | grep -q "63" || fail "no message for the name over 63 characters"

# Each rejected picture and movie.
# (A picture cut short is read as far as it goes, its missing rows black, as
# the reader's rule for short files has it: b_truncated.rgb is no rejection.)
for name in a_empty.rgb c_garbage.rgb d_folder.rgb e_movie.rgb; do
  grep -qxF "Error Reading image file $imgs/$name" "$all" || fail "no rejection of picture $name"
done
grep -F "$long31" "$all" | grep -q "skipped" || fail "no message for the picture name over 31 characters"
movie_errors=$(grep -cx "Error Reading movie file" "$all")
[ "$movie_errors" -eq 4 ] || fail "$movie_errors movie rejections, not 4"
grep -qx "numMovies 8 imgs" "$all" || fail "the good movie after the bad ones is not in slot 8"

# The show plays: red in the centre of the output region.
[ -s "$work/shot.png" ] || fail "no snapshot"
read -r x y w h < <(awk '$1 == "MORU_REND1" {print $2, $3, $4, $5}' "$work/resources/screen1024x768.lay")
px=$((x + w / 2)); py=$((767 - y - h / 2))
read -r r g b < <(convert "$work/shot.png" -format "%[fx:int(255*p{$px,$py}.r)] %[fx:int(255*p{$px,$py}.g)] %[fx:int(255*p{$px,$py}.b)]" info:)
[ "${r:-0}" -ge 200 ] && [ "${g:-255}" -le 60 ] && [ "${b:-255}" -le 60 ] || fail "centre of the output is $r $g $b, not red"

if [ $failures -ne 0 ]; then
  echo "--- program output:"; grep -v "^callback::\|^TERM_TEXT\|^RGB file\|^Loading RGB" "$all" | head -120
  exit 1
fi
echo "bad bank content: all passed"
