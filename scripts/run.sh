#!/usr/bin/env bash
# Builds morux and starts it in its staged working directory:
#   scripts/run.sh            full screen, playing the demo show
#   scripts/run.sh --plain    full screen, without the show
# Without a display it plays the show under Xvfb and writes a video and a
# contact sheet into build/capture (see scripts/play.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
exec scripts/play.sh build/stage "$@"
