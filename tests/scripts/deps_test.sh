#!/usr/bin/env bash
# deps.sh waits for apt: where another apt or dpkg holds the lock, it tries
# again instead of failing at once; as root it needs no sudo, as another
# user it asks sudo. Tried with stand-ins for dpkg-query (every package
# missing), apt-get (busy for its first two runs), sleep, id and sudo.
#
#   deps_test.sh DEPS.SH
set -euo pipefail
DEPS=$(realpath "$1")
WORK=$(mktemp -d "${TMPDIR:-/tmp}/cubic3d-deps.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

mkdir -p "$WORK/bin"
stub() {
    printf '#!/bin/sh\n%s\n' "$2" >"$WORK/bin/$1"
    chmod +x "$WORK/bin/$1"
}
stub dpkg-query 'exit 1'
stub sleep "echo \"sleep \$*\" >>'$WORK/log'"
stub sudo "echo \"sudo \$1\" >>'$WORK/log'; exec \"\$@\""
stub id "echo \"\$UID_IS\""
# apt-get: the first two runs find the lists locked, as apt 2.6 says it.
stub apt-get "n=\$(cat '$WORK/runs' 2>/dev/null || echo 0); echo \$((n + 1)) >'$WORK/runs'
echo \"apt-get \$*\" >>'$WORK/log'
if [ \"\$n\" -lt 2 ]; then
  echo 'E: Could not get lock /var/lib/apt/lists/lock. It is held by process 1 (apt-get)' >&2
  echo 'E: Unable to lock directory /var/lib/apt/lists/' >&2
  exit 100
fi"

for uid in 0 1000; do
    : >"$WORK/log"
    rm -f "$WORK/runs"
    UID_IS=$uid PATH="$WORK/bin:$PATH" "$DEPS" >"$WORK/out" 2>&1 ||
        fail "deps.sh (uid $uid) failed: $(cat "$WORK/out")"
    (($(grep -c '^apt-get .*update' "$WORK/log") == 3)) ||
        fail "deps.sh did not try the update again: $(cat "$WORK/log")"
    grep -q '^apt-get .*DPkg::Lock::Timeout=.* install ' "$WORK/log" ||
        fail "the install does not wait for dpkg's lock: $(cat "$WORK/log")"
    grep -q '^sleep ' "$WORK/log" || fail "deps.sh did not wait between tries: $(cat "$WORK/log")"
    if ((uid == 0)); then
        ! grep -q '^sudo' "$WORK/log" || fail "deps.sh asks sudo as root: $(cat "$WORK/log")"
    else
        grep -q '^sudo apt-get' "$WORK/log" || fail "deps.sh does not ask sudo: $(cat "$WORK/log")"
    fi
done
# Something else that goes wrong is not waited for.
stub apt-get "echo 'E: Unable to locate package x' >&2; exit 100"
: >"$WORK/log"
if UID_IS=0 PATH="$WORK/bin:$PATH" "$DEPS" >"$WORK/out" 2>&1; then
    fail "deps.sh went on after apt-get failed"
fi
! grep -q '^sleep ' "$WORK/log" || fail "deps.sh waited on another failure: $(cat "$WORK/log")"
echo "deps.sh test passed"
