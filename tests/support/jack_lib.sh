# shellcheck shell=bash
# Sourced by tests and benchmarks that need a JACK server: jackd on its dummy
# backend (no sound card), under a name of its own so that runs in parallel
# never meet.
#   jack_start LOG [PERIOD]   starts it (PERIOD frames at 48 kHz, default 64),
#                             exports JACK_DEFAULT_SERVER, sets $jack_pid;
#                             status 1 when none of its names gives a server
#                             that answers within 10 s
#   jack_stop                 ends it
#   jack_client_ready         status 0 when python3-rtmidi can talk JACK
#   jack_e2e_begin NAME       e2e_begin NAME (e2e_lib.sh, sourced here too)
#                             and a server, stopped on exit; exits 77 (a skip)
#                             with a line saying why when the client or jackd
#                             is missing
#   jack_morux_start DIR [VAR=VALUE...]
#                             in DIR (the shell stays there), ./morux on JACK with those
#                             settings in the background, its stdout in out.txt
#                             and stderr in err.txt; sets $pid; status 1 (the
#                             program killed, a line on stderr) when its ports
#                             do not appear within 20 s
export JACK_NO_START_SERVER=1
# shellcheck source=tests/support/e2e_lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

jack_start() {
  local log=$1 period=${2:-64} slot _
  command -v jackd >/dev/null || { echo "jackd is not installed" >"$log"; return 1; }
  # JACK keeps a table of eight servers in shared memory and frees the entry
  # of a server gone only when one of the same name starts again: names from
  # a small pool are taken in turn (a name whose server runs fails to start).
  for slot in 0 1 2 3 4 5 6 7; do
    export JACK_DEFAULT_SERVER="morux-test-$slot"
    jack_lsp >/dev/null 2>&1 && continue  # another run's server
    jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p "$period" >"$log" 2>&1 &
    jack_pid=$!
    for _ in $(seq 100); do
      kill -0 "$jack_pid" 2>/dev/null || break
      if jack_lsp >/dev/null 2>&1; then
        # The server that answers is ours only if ours still runs: a run
        # started at the same moment may have taken the name.
        sleep 0.5
        kill -0 "$jack_pid" 2>/dev/null && return 0
        break
      fi
      sleep 0.1
    done
    jack_stop
  done
  return 1
}

jack_stop() {
  [ -n "${jack_pid:-}" ] || return 0
  kill "$jack_pid" 2>/dev/null
  wait "$jack_pid" 2>/dev/null || true
  jack_pid=
}

jack_e2e_begin() {
  e2e_begin "$1"
  trap 'jack_stop; rm -rf "$work"' EXIT
  jack_client_ready || { echo "SKIP: python3-rtmidi is not installed (scripts/install-deps.sh installs it)"; exit 77; }
  # 21 ms periods: with short ones, a loaded machine makes JACK skip cycles
  # of late clients, and the MIDI of those cycles is lost.
  jack_start "$work/jackd.log" 1024 || { echo "SKIP: jackd could not start: $(tail -2 "$work/jackd.log")"; exit 77; }
}

jack_client_ready() { /usr/bin/python3 -c 'import rtmidi' 2>/dev/null; }

# Waits until JACK lists a port whose name starts with $1; status 1 after 20 s.
jack_wait_port() {
  local _
  for _ in $(seq 200); do
    jack_lsp 2>/dev/null | grep -q "^$1" && return 0
    sleep 0.1
  done
  return 1
}

jack_morux_start() {
  cd "$1" || return 1
  shift
  env MORUX_MIDI_API=jack "$@" stdbuf -oL ./morux >out.txt 2>err.txt &
  pid=$!
  jack_wait_port "morux out:morux" && return 0
  echo "morux's JACK ports did not appear" >&2
  kill "$pid"
  return 1
}
