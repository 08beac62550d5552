#!/usr/bin/env bash
# The allocation counter charges an allocation to the program when the program
# makes it, directly or through libc, and to the system library that makes it
# otherwise (Mesa inside a GL call).
#   alloc_counter_probe_test.sh ALLOC_COUNTER_SO ALLOC_PROBE   (under with_xvfb.sh)
set -euo pipefail
counter=$1
probe=$2
frames=50
failed=0
# mode, project allocations expected, whether system libraries must show some
while read -r mode expected system; do
  report=$(MORUX_ALLOC_WARMUP=5 MORUX_ALLOC_FRAMES=$frames LD_PRELOAD=$counter \
           "$probe" "$mode" $((5 + frames + 1)) 2>&1 | grep '^alloc_counter: frames') || true
  counted=$(sed -n 's/.*frames \([0-9]*\) of.*/\1/p' <<<"$report")
  project=$(sed -n 's/.*project \([0-9]*\),.*/\1/p' <<<"$report")
  others=$(sed -n 's/.*system libraries \([0-9]*\),.*/\1/p' <<<"$report")
  ok=1
  [[ "$counted" == "$frames" && "$project" == "$expected" ]] || ok=0
  [[ "$system" == "some" && "${others:-0}" -eq 0 ]] && ok=0
  if ((ok)); then echo "ok   $mode: $report"; else echo "FAIL $mode (project $expected expected): $report"; failed=1; fi
done <<EOF_CASES
none   0 any
new    $frames any
strdup $frames any
gl     0 some
EOF_CASES
exit $failed
