#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with.
# Idempotent: packages already present are skipped, and apt-get update runs
# only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git ca-certificates
  gdb
  libsqlite3-dev sqlite3
  libssl-dev
  zlib1g-dev
  libminizip-dev
  libopencore-amrnb-dev
  libzxing-dev
  libcurl4-openssl-dev
  nlohmann-json3-dev
  libcpp-httplib-dev
  libicu-dev
  golang-github-mozillazg-go-pinyin-dev
  libstb-dev libpng-dev libjpeg-dev libgif-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  mold
  sox libsox-fmt-all
  libsqlcipher-dev
  openssl
  libcairo2-dev libpango1.0-dev fonts-wqy-microhei
  libgumbo-dev duktape-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
