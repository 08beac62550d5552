#!/usr/bin/env bash
# Inside an X server: the staged morux runs in DIR in the background (stdout
# in out.txt, stderr in err.txt) while STEPS runs as "bash STEPS DIR PID";
# then Esc ends morux, unless the steps ended it. Exits with the steps'
# status, or 1 when morux does not end.
#   with_xvfb.sh 1024x768 inside_xvfb.sh DIR STEPS [MORUX ARGS...]
set -u
dir=$1 steps=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=../support/e2e_lib.sh
. "$here/../support/e2e_lib.sh"
(cd "$dir" && exec ./morux "$@" >out.txt 2>err.txt) &
morux=$!
for _ in $(seq 1200); do xdotool search --name "Moru" >/dev/null 2>&1 && break; sleep 0.1; done
bash "$steps" "$dir" "$morux"
status=$?
if kill -0 "$morux" 2>/dev/null; then
  xdotool search --name "Moru" windowfocus --sync >/dev/null 2>&1
  escape_and_wait "$morux" || status=1
else
  wait "$morux" 2>/dev/null
fi
exit $status
