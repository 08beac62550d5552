#!/usr/bin/env bash
# The offline render of the staged program, with no X server: the frame count
# and timing of a script (a texture switch at 1.000 s is exactly at frame 60
# of 60), two renders of a script with a movie and moving effects decoding to
# identical pictures, the default length from the script's last message, and
# the faults that must end with one clear line.
#   render_e2e.sh STAGE_DIR
set -u
stage=$1
# shellcheck source-path=SCRIPTDIR source=../support/e2e_lib.sh
. "$(dirname "$0")/../support/e2e_lib.sh"
e2e_begin render
unset DISPLAY WAYLAND_DISPLAY
# Mesa never frees its context: in a sanitizer build leaks are not checked here.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

for need in morux resource.txt resources morulib/imagefeed.so morulib/moviefeed.so effect_bank000/subbank00/donut1.so \
  effect_bank000/subbank00/flicker.so; do
  [ -e "$stage/$need" ] || { echo "FAIL: $stage/$need is not built"; exit 1; }
done

# A working folder: donut1 as effect 0, flicker as effect 1, a moving test
# picture as texture slot 1 (slot 0 is the feedback texture; movies come
# before pictures), a red picture as slot 2, a blue one as slot 3.
dir=$work/stage
mkdir -p "$dir/effect_bank000/subbank00" "$dir/texture_bank000/subbank00/imgs" "$dir/texture_bank000/subbank00/movs"
for entry in morux resource.txt resources morulib effect_data; do
  [ -e "$stage/$entry" ] && ln -s "$stage/$entry" "$dir/$entry"
done
ln -s "$stage/effect_bank000/subbank00/donut1.so" "$dir/effect_bank000/subbank00/a_donut1.so"
ln -s "$stage/effect_bank000/subbank00/flicker.so" "$dir/effect_bank000/subbank00/b_flicker.so"
convert -size 64x64 xc:'#ff0000' -depth 8 "sgi:$dir/texture_bank000/subbank00/imgs/a_red.rgb"
convert -size 64x64 xc:'#0000ff' -depth 8 "sgi:$dir/texture_bank000/subbank00/imgs/b_blue.rgb"
ffmpeg -nostdin -v error -f lavfi -i "testsrc2=s=128x72:r=25:d=3" -c:v libx264 -preset ultrafast -pix_fmt yuv420p \
  "$dir/texture_bank000/subbank00/movs/c_clip.mp4" || fail "cannot make the test movie"

render() { (cd "$dir" && timeout 120 ./morux --render "$@" >>"$work/out.txt" 2>>"$work/err.txt"); }
frame_hashes() { ffmpeg -nostdin -v error -i "$1" -f framemd5 -pix_fmt rgba - | awk -F, '!/^#/ { print $6 }'; }
count_frames() {
  ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$1"
}
# "r g b", the mean colour of frame N (0-based) of FILE.
mean_of_frame() {
  ffmpeg -nostdin -v error -i "$1" -vf "select=eq(n\,$2),scale=1:1:flags=area" -frames:v 1 -f rawvideo -pix_fmt rgb24 - |
    od -An -tu1 -N3 | awk '{ print $1, $2, $3 }'
}

# 1. The switch: red from frame 0, blue exactly from frame 60 at 60 fps.
printf '0 b0 52 0\n0 b0 53 2\n0 b0 7 127\n1.000 b0 53 3\n' >"$dir/switch.txt"
render switch.txt --fps 60 --size 160x90 --duration 2 --codec ffv1 --out switch.mkv ||
  fail "switch render: exit status $?: $(tail -3 "$work/err.txt")"
[ "$(count_frames "$dir/switch.mkv")" = 120 ] || fail "switch render has $(count_frames "$dir/switch.mkv") frames, not 120"
for n in 0 59; do
  read -r r g b < <(mean_of_frame "$dir/switch.mkv" $n)
  [ "${r:-0}" -ge $((${b:-255} + 20)) ] || fail "frame $n is on average $r $g $b, not red"
done
for n in 60 119; do
  read -r r g b < <(mean_of_frame "$dir/switch.mkv" $n)
  [ "${b:-0}" -ge $((${r:-255} + 20)) ] || fail "frame $n is on average $r $g $b, not blue"
done
grep -q '^render: 120/120 frames, [0-9.]* frames/s, 0 s left$' "$work/err.txt" || fail "no final progress line"

# 2. Determinism: a movie under a moving effect beside a pulsing one, in the
# default codec; twice, the decoded pictures are the same.
printf '%s\n' '0 b0 52 1' '0 b0 53 1' '0 b0 7 127' '0 b1 52 0' '0 b1 53 1' '0 b1 7 127' '0.5 b1 53 2' \
  '0.75 b0 22 40' '1.2 b1 8 64' >"$dir/show.txt"
render show.txt --fps 30 --size 192x108 --duration 1.5 --out one.mp4 || fail "first render: exit status $?"
render show.txt --fps 30 --size 192x108 --duration 1.5 --out two.mp4 || fail "second render: exit status $?"
one=$(frame_hashes "$dir/one.mp4") two=$(frame_hashes "$dir/two.mp4")
[ "$(wc -l <<<"$one")" = 45 ] || fail "the render holds $(wc -l <<<"$one") frames, not 45"
[ "$(sort -u <<<"$one" | wc -l)" -gt 10 ] || fail "the show does not move: $(sort -u <<<"$one" | wc -l) distinct frames"
[ "$one" = "$two" ] || fail "two renders of one script differ in $(diff <(echo "$one") <(echo "$two") | grep -c '^<') frames"

# 3. Without --duration: to the last message, 0.51 s at 30 fps = 16 frames
# (15.3 rounded up), 16/30 s long.
printf '0 b0 52 0\n0 b0 53 1\n0 b0 7 127\n0.51 b0 53 2\n' >"$dir/short.txt"
render short.txt --fps 30 --size 64x64 --out short.mkv || fail "short render: exit status $?"
[ "$(count_frames "$dir/short.mkv")" = 16 ] || fail "short render has $(count_frames "$dir/short.mkv") frames, not 16"
duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$dir/short.mkv")
awk -v d="$duration" 'BEGIN { exit !(d > 0.52 && d < 0.55) }' || fail "short render lasts $duration s, not 16/30"

# 4. Faults: one line naming what is wrong, and a failing status.
: >"$work/err.txt"
render /no/such/script.txt --out x.mp4
[ $? = 1 ] && grep -q 'cannot read the MIDI script /no/such/script.txt: No such file' "$work/err.txt" ||
  fail "missing script: $(cat "$work/err.txt")"
: >"$work/err.txt"
render switch.txt --duration 1 --out /no/such/folder/x.mp4
[ $? = 1 ] && grep -q '^morux: video output /no/such/folder/x.mp4: cannot open for writing' "$work/err.txt" ||
  fail "unwritable output: $(cat "$work/err.txt")"
: >"$work/err.txt"
printf '# nothing timed\n0 b0 7 127\n' >"$dir/empty.txt"
render empty.txt --out x.mp4
[ $? = 2 ] && grep -q 'empty.txt has no message after 0 s' "$work/err.txt" || fail "empty script: $(cat "$work/err.txt")"
: >"$work/err.txt"
render switch.txt --duration 1 --codec nosuchcodec --out x.mkv
[ $? = 1 ] && grep -q "unknown codec 'nosuchcodec'" "$work/err.txt" || fail "unknown codec: $(cat "$work/err.txt")"

finish "offline render end-to-end: all passed"
