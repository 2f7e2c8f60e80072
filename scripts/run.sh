#!/usr/bin/env bash
# Installs what is missing, builds, and runs the application's main job.
# Arguments go to the application (for example --once, --home DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" >/dev/null
exec "${BUILD_DIR:-$root/build}/src/app/tormi" "$@"
