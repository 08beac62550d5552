#!/usr/bin/env bash
# The demo movies of sub-bank 04: made again, they are the same bytes, and
# each is a 4 s movie of its own character.
#   demo_movies_test.sh SCRIPT FOLDER FFMPEG MOVIE...
set -euo pipefail
script=$1
folder=$2
ffmpeg_program=$3
shift 3
. "$(dirname "$0")/test_lib.sh"

for movie in "$@"; do
  staged="$folder/$movie.mp4"
  again="$tmp_root/$movie.mp4"
  cmake -DFFMPEG="$ffmpeg_program" -DMOVIE="$movie" -DOUTPUT="$again" -P "$script"
  check "$movie.mp4 is made again byte for byte" cmp -s "$staged" "$again"
  frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$staged")
  check "$movie.mp4 holds 100 frames (got $frames)" [ "$frames" = 100 ]
done
# Different characters: no two movies share a middle frame.
for movie in "$@"; do
  ffmpeg -v error -ss 2 -i "$folder/$movie.mp4" -frames:v 1 "$tmp_root/$movie.png"
done
set -- "$@"
for ((i = 1; i <= $#; ++i)); do
  for ((j = i + 1; j <= $#; ++j)); do
    a=${!i}
    b=${!j}
    changed=$(compare -metric AE -fuzz 10% "$tmp_root/$a.png" "$tmp_root/$b.png" null: 2>&1 || true)
    check "$a and $b differ (changed pixels: $changed)" [ "${changed%% *}" -gt 20000 ]
  done
done
finish
