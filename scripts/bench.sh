#!/usr/bin/env bash
# Builds every benchmark, runs each one and prints a table of the figures
# against their goals, then the lines in which the other programs judge
# themselves. Run it on an idle machine: the figures are timings.
#
#   scripts/bench.sh           the full runs (a few minutes)
#   scripts/bench.sh --brief   each program on small data for a few
#                              iterations: shows that every one still builds
#                              and runs; no figure is judged (CI runs this)
#
# BUILD_DIR picks the build folder, JOBS the build's parallel jobs. The
# answer is 1 when a program fails, and in a full run also when a figure
# misses its goal.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
brief=0
[[ "${1:-}" == "--brief" ]] && brief=1
. "$root/scripts/ccache_env.sh"
cmake -S "$root" -B "$build" -G Ninja -DBUILD_BENCHMARKS=ON >/dev/null
programs=()
for src in "$root"/bench/*_bench.cpp; do programs+=("$(basename "$src" .cpp)"); done
programs+=(transfer_bench)
grep -q '^store_sqlcipher_bench:' <(ninja -C "$build" -t targets all 2>/dev/null) && programs+=(store_sqlcipher_bench)
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target "${programs[@]}" >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

path_of() {
  case "$1" in
    transfer_bench) echo "$build/bench/transfer/transfer_bench" ;;
    store_sqlcipher_bench) echo "$build/bench/sqlcipher/store_sqlcipher_bench" ;;
    *) echo "$build/bench/$1" ;;
  esac
}

# The arguments of each program: the full run, or the brief one.
args_of() {
  if [[ $brief == 0 ]]; then
    case "$1" in
      # Only the paired runs, which give the two figures judged here
      # (scripts/store_bench.sh shows the stores' own timings too).
      store_bench) echo "--benchmark_filter=^\$" ;;
      # The repetitions of the stores' runs take turns, so a change in the
      # machine's speed during the run meets every store alike.
      store_sqlcipher_bench) echo "--benchmark_enable_random_interleaving=true" ;;
    esac
    return
  fi
  case "$1" in
    store_bench) echo "--benchmark_min_time=0.01 --pairs=1" ;;
    store_sqlcipher_bench) echo "--benchmark_min_time=0.01" ;;
    engine_bench) echo "--benchmark_min_time=0.01 --rounds=2" ;;
    search_bench) echo "--records=2000 --conversations=20 --big=500 --queries=2" ;;
    directory_bench) echo "--employees=2000 --depts=40 --queries=5 --page=500" ;;
    chat_bench) echo "--big=1000 --small=10 --opens=3 --back=10" ;;
    transfer_bench) echo "--benchmark_filter=^\$ --rounds=1" ;;
    image_cache_bench) echo "--requests=1000 --addresses=50 --burst=50" ;;
    app_memory_bench) echo "--wait=0.2" ;;
    ack_bench) echo "--messages=10 --reconnects=1" ;;
    batch_read_bench) echo "--rounds=2" ;;
    *) echo "--benchmark_min_time=0.01" ;;
  esac
}

# How many times a full run starts the program. The engine's ratio is taken
# from the one of five runs in which raw AES ran fastest: on a virtual
# machine a run mostly keeps the host core it started on, and on a core
# shared with a busy neighbour for the whole run both roads slow down, the
# engine's own instructions more than the cipher's (about 0.82 there against
# 0.90 on a core of its own). The choice goes by the baseline's speed alone,
# never by the ratio.
#
# The store's paired figures are the median of five runs' own figures: the
# queries' figure moves between runs of the same code by more than between
# the pairs of one run (1.000 to 1.044 against 1.01 to 1.02 in a run), both
# ways alike.
runs_of() {
  if [[ $brief == 1 ]]; then
    echo 1
    return
  fi
  case "$1" in
    engine_bench) echo 5 ;;
    store_bench) echo 5 ;;
    *) echo 1 ;;
  esac
}

failed=0
for program in "${programs[@]}"; do
  start=$(date +%s%N)
  rows=
  [[ $brief == 1 ]] && rows=1000
  status=ok
  : >"$out/$program.txt"
  for ((run = 0; run < $(runs_of "$program"); ++run)); do
    code=0
    # shellcheck disable=SC2046
    STORE_BENCH_ROWS=$rows "$(path_of "$program")" $(args_of "$program") >>"$out/$program.txt" \
      2>"$out/$program.err" || code=$?
    if [[ $code != 0 ]]; then
      status="FAILED (exit $code)"
      failed=1
      break
    fi
  done
  tenths=$((($(date +%s%N) - start) / 100000000))
  printf '%-24s %-16s %5d.%d s\n' "$program" "$status" $((tenths / 10)) $((tenths % 10))
  [[ $status == ok ]] || tail -5 "$out/$program.err" "$out/$program.txt" >&2
done
if [[ $brief == 1 ]]; then
  exit $failed
fi

echo
python3 - "$out" <<'PY' || failed=1
import os, re, sys

out = sys.argv[1]

def text(program):
    try:
        return open(os.path.join(out, program + ".txt")).read()
    except OSError:
        return ""

def found(pattern, program, group=1):
    m = re.search(pattern, text(program), re.M)
    return float(m.group(group)) if m else None

# The store's two figures come from its paired runs (each pair times the
# enciphered store and stock SQLite one right after the other), the median
# of the runs' figures.
def ratio(kind):
    runs = sorted(float(v) for v in re.findall(r"^paired %s, enciphered / stock: (\S+)" % kind,
                                               text("store_bench"), re.M))
    return runs[len(runs) // 2] if runs else None

def engine_ratio():
    # Each run prints its raw AES rate, then its ratio.
    runs = re.findall(r"raw AES-128-ECB round trips/s on the same bytes:\s+(\S+)\nratio engine/raw: (\S+)",
                      text("engine_bench"))
    return float(max(runs, key=lambda run: float(run[0]))[1]) if runs else None

# The message search over every record comes first in the search output;
# its "ASCII word" row holds the store's p50 and p95.
search = found(r"^message search over every record.*?\n(?:.*\n)*?\s+ASCII word\s+\S+\s+(\S+)", "search_bench")

figures = [
    ("store inserts, enciphered / stock", ratio("inserts"), "<=", 1.03, ""),
    ("store queries, enciphered / stock", ratio("queries"), "<=", 1.03, ""),
    ("engine frames / raw AES-128-ECB", engine_ratio(), ">=", 0.90, ""),
    ("message search, ASCII word, store p95", search, "<=", 25.0, " ms"),
    ("directory pinyin search in re-sync, p95",
     found(r"during \d+ background re-syncs: .*pinyin search p95 (\S+) ms", "directory_bench"), "<=", 5.0, " ms"),
    ("image cache, memory hit p95", found(r"^image cache: memory hit p95 (\S+) ms", "image_cache_bench"), "<=", 0.05, " ms"),
    ("image cache, disk hit p95", found(r"^image cache: disk hit p95 (\S+) ms", "image_cache_bench"), "<=", 2.0, " ms"),
    ("image cache, fetched again while fetching",
     found(r"^image cache: \d+ fetches for \d+ addresses, (\d+) fetched again", "image_cache_bench"), "<=", 0, ""),
    ("scan pipeline / library on the cut window", found(r"^scan: pipeline / library (\S+),", "scan_bench"), "<=", 1.2, ""),
    ("scan pipeline, frames a second on one core",
     found(r"^scan: pipeline / library \S+, (\S+) frames a second", "scan_bench"), ">=", 30.0, ""),
    # Memory, from each process's own accounting.
    ("directory in memory, bytes a person",
     found(r"^in-memory directory: (\S+) bytes a person", "directory_bench"), "<=", 400, " B"),
    ("open chat, 100,000 records, last 100 shown",
     found(r"^open chat of \d+ records showing its last \d+: (\S+) MB", "chat_bench"), "<=", 20.0, " MB"),
    ("chats list of 5,000 conversations",
     found(r"^chats list of 5000 conversations: (\S+) MB", "chats_bench"), "<=", 10.0, " MB"),
    # The receive acknowledgements' pace, in the first session and after
    # ten reconnections of one process.
    ("acknowledgement p95 after 10 reconnects",
     found(r"^acknowledgement of a live message, after 10 reconnects: p50 \S+ ms, p95 (\S+) ms", "ack_bench"),
     "<=", 50.0, " ms"),
    ("acknowledgement p95, later / first",
     found(r"^acknowledgement p95, later / first: (\S+)", "ack_bench"), "<=", 1.2, ""),
    # The first screens' reads while the login's offline batch is stored.
    ("screen read during a 2,000-record batch, p95",
     found(r"^screen read during an offline batch of 2000 records: p50 \S+ ms, p95 (\S+) ms", "batch_read_bench"),
     "<=", 50.0, " ms"),
    ("--once, peak resident",
     found(r"^application --once .*: peak resident (\S+) MB", "app_memory_bench"), "<=", 25.0, " MB"),
    ("console, login and its five tabs, peak",
     found(r"^console after the login .*: peak resident (\S+) MB", "app_memory_bench"), "<=", 40.0, " MB"),
]
missed = 0
print("%-42s %12s %12s  %s" % ("figure", "measured", "goal", "met"))
for name, value, op, goal, unit in figures:
    met = value is not None and (value <= goal if op == "<=" else value >= goal)
    missed += not met
    shown = "%.3f%s" % (value, unit) if value is not None else "missing"
    print("%-42s %12s %12s  %s" % (name, shown, "%s %g%s" % (op, goal, unit), "yes" if met else "NO"))

print("\nwhat the other programs print about their own goals:")
for program in sorted(f[:-4] for f in os.listdir(out) if f.endswith(".txt")):
    for line in text(program).splitlines():
        if re.search(r"\((goal|target)|at most \d|same first rows", line) and "ratio engine/raw" not in line:
            print("  %-16s %s" % (program.replace("_bench", ""), line.strip()))
sys.exit(1 if missed else 0)
PY
exit $failed
