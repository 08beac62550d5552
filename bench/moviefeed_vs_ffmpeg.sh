#!/usr/bin/env bash
# Times moviefeed's UpdateFrame over a 1280 x 720 H.264 clip against ffmpeg's own
# decode of the same clip to RGBA, and prints both and their ratio.
#   bench/moviefeed_vs_ffmpeg.sh [build folder]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cmake --build "$build" --target moviefeed moviefeed_bench >/dev/null

seconds=20
rate=25
pictures=$((seconds * rate))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clip=$work/clip.mp4
ffmpeg -nostdin -v error -f lavfi -i "testsrc2=s=1280x720:r=$rate:d=$seconds" \
       -c:v libx264 -preset medium -pix_fmt yuv420p "$clip"

now() { date +%s.%N; }
best() { sort -g | head -n 1; }
runs=3

ffmpeg_seconds=$(for _ in $(seq $runs); do
    start=$(now)
    ffmpeg -nostdin -v error -i "$clip" -f rawvideo -pix_fmt rgba -y /dev/null
    awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }'
done | best)

# Each run prints the UpdateFrame time and the whole process's time.
moviefeed_runs=$(for _ in $(seq $runs); do
    start=$(now)
    update=$("$build/bench/moviefeed_bench" "$build/stage/morulib/moviefeed.so" "$clip" $pictures $rate |
        sed -n 's/^UpdateFrame: .* in \([0-9.]*\) s .*/\1/p')
    echo "$update $(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')"
done | sort -g)
moviefeed_seconds=$(echo "$moviefeed_runs" | head -n 1 | cut -d' ' -f1)
moviefeed_process=$(echo "$moviefeed_runs" | cut -d' ' -f2 | best)

echo "clip: 1280x720 H.264, $pictures pictures; best of $runs runs"
printf 'ffmpeg -f rawvideo -pix_fmt rgba: %.3f s\n' "$ffmpeg_seconds"
printf 'moviefeed UpdateFrame:            %.3f s\n' "$moviefeed_seconds"
printf 'moviefeed_bench whole process:    %.3f s\n' "$moviefeed_process"
awk -v m="$moviefeed_seconds" -v f="$ffmpeg_seconds" 'BEGIN { printf "ratio moviefeed / ffmpeg:         %.3f\n", m / f }'
