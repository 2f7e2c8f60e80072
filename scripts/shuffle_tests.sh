#!/usr/bin/env bash
# Runs each test program of a build once whole, its tests in a shuffled
# order, several programs at a time. CTest runs every test in a process of
# its own; here the tests of a program share one process, so a test that
# passes only before or after another (state one leaves behind, or needs
# another to have left) fails here.
#
# Usage: scripts/shuffle_tests.sh [BUILD_DIR]   (default: build/)
#   SEED   the order (gtest's shuffle seed, 1 to 99999); by default a new
#          one each run, printed first so that a failing order can be run
#          again with SEED=N
#   JOBS   programs run at once (default: the number of cores)
#   LIMIT  seconds one program may take before it is stopped (default 600)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
seed=${SEED:-$(( ((RANDOM << 15) | RANDOM) % 99999 + 1 ))}
jobs=${JOBS:-$(nproc)}
limit=${LIMIT:-600}

# The largest programs first: they take longest, and start at once.
mapfile -t programs < <(find "$build/tests" -name '*_tests' -type f -perm -u+x -printf '%s %p\n' |
                        sort -rn | cut -d' ' -f2-)
if [ "${#programs[@]}" -eq 0 ]; then
  echo "shuffle_tests: no test programs under $build/tests" >&2
  exit 1
fi

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
echo "shuffle_tests: ${#programs[@]} programs, seed $seed (SEED=$seed $0 $build repeats this order)"

# One program, in its own folder as CTest runs it; its status goes to a
# file named after it.
run_one() {
  local program=$1 name
  name=$(basename "$program")
  local started=$SECONDS status=0
  (cd "$(dirname "$program")" &&
   timeout --kill-after=10 "$limit" "$program" --gtest_shuffle --gtest_random_seed="$seed" \
     >"$logs/$name.log" 2>&1) || status=$?
  echo "$status" >"$logs/$name.status"
  local verdict=passed
  [ "$status" -eq 0 ] || verdict="FAILED (status $status)"
  [ "$status" -eq 124 ] && verdict="FAILED (stopped after $limit s)"
  echo "shuffle_tests: $name $verdict in $((SECONDS - started)) s"
}

running=0
for program in "${programs[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_one "$program" &
  running=$((running + 1))
done
wait

failed=0
for program in "${programs[@]}"; do
  name=$(basename "$program")
  status=$(cat "$logs/$name.status" 2>/dev/null || echo 1)
  [ "$status" -eq 0 ] && continue
  failed=$((failed + 1))
  echo "---- $name, seed $seed: failed tests, then the end of its output"
  grep -F '[  FAILED  ]' "$logs/$name.log" | sort -u || true
  tail -n 60 "$logs/$name.log"
done
if [ "$failed" -gt 0 ]; then
  echo "shuffle_tests: $failed of ${#programs[@]} programs failed with seed $seed"
  exit 1
fi
echo "shuffle_tests: all ${#programs[@]} programs passed with seed $seed"
