#!/usr/bin/env bash
# Builds morux and starts it full screen in its staged working directory.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
cd build/stage
exec ./morux "$@"
