#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR). Extra arguments go to CMake.
# TARGETS (space-separated) builds only those targets instead of all.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
. "$root/scripts/ccache_env.sh"
cmake -S "$root" -B "$build" -G Ninja "$@"
# shellcheck disable=SC2086 # the targets are split on purpose
cmake --build "$build" -j "${JOBS:-$(nproc)}" ${TARGETS:+--target $TARGETS}
