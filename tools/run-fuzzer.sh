#!/usr/bin/env bash
# Runs one fuzzer for FUZZ_SECONDS seconds (60 where it is unset), from its
# seed corpus and the files named after it, and says in one line how many
# inputs it ran, on standard output and in BUILD_DIR/NAME.summary. New
# inputs go into BUILD_DIR/corpus/NAME, its log into BUILD_DIR/NAME.log, an
# input that breaks it into BUILD_DIR/artifacts/.
# The fuzz build's tests (label fuzz) run it, one for each fuzzer:
#   tools/run-fuzzer.sh FUZZER MAX_LEN BUILD_DIR SEED_CORPUS [SEED_FILE...]
set -euo pipefail
fuzzer="$1" max_len="$2" build="$3" seeds="$4"
shift 4

seconds="${FUZZ_SECONDS:-60}"
# libFuzzer takes 0 as no limit at all and stops at the first character
# that is not a digit: anything but a whole number from 1 would run for ever.
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
  echo "FUZZ_SECONDS must be a whole number of seconds from 1, not '$seconds'" >&2
  exit 2
fi

name="$(basename "$fuzzer")"
corpus="$build/corpus/$name"
log="$build/$name.log"
summary="$build/$name.summary"
rm -f "$summary"
mkdir -p "$corpus" "$build/artifacts"
[ $# -eq 0 ] || cp "$@" "$corpus/"

if ! "$fuzzer" -max_total_time="$seconds" -max_len="$max_len" -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$name-" "$corpus" "$seeds" > "$log" 2>&1; then
  tail -n 60 "$log"
  echo "$name found a fault; the input is in $build/artifacts/. Fix it, then keep the" \
    "input in fuzz/regressions/$name/ so that the test suite replays it." >&2
  exit 1
fi
runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
speed="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")"
printf '%-20s %10s inputs in %s s, %7s a second\n' "$name:" "$runs" "$seconds" "$speed" | tee "$summary"
