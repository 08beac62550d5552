#!/usr/bin/env bash
# Decoding a 2048 x 2048 RGBA run-length SGI file: morux's reader against
# ImageMagick's `convert file.rgb rgba:/dev/null`. Prints both times and the
# ratio (ImageMagick time / reader time; above 1 means the reader is faster).
#   bench/sgi_vs_imagemagick.sh [BUILD_DIR [RUNS]]     defaults: build, 10
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-10}

cmake --build "$build" --target bench_sgi_decode >/dev/null
bench=$build/bench/bench_sgi_decode
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$work/bench2048.rgb
"$bench" make "$file"

. "$root/bench/versus_imagemagick.sh"
versus_imagemagick "$bench" "$file" "2048 x 2048 RGBA run-length" "$runs"
