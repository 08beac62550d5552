#!/usr/bin/env bash
# scripts/play.sh without a display: plays a show under Xvfb and leaves a video
# of the asked length whose frames are not blank and move, and a contact sheet.
# With a display it starts morux itself (here: --plain, a few frames).
#   headless_capture_test.sh SOURCE_DIR STAGE WITH_XVFB
set -euo pipefail
source_dir=$1
stage=$2
with_xvfb=$3
. "$(dirname "$0")/test_lib.sh"

copy_stage "$stage" "$tmp_root/stage"
# shellcheck source=../support/staged_effects.sh
. "$(dirname "$0")/../support/staged_effects.sh"
vapor=$(staged_effect_slot "$stage" vapor)
flicker=$(staged_effect_slot "$stage" flicker)
check "vapor is staged" [ -n "$vapor" ]
check "flicker is staged" [ -n "$flicker" ]
# Track 0: vapor over the pulse movie (slot 33); track 1 fades in flicker on a
# picture; the tempo changes half-way.
cat >"$tmp_root/show.txt" <<SHOW
# a short show
0   b0 52 $vapor
0   b0 53 33
0   b0 7 127
0   b1 52 $flicker
0   b1 53 3
1   b1 7 90
2   b0 102 110
2.5 b0 22 40
SHOW
capture="$tmp_root/capture"
out=$(env -u DISPLAY MORUX_SHOW="$tmp_root/show.txt" MORUX_CAPTURE_SECONDS=4 MORUX_CAPTURE_DIR="$capture" \
        "$source_dir/scripts/play.sh" "$tmp_root/stage" 2>&1)
echo "$out"
check "it says that no display is available" contains "$out" "no display available (DISPLAY is not set)"
check "it names the capture folder" contains "$out" "capturing into $capture"
check "it plays the given show" contains "$out" "playing the show $tmp_root/show.txt"
check "the video exists" [ -s "$capture/show.mp4" ]
check "the contact sheet exists" [ -s "$capture/contact-sheet.png" ]

duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$capture/show.mp4")
check "the video lasts 4 s (got $duration)" awk -v d="$duration" 'BEGIN { exit !(d > 3.8 && d < 4.3) }'
size=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0:s=x "$capture/show.mp4")
check "the video has the screen's size (got $size)" [ "$size" = 1024x768 ]
sheet=$(identify -format '%wx%h' "$capture/contact-sheet.png")
check "the contact sheet holds 4 x 3 frames of 320 x 240 (got $sheet)" [ "$sheet" = 1280x720 ]

ffmpeg -v error -ss 1.5 -i "$capture/show.mp4" -frames:v 1 "$tmp_root/a.png"
ffmpeg -v error -ss 3.5 -i "$capture/show.mp4" -frames:v 1 "$tmp_root/b.png"
spread=$(convert "$tmp_root/a.png" -colorspace gray -format '%[fx:standard_deviation]' info:)
check "a frame is not blank (grey spread $spread)" awk -v s="$spread" 'BEGIN { exit !(s > 0.05) }'
moved=$(compare -metric AE -fuzz 5% "$tmp_root/a.png" "$tmp_root/b.png" null: 2>&1 || true)
check "the picture moves between 1.5 s and 3.5 s (changed pixels: $moved)" [ "${moved%% *}" -gt 5000 ]

unreachable=$(DISPLAY=:99.7 MORUX_SHOW="$tmp_root/show.txt" MORUX_CAPTURE_SECONDS=1 MORUX_CAPTURE_DIR="$tmp_root/again" \
                "$source_dir/scripts/play.sh" "$tmp_root/stage" 2>&1)
check "a display that cannot be opened is said so" contains "$unreachable" "no display available (cannot open DISPLAY=:99.7)"
check "and the show is captured all the same" [ -s "$tmp_root/again/show.mp4" ]

status=0
plain=$(cd "$tmp_root" && "$with_xvfb" 1024x768 "$source_dir/scripts/play.sh" "$tmp_root/stage" --plain --frames 3 2>&1) \
  || status=$?
check "with a display, --plain starts morux directly" [ $status -eq 0 ]
check "--plain plays no show" lacks "$plain" "playing the show"
check "--plain makes no capture" lacks "$plain" "capturing into"
finish
