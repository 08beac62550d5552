#!/usr/bin/env bash
# Installs what is needed, configures, builds and runs every test.
# Tests that need a display start their own Xvfb server.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo ${MORUX_CMAKE_ARGS:-}
cmake --build build -j"$(nproc)"
cd build && ctest --output-on-failure -j"$(nproc)" "$@"
