#!/usr/bin/env bash
# scripts/check_names.py: a name of our own in capitals fails the check; the
# same word in a comment or a string, a name of docs/names.md, a C3_ macro
# and a library's name pass.
set -euo pipefail
CHECK=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

cat >"$WORK/planted.cpp" <<'CPP'
int FOOBAR() { return 1; }
CPP
cat >"$WORK/clean.cpp" <<'CPP'
// FOOBAR in a comment, /* FOOBAR */ in a block comment.
#include "FOOBAR.h"
#define C3_FOOBAR 1
const char* text = "FOOBAR";
const char* raw = R"x(FOOBAR "quoted")x";
int digits = 1'000;
void GETPARAMS();
void f(FILE* out) { EXPECT_EQ(SDL_SCANCODE_A, 0); }
CPP

if out=$("$CHECK" "$WORK/planted.cpp"); then
    echo "FAIL: the planted FOOBAR passed"
    exit 1
fi
grep -q "planted.cpp:1: FOOBAR" <<<"$out" || { echo "FAIL: the message does not name FOOBAR: $out"; exit 1; }
if ! out=$("$CHECK" "$WORK/clean.cpp"); then
    echo "FAIL: allowed names were refused: $out"
    exit 1
fi
echo "check_names: planted name refused, allowed names passed"
