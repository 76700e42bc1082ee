#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (in build-fuzz) and runs each one
# for a bounded time, all at once, starting from its kept corpus in
# tests/fuzz/corpus/<target>/. New inputs go to build-fuzz/corpus/<target>,
# never into the kept corpus. A crash, a failed check, a hang or running out
# of memory ends the script non-zero; the input is left in
# build-fuzz/artifacts/.
#
#   C3_FUZZ_SECONDS   run time of each target (default 20)
#   C3_FUZZ_BUILD     build directory (default build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."

SECS=${C3_FUZZ_SECONDS:-20}
BUILD=${C3_FUZZ_BUILD:-build-fuzz}
JOBS=$(nproc)

# target and the longest input it is given: picture files as long as one
# that nests 30 500 keys deep (61 KB)
TARGETS=(keystream:512 slicenorm:300 renderargs:512 picturefile:65536)

echo "== fuzz targets (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)"
cmake -S . -B "$BUILD" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DC3_FUZZ=ON -DC3_TESTS=OFF -DC3_BENCH=OFF -DC3_SDL=OFF -DC3_WERROR=ON >/dev/null
cmake --build "$BUILD" -j"$JOBS"

mkdir -p "$BUILD/artifacts"
pids=()
for entry in "${TARGETS[@]}"; do
  t=${entry%%:*}
  len=${entry##*:}
  mkdir -p "$BUILD/corpus/$t"
  dict=()
  if [[ -f fuzz/$t.dict ]]; then dict=(-dict="fuzz/$t.dict"); fi
  echo "== fuzzing $t for $SECS s"
  "$BUILD/fuzz/fuzz_$t" -max_total_time="$SECS" -max_len="$len" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$BUILD/artifacts/$t-" \
    "${dict[@]}" "$BUILD/corpus/$t" "tests/fuzz/corpus/$t" >"$BUILD/$t.log" 2>&1 &
  pids+=("$!")
done

failed=0
i=0
for entry in "${TARGETS[@]}"; do
  t=${entry%%:*}
  if wait "${pids[$i]}"; then
    echo "$t: $(grep -m1 -o 'Done [0-9]* runs in [0-9]* second(s)' "$BUILD/$t.log" || echo done)"
  else
    echo "$t: FAILED (log $BUILD/$t.log)"
    tail -n 40 "$BUILD/$t.log"
    failed=1
  fi
  i=$((i + 1))
done
exit "$failed"
