#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz) and runs each of them from a copy
# of its seed corpus, several at once. Fails when any target finds a crash,
# a leak, a timeout or an out-of-memory, and names the target and the input.
#
#   FUZZ_BUILD_DIR  the build folder: one configured with -DFUZZ=ON (clang,
#                   -DASAN=ON) is reused as it is; any other folder is
#                   configured so (default build-fuzz)
#   FUZZ_SECONDS    run time of each target (default 30)
#   FUZZ_TARGETS    the targets to run (default every one built)
#   JOBS            targets run at once (default the number of cores)
#   BUILD_JOBS      compile jobs (default 3)
#   FUZZ_NO_BUILD   set: run the targets as they are built
#   FUZZ_TIMEOUT    seconds one input may take before it counts as a hang (10)
#   FUZZ_RSS_MB     memory limit of each target in MB (2048)
#   FUZZ_KEEP       a folder to keep the grown corpora and logs in
#   FUZZ_FINDINGS   where the inputs of findings are kept (default
#                   <build>/fuzz-findings/<target>/)
#
# Standard output carries only the fuzzers' reports: what the targets print
# themselves is dropped, and each target's own libFuzzer log is shown only
# when it found something.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-30}
jobs=${JOBS:-$(nproc)}
timeout=${FUZZ_TIMEOUT:-10}
rss=${FUZZ_RSS_MB:-2048}
findings_root=${FUZZ_FINDINGS:-$build/fuzz-findings}

. "$root/scripts/ccache_env.sh"
if ! grep -qs '^FUZZ:BOOL=ON' "$build/CMakeCache.txt"; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DASAN=ON -DFUZZ=ON -DWERROR=ON -DORVIX_LINE_DEBUG_INFO=ON >/dev/null
fi
[[ -n ${FUZZ_NO_BUILD:-} ]] || cmake --build "$build" -j "${BUILD_JOBS:-3}" --target fuzz_targets >/dev/null

targets=${FUZZ_TARGETS:-$(cd "$root/tests/fuzz" && ls -1 *_fuzz.cpp | sed 's/\.cpp$//')}
work=${FUZZ_KEEP:-$(mktemp -d)}
[[ -n ${FUZZ_KEEP:-} ]] || trap 'rm -rf "$work"' EXIT
mkdir -p "$work"

# The longest input each target reads whole (the engine's frame and
# packet sizes, the IM body); the others use libFuzzer's default.
max_len() {
  case $1 in
    engine_fuzz) echo 3100 ;;
    session_fuzz) echo 2504 ;;
    *) echo 4096 ;;
  esac
}

run_one() {
  local t=$1 dir=$work/$1 found=$findings_root/$1
  rm -rf "$found"
  mkdir -p "$dir/corpus" "$found"
  cp "$root/tests/fuzz/corpus/$t/"* "$dir/corpus/"
  local rc=0
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0} \
  UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    "$build/tests/fuzz/$t" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb="$rss" \
    -max_len="$(max_len "$t")" -print_final_stats=1 -artifact_prefix="$found/" \
    "$dir/corpus" >/dev/null 2>"$dir/log" || rc=$?
  echo "$rc" >"$dir/rc"
}

running=0
for t in $targets; do
  if [[ ! -x $build/tests/fuzz/$t ]]; then
    echo "fuzz: no target $t in $build" >&2
    exit 2
  fi
  run_one "$t" &
  running=$((running + 1))
  if ((running >= jobs)); then
    wait -n || true
    running=$((running - 1))
  fi
done
wait

failed=0
for t in $targets; do
  dir=$work/$t
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -1)
  findings=$(find "$findings_root/$t" -type f | sort)
  if [[ $(cat "$dir/rc") != 0 || -n $findings ]]; then
    failed=1
    echo "=== $t: FOUND A FAULT (exit $(cat "$dir/rc"))"
    # The report: from the sanitiser's or libFuzzer's first line on.
    awk '/^==[0-9]+==|runtime error:|^finding:|ERROR: libFuzzer|^terminate called|^SUMMARY/ {on=1} on' "$dir/log" | head -150
    for f in $findings; do
      echo "=== $t: input $f"
      od -A d -c "$f" | head -20
    done
  else
    echo "$t: ${seconds} s, ${execs:-?} inputs, no finding"
  fi
done
if ((failed)); then
  echo "(replay an input: $build/tests/fuzz/<target> <input>)"
  exit 1
fi
