#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
# Extra arguments go to CMake (for example -DASAN=ON); BUILD_DIR picks the build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
BUILD_DIR=$build "$root/scripts/build.sh" "$@"
cd "$build"
ctest --output-on-failure -j "${JOBS:-$(nproc)}"
