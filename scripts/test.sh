#!/usr/bin/env bash
# Installs what is needed, configures, builds and runs every test: the suite
# in build/, then the same suite built with AddressSanitizer and UBSan in
# build-sanitize/. Tests that need a display start their own Xvfb server.
# Arguments go to both ctest runs; MORUX_SANITIZE_SUITE=0 runs the plain
# suite only.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Both suites compile the same sources with different flags; ccache (when
# present) keeps each set of objects, so a second run rebuilds only what
# changed. Paths are hashed relative to the checkout, so another clone of
# the same commit on this machine finds the same objects.
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-ccache}
  export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-ccache}
fi

run_suite() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" ${MORUX_CMAKE_ARGS:-}
  cmake --build "$dir" -j"$(nproc)"
  (cd "$dir" && ctest --output-on-failure -j"$(nproc)" "${ctest_args[@]}")
}

ctest_args=("$@")
run_suite build
if [[ ${MORUX_SANITIZE_SUITE:-1} != 0 ]]; then
  echo "== the suite under AddressSanitizer and UndefinedBehaviorSanitizer (build-sanitize) =="
  run_suite build-sanitize -DMORUX_SANITIZE=ON
fi
