#!/usr/bin/env bash
# Decoding a 4000 x 3000 JPEG (a photograph-like test picture written by
# ffmpeg): morux's reader against ImageMagick's `convert file.jpg
# rgba:/dev/null`. Prints both times and the ratio (ImageMagick time / reader
# time; above 1 means the reader is faster).
#   bench/jpeg_vs_imagemagick.sh [BUILD_DIR [RUNS]]     defaults: build, 10
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-10}

cmake --build "$build" --target bench_picture_decode >/dev/null
bench=$build/bench/bench_picture_decode
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$work/bench4000.jpg
ffmpeg -v error -f lavfi -i "testsrc2=size=4000x3000,noise=alls=12:allf=t" -frames:v 1 -q:v 3 "$file"

. "$root/bench/versus_imagemagick.sh"
versus_imagemagick "$bench" "$file" "4000 x 3000 JPEG (4:2:0)" "$runs"
