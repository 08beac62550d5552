#!/usr/bin/env bash
# tools/import-media: movies first, eight files per sub-bank, empty sub-banks
# filled or a named one appended to, bank names (transliterated to ASCII),
# pictures copied as they are, skipped files reported, file names never run
# as commands, the aspect file, and the staged program loads what it wrote.
#   import_media_test.sh TOOL STAGE WITH_XVFB
set -euo pipefail
tool=$1
stage=$2
with_xvfb=$3
. "$(dirname "$0")/test_lib.sh"

src="$tmp_root/my media"
wd="$tmp_root/work dir"
mkdir -p "$src" "$wd/texture_bank000/subbank00/imgs" "$wd/texture_bank000/subbank02/movs"
touch "$wd/texture_bank000/subbank00/imgs/kept.rgb" "$wd/texture_bank000/subbank02/movs/kept.mp4"

movie() { ffmpeg -v error -f lavfi -i "testsrc=size=32x24:rate=5" -t 0.4 -pix_fmt yuv420p "$src/$1"; }
picture() { convert -size 40x30 "gradient:$2" "$src/$1"; }
movie m1.mp4
movie m3.mp4
movie "M2 Clip.MOV"
movie m4.mkv
picture p1.png red-blue
picture p2.jpg green-white
picture 'P3 $(touch injected).PNG' blue-yellow
picture -p4.jpeg black-red
picture 'a picture name far longer than thirty-one characters.png' white-black
picture p6.png red-green
picture p7.png yellow-blue
echo "not a picture" >"$src/notes.txt"
echo "not a png" >"$src/broken.png"
mkdir "$src/folder.png"

out=$(cd "$tmp_root" && "$tool" --workdir "$wd" "$src" 2>&1)
echo "$out"
bank="$wd/texture_bank000"
listing() { (cd "$bank/$1" 2>/dev/null && LC_ALL=C ls -A) | tr '\n' ' '; }

# sub-bank 00 and 02 hold files, so 01 and 03 are filled: four movies, then
# four pictures, then the other three pictures.
while read -r folder expected; do
  check "$folder holds: $expected" [ "$(listing "$folder")" = "$expected " ]
done <<'TABLE'
subbank01/movs m1.mp4 m2_clip.mov m3.mp4 m4.mkv
subbank01/imgs _p4.jpeg a_picture_name_far_longer_t.png p1.png p2.jpg
subbank03/imgs p3_touch_injected_.png p6.png p7.png
subbank02/movs kept.mp4
subbank00/imgs kept.rgb
TABLE
check "nothing else is written" [ "$(find "$bank" -type f | wc -l)" -eq 13 ]
check "sub-bank 03 has no movie folder" [ ! -e "$bank/subbank03/movs" ]

check "notes.txt is reported as skipped" contains "$out" "skipping notes.txt: not a PNG, JPEG or WebP picture nor a movie"
check "broken.png is reported as skipped" contains "$out" "skipping broken.png: convert cannot read it as a png picture"
check "a folder is reported as skipped" contains "$out" "skipping folder.png: not a regular file"
check "slots are listed in the order morux fills them" contains "$out" "slot 12: texture_bank000/subbank01/imgs/_p4.jpeg"
check "the last slot of sub-bank 03" contains "$out" "slot 26: texture_bank000/subbank03/imgs/p7.png"
check "a file name is never run" [ ! -e "$tmp_root/injected" ] 
check "no hidden file is left in the bank" [ -z "$(find "$bank" -name ".*")" ]

