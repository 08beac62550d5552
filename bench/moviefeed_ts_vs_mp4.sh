#!/usr/bin/env bash
# Times moviefeed's UpdateFrame over one 1280 x 720 H.264 stream (x264's
# defaults, B-frames) in MPEG-TS against the same stream in MP4, over three
# passes through the clip (two rewinds), and prints both and their ratio.
#   bench/moviefeed_ts_vs_mp4.sh [build folder]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cmake --build "$build" --target moviefeed moviefeed_bench >/dev/null

seconds=6
rate=25
pictures=$((3 * seconds * rate))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ffmpeg -nostdin -v error -f lavfi -i "testsrc2=s=1280x720:r=$rate:d=$seconds" -c:v libx264 -pix_fmt yuv420p \
       "$work/clip.mp4"
ffmpeg -nostdin -v error -i "$work/clip.mp4" -c copy "$work/clip.ts"

runs=3
update_seconds() {
    "$build/bench/moviefeed_bench" "$build/stage/morulib/moviefeed.so" "$1" $pictures $rate |
        sed -n 's/^UpdateFrame: .* in \([0-9.]*\) s .*/\1/p'
}
best() { sort -g | head -n 1; }
mp4=() ts=()
# The two take turns going first.
for ((r = 0; r < runs; ++r)); do
    if ((r % 2 == 0)); then mp4+=("$(update_seconds "$work/clip.mp4")"); ts+=("$(update_seconds "$work/clip.ts")")
    else ts+=("$(update_seconds "$work/clip.ts")"); mp4+=("$(update_seconds "$work/clip.mp4")"); fi
done
mp4_best=$(printf '%s\n' "${mp4[@]}" | best)
ts_best=$(printf '%s\n' "${ts[@]}" | best)
echo "clip: 1280x720 H.264 (x264 defaults), $seconds s, $pictures pictures (three passes); best of $runs runs"
printf 'moviefeed UpdateFrame, MP4:     %.3f s\n' "$mp4_best"
printf 'moviefeed UpdateFrame, MPEG-TS: %.3f s\n' "$ts_best"
