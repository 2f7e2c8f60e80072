#!/usr/bin/env bash
# Runs the storage benchmark on the enciphered store, stock SQLite and
# SQLCipher (same schema and workload) and prints the ratios.
# Builds the two programs first; BUILD_DIR picks the build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DBUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j "${JOBS:-4}" --target store_bench store_sqlcipher_bench >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# The repetitions take turns within each program (see scripts/bench.sh);
# store_bench then times the enciphered store against stock SQLite in
# pairs, which give the two ratios against stock.
"$build/bench/store_bench" --benchmark_enable_random_interleaving=true --benchmark_out="$out/store.json" \
  --benchmark_out_format=json >"$out/store.txt" 2>&1
"$build/bench/sqlcipher/store_sqlcipher_bench" --benchmark_enable_random_interleaving=true \
  --benchmark_out="$out/sqlcipher.json" --benchmark_out_format=json >/dev/null 2>&1
python3 - "$out/store.txt" "$out/store.json" "$out/sqlcipher.json" <<'PY'
import json, re, sys

paired = dict(re.findall(r"^paired (\w+), enciphered / stock: (\S+)", open(sys.argv[1]).read(), re.M))
best = {}
for path in sys.argv[2:]:
    for b in json.load(open(path))["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        name = b["run_name"].split("/")[0]
        t = b["real_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
        best[name] = min(best.get(name, t), t)

def show(kind, unit, scale):
    enc, stock, peer = (best["BM_%s_%s" % (kind, s)] for s in ("Enciphered", "Stock", "SQLCipher"))
    print("%-7s enciphered %9.2f %s   stock %9.2f %s   sqlcipher %9.2f %s" %
          (kind, enc * scale, unit, stock * scale, unit, peer * scale, unit))
    return enc / stock, peer / enc

insert_vs_peer = show("Insert", "ms", 1e3)[1]
query_vs_peer = show("Query", "us", 1e6)[1]
print()
print("inserts: enciphered / stock     = %s  (target <= 1.03; paired runs)" % paired.get("inserts", "?"))
print("queries: enciphered / stock     = %s  (target <= 1.03; paired runs)" % paired.get("queries", "?"))
print("inserts: sqlcipher / enciphered = %.2f   (target >= 1.3)" % insert_vs_peer)
print("queries: sqlcipher / enciphered = %.2f   (target >= 1.3)" % query_vs_peer)
PY