check "a PNG is copied byte for byte" cmp -s "$src/p1.png" "$bank/subbank01/imgs/p1.png"
check "a JPEG is copied byte for byte" cmp -s "$src/-p4.jpeg" "$bank/subbank01/imgs/_p4.jpeg"
names_ok=1
while IFS= read -r -d '' file; do
  name=${file##*/}
  [ ${#name} -le 31 ] && [[ "$name" =~ ^[a-z0-9_][a-z0-9_-]*\.(png|jpg|jpeg|mp4|mov|mkv)$ ]] || names_ok=0
done < <(find "$bank"/subbank0[13] -type f -print0)
check "bank names are lower case, safe and at most 31 characters" [ $names_ok -eq 1 ]

# A given empty sub-bank is filled first, the rest goes on.
"$tool" --workdir "$wd" --subbank 9 "$src" >/dev/null 2>&1
check "--subbank 9 takes the movies and four pictures" [ "$(find "$bank/subbank09" -type f | wc -l)" -eq 8 ]
check "the rest goes to the next empty sub-bank after it" [ "$(listing subbank10/imgs)" = "p3_touch_injected_.png p6.png p7.png " ]

# Appending to a sub-bank that holds files: its free slots are filled and
# named, the rest goes on into the next empty one; non-ASCII names (UTF-8 or
# Latin-1) become readable ASCII; .ts movies and WebP pictures are taken; the
# aspect file is written.
more="$tmp_root/more"
mkdir -p "$more" "$bank/subbank05/imgs"
touch "$bank/subbank05/imgs/kept.rgb" "$bank/subbank05/imgs/zz.rgb"
picture "Überstück.png" red-white
picture "Ærøskøbing café.jpg" blue-white
convert -size 40x30 gradient:green-black "$more/straße.webp"
picture "東京.png" white-red
picture "テスト 2.png" white-red
latin1=$(printf 'Gr\xfcn.png')
picture "$latin1" red-blue
ffmpeg -v error -f lavfi -i "testsrc=size=32x24:rate=5" -t 0.4 -pix_fmt yuv420p "$more/clip.ts"
mv "$src/Überstück.png" "$src/Ærøskøbing café.jpg" "$src/東京.png" "$src/テスト 2.png" "$src/$latin1" "$more/"
appended=$("$tool" --workdir "$wd" --subbank 5 --aspect fit "$more" 2>&1)
echo "$appended"
check "the append says how many slots are free" \
  contains "$appended" "appending to texture_bank000/subbank05: it holds 2 file(s), 6 slot(s) free"
while read -r folder expected; do
  check "$folder holds: $expected" [ "$(listing "$folder")" = "$expected " ]
done <<'TABLE'
subbank05/movs clip.ts
subbank05/imgs aeroskobing_cafe.jpg file.png file_2.png grun.png kept.rgb strasse.webp zz.rgb
subbank06/imgs uberstuck.png
TABLE
check "a new file is marked" contains "$appended" "slot 44: texture_bank000/subbank05/imgs/grun.png (new)"
check "an old file whose slot moved says so" contains "$appended" "slot 45: texture_bank000/subbank05/imgs/kept.rgb (was slot 40)"
check "the file without room goes on to the next empty sub-bank" \
  contains "$appended" "Überstück.png -> texture_bank000/subbank06/imgs/uberstuck.png"
check "the .ts movie is imported" contains "$appended" "clip.ts -> texture_bank000/subbank05/movs/clip.ts"
check "no name holds two _ in a row" [ -z "$(find "$bank" -name '*__*')" ]
check "the aspect file is written" [ "$(cat "$bank/subbank05/aspect.txt")" = fit ]
check "the aspect file is written into every sub-bank filled" [ "$(cat "$bank/subbank06/aspect.txt")" = fit ]
status=0
"$tool" --workdir "$wd" --aspect squash "$more" >/dev/null 2>&1 || status=$?
check "an unknown aspect is refused" [ $status -ne 0 ]

# convert reads damaged JPEGs with warnings only and exits 0: the import
# refuses them with the decoder's warning. An upright phone clip (a display
# matrix in its side data, so ffprobe prints "video,") is a movie.
odd="$tmp_root/odd"
mkdir -p "$odd" "$tmp_root/odd work"
ffmpeg -v error -f lavfi -i testsrc=size=160x120 -frames:v 1 "$odd/whole.jpg"
size=$(stat -c %s "$odd/whole.jpg")
head -c $((size * 2 / 3)) "$odd/whole.jpg" >"$odd/cut.jpg"
cp "$odd/whole.jpg" "$odd/smeared.jpg"
printf '\xff\x00\xff\x00\xff\x00\xff\x00' | dd of="$odd/smeared.jpg" bs=1 seek=$((size / 2)) conv=notrunc 2>/dev/null
movie flat.mp4
ffmpeg -v error -i "$src/flat.mp4" -c copy -metadata:s:v:0 rotate=90 "$odd/upright.mp4"
rm "$src/flat.mp4"
odd_out=$("$tool" --workdir "$tmp_root/odd work" "$odd" 2>&1)
check "a truncated JPEG is refused with the decoder's warning" \
  contains "$odd_out" "skipping cut.jpg: the picture is damaged: Premature end of JPEG file"
check "a corrupt JPEG is refused with the decoder's warning" \
  contains "$odd_out" "skipping smeared.jpg: the picture is damaged: Corrupt JPEG data"
check "an upright phone clip is imported" contains "$odd_out" "upright.mp4 -> texture_bank000/subbank00/movs/upright.mp4"
check "the whole JPEG is imported" contains "$odd_out" "whole.jpg -> texture_bank000/subbank00/imgs/whole.jpg"

# The staged program loads the imported pictures and movies.
copy_stage "$stage" "$tmp_root/stage"
full=$("$tool" --workdir "$tmp_root/stage" --subbank 15 "$src" 2>&1)
check "a file without room in the last sub-bank is reported" \
  contains "$full" "skipping p7.png: no empty texture sub-bank left"
# The pictures come in while the first frames play; a track showing the
# imported picture's slot (as the tool listed it) has it loaded at once.
slot=$(sed -n 's|.*slot \([0-9]*\): texture_bank000/subbank15/imgs/p1.png$|\1|p' <<<"$full")
printf '0.0 b0 53 %d\n' "${slot:-120}" >"$tmp_root/stage/show_imported.txt"
log=$(cd "$tmp_root/stage" && MORUX_MIDI_SCRIPT=show_imported.txt "$with_xvfb" 1024x768 ./morux --frames 2 2>&1)
check "morux opens an imported picture" contains "$log" "Loading RGB file ..  texture_bank000/subbank15/imgs/p1.png"
check "morux rejects no imported file" lacks "$log" "Error Reading image file texture_bank000/subbank15"
check "morux reads the imported movies" contains "$log" "callback::Reading  Movie file ...m4.mkv"
check "morux rejects no movie" lacks "$log" "Error Reading movie file"
finish
