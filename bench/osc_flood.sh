#!/usr/bin/env bash
# The full OSC flood: 10,000 messages a second for 60 s (by default) against
# the staged morux under Xvfb; prints resident memory every 6 s and fails when
# it grew by 16 MB or more after the first 6 s, when the show stopped, or
# when the newest value of a control was not applied. CI runs the same script
# for 3 s (ctest osc_flood_e2e). Port 19400 on 127.0.0.1.
#   bench/osc_flood.sh [SECONDS] [RATE] [--build DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
seconds=${1:-60}
rate=${2:-10000}
[[ ${3:-} == --build ]] && build=$4
[[ -f $build/CMakeCache.txt ]] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target morux midiport osc_flood >/dev/null
exec "$root/tests/osc/osc_flood_e2e.sh" "$root/tests/support/with_xvfb.sh" "$build/stage" \
  "$build/tests/osc/osc_flood" 19400 "$rate" "$seconds" 16384
