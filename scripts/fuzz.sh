#!/usr/bin/env bash
# Builds the engine's libFuzzer target with clang and runs it (60 s by
# default, FUZZ_SECONDS to change) from the seed corpus. Fails on any crash.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
"$root/scripts/setup.sh"
. "$root/scripts/ccache_env.sh"
# The fuzzer's instrumentation needs clang, so the engine is compiled here
# again (line tables only, as in CI's other builds); ccache keeps that
# cheap from the second run on.
cmake -S "$root/tests/fuzz" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
  "-DCMAKE_EXE_LINKER_FLAGS=$(command -v mold >/dev/null && echo -fuse-ld=mold)" >/dev/null
cmake --build "$build" -j "${JOBS:-4}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/tests/fuzz/corpus/"* "$work/"
# The engine prints trace lines on standard output; keep only the fuzzer's report.
"$build/engine_fuzz" -max_total_time="$seconds" -max_len=3100 -print_final_stats=1 "$work" >/dev/null
echo "engine fuzzing: ${seconds} s without a crash"
