#!/usr/bin/env bash
# Runs each test program of a build once whole, its tests in a shuffled
# order, several programs at a time. CTest runs every test in a process of
# its own; here the tests of a program share one process, so a test that
# passes only before or after another (state one leaves behind, or needs
# another to have left) fails here.
#
# Usage: scripts/shuffle_tests.sh [--seeds N] [BUILD_DIR]   (default: build/)
#   SEED   the order (gtest's shuffle seed, 1 to 99999); by default the
#          commit's own, derived from the checkout's HEAD, so that the same
#          commit always runs the same order (a red CI run is repeated
#          exactly by running the script on that commit); printed first, so
#          that a failing order can be run again with SEED=N
#   SEEDS  (or --seeds N) runs N orders in a row: the first is the one
#          above, the others follow from it (the same N orders each time
#          for the same commit). Each seed's failed programs are printed as
#          it ends, and all of them at the end. Default 1.
#   JOBS   programs run at once (default: the number of cores)
#   LIMIT  seconds one program may take before it is stopped (default 600)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

count=${SEEDS:-1}
build_arg=
while [ "$#" -gt 0 ]; do
  case $1 in
    --seeds) [ "$#" -ge 2 ] || { echo "shuffle_tests: --seeds needs a count" >&2; exit 2; }
             count=$2; shift 2 ;;
    --seeds=*) count=${1#--seeds=}; shift ;;
    -h|--help) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"; exit 0 ;;
    *) if [ -n "$build_arg" ]; then echo "shuffle_tests: one build folder only" >&2; exit 2; fi
       build_arg=$1; shift ;;
  esac
done
if ! [[ "$count" =~ ^[0-9]+$ ]] || [ "$count" -lt 1 ]; then
  echo "shuffle_tests: the count of seeds must be a whole number from 1 ('$count')" >&2
  exit 2
fi
build=$(cd "${build_arg:-$root/build}" && pwd)
jobs=${JOBS:-$(nproc)}
[[ "$jobs" =~ ^[0-9]+$ ]] && [ "$jobs" -ge 1 ] || jobs=1
limit=${LIMIT:-600}

# The commit's seed: the first 28 bits of its hash, folded into 1..99999.
# Outside a git checkout a new one each run.
commit=$(git -C "$root" rev-parse --verify -q HEAD 2>/dev/null || true)
if [ -n "${SEED:-}" ]; then
  if ! [[ "$SEED" =~ ^[0-9]+$ ]] || [ "$SEED" -lt 1 ] || [ "$SEED" -gt 99999 ]; then
    echo "shuffle_tests: SEED must be a whole number from 1 to 99999 ('$SEED')" >&2
    exit 2
  fi
  first=$((10#$SEED))
  origin="SEED"
elif [ -n "$commit" ]; then
  first=$(( 16#${commit:0:7} % 99999 + 1 ))
  origin="commit ${commit:0:12}"
else
  first=$(( ((RANDOM << 15) | RANDOM) % 99999 + 1 ))
  origin="random: no git checkout"
fi
# The k-th order after the first; 7919 is prime to 99999, so the first
# 99999 of them are all different.
seed_at() { echo $(( (first - 1 + $1 * 7919) % 99999 + 1 )); }

# The largest programs first: they take longest, and start at once.
mapfile -t programs < <(find "$build/tests" -name '*_tests' -type f -perm -u+x -printf '%s %p\n' |
                        sort -rn | cut -d' ' -f2-)
if [ "${#programs[@]}" -eq 0 ]; then
  echo "shuffle_tests: no test programs under $build/tests" >&2
  exit 1
fi

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# One program, in its own folder as CTest runs it; its status goes to a
# file named after it in the seed's folder.
run_one() {
  local program=$1 seed=$2 out=$3 name
  name=$(basename "$program")
  local started=$SECONDS status=0
  (cd "$(dirname "$program")" &&
   timeout --kill-after=10 "$limit" "$program" --gtest_shuffle --gtest_random_seed="$seed" \
     >"$out/$name.log" 2>&1) || status=$?
  echo "$status" >"$out/$name.status"
  local verdict=passed
  [ "$status" -eq 0 ] || verdict="FAILED (status $status)"
  [ "$status" -eq 124 ] && verdict="FAILED (stopped after $limit s)"
  echo "shuffle_tests: $name $verdict in $((SECONDS - started)) s"
}

# Every program with the seed; prints what failed, and the seed's line of
# failed programs goes to $logs/summary. False when one failed.
run_seed() {
  local seed=$1 out="$logs/$1"
  mkdir -p "$out"
  echo "shuffle_tests: ${#programs[@]} programs, seed $seed (SEED=$seed $0 $build repeats this order)"
  local program
  for program in "${programs[@]}"; do
    # Counted from the jobs still running: a count kept by hand drifts
    # when one wait sees two programs end.
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
      wait -n || true
    done
    run_one "$program" "$seed" "$out" &
  done
  wait

  local failed=() name status
  for program in "${programs[@]}"; do
    name=$(basename "$program")
    status=$(cat "$out/$name.status" 2>/dev/null || echo 1)
    [ "$status" -eq 0 ] && continue
    failed+=("$name")
    echo "---- $name, seed $seed: failed tests, their failures, then the end of its output"
    grep -F '[  FAILED  ]' "$out/$name.log" | sort -u || true
    # Each failed check with the lines that say what it found.
    grep -A 6 -E '^[^ ]+:[0-9]+: Failure$' "$out/$name.log" | head -n 120 || true
    echo "----"
    tail -n 60 "$out/$name.log"
  done
  if [ "${#failed[@]}" -gt 0 ]; then
    echo "shuffle_tests: ${#failed[@]} of ${#programs[@]} programs failed with seed $seed: ${failed[*]}"
    echo "seed $seed: ${failed[*]}" >>"$logs/summary"
    return 1
  fi
  echo "shuffle_tests: all ${#programs[@]} programs passed with seed $seed"
  return 0
}

[ "$count" -gt 1 ] && echo "shuffle_tests: $count orders, the first seed $first ($origin)" ||
  echo "shuffle_tests: seed $first ($origin)"
bad=0
for ((k = 0; k < count; k++)); do
  run_seed "$(seed_at "$k")" || bad=$((bad + 1))
done
if [ "$count" -gt 1 ]; then
  if [ "$bad" -gt 0 ]; then
    echo "shuffle_tests: $bad of $count seeds had failures:"
    cat "$logs/summary"
  else
    echo "shuffle_tests: every program passed with all $count seeds (the first $first)"
  fi
fi
[ "$bad" -eq 0 ]
