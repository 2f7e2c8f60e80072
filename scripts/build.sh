#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR). Extra arguments go to CMake.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
. "$root/scripts/ccache_env.sh"
cmake -S "$root" -B "$build" -G Ninja "$@"
cmake --build "$build" -j "${JOBS:-$(nproc)}"
