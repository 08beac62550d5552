#!/usr/bin/env bash
# tools/effectcheck on real libraries: every staged effect passes; a library
# missing an export, one that leaves a matrix pushed, and a file that is no
# library fail, each with the rule that broke named.
#   effectcheck_test.sh EFFECTCHECK STAGE WITH_XVFB PARTIAL_EFFECT LEAKY_EFFECT
set -euo pipefail
effectcheck=$1
stage=$2
with_xvfb=$3
partial=$4
leaky=$5
. "$(dirname "$0")/test_lib.sh"

run() { "$with_xvfb" 320x240 "$effectcheck" "$@" 2>&1; }

effects=$(find "$stage/effect_bank000" -name '*.so' | sort)
check "effects are staged" [ -n "$effects" ]
for effect in $effects; do
  out=$(run "$effect" 2) && status=0 || status=$?
  check "$(basename "$effect") passes" [ "$status" -eq 0 ]
  check "$(basename "$effect") says PASS" contains "$out" "effectcheck: $effect: PASS"
done

out=$(run "$partial") && status=0 || status=$?
check "a missing export fails" [ "$status" -eq 1 ]
check "the missing export is named" contains "$out" "FAIL the eight exports are there (missing: getParamVal)"

out=$(run "$leaky") && status=0 || status=$?
check "a pushed matrix fails" [ "$status" -eq 1 ]
check "the broken stack is named" contains "$out" "FAIL sim and draw leave the matrix stacks, the matrix mode and the viewport as found: the model-view stack depth went from 1 to 2"

printf 'not a library\n' >"$tmp_root/fake.so"
out=$(run "$tmp_root/fake.so") && status=0 || status=$?
check "a file that is no library fails" [ "$status" -eq 1 ]
check "it says the library does not load" contains "$out" "FAIL the library loads"

out=$("$effectcheck" 2>&1) && status=0 || status=$?
check "no argument is a usage error" [ "$status" -eq 2 ]

finish
