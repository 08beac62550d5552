# Shared by the stage tests (sourced): a temporary folder removed at exit,
# named checks that are counted, and a private copy of the staged working
# directory.
tmp_root=$(mktemp -d)
trap 'rm -rf -- "$tmp_root"' EXIT
failures=0

# check DESCRIPTION command...: runs the command, reports ok or FAIL.
check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok   $what"
  else
    echo "FAIL $what"
    failures=$((failures + 1))
  fi
}

contains() { grep -qF -- "$2" <<<"$1"; }
lacks() { ! grep -qF -- "$2" <<<"$1"; }

finish() {
  if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all checks passed"
}

# copy_stage STAGE DEST: a working directory of its own, so that a test may add
# files to the banks.
copy_stage() {
  cp -a -- "$1" "$2"
}
