#!/usr/bin/env bash
# Installs what Trimora needs on Debian, builds it, and then either runs the
# tests ("test") or starts the program ("run").
set -euo pipefail
cd "$(dirname "$0")/.."

what=${1:-test}
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-webengine-dev libgl-dev
  libjpeg62-turbo-dev libpng-dev zlib1g-dev libzopfli-dev libdeflate-dev
  libcurl4-openssl-dev libssl-dev  # libssl-dev: the tests' TLS server
  libgtest-dev
  dpkg-dev file  # for `cpack -G DEB`: the package's dependencies
)
# The install test checks the desktop entry and the metainfo with their
# validators; the duplicate's tests make a small FAT disk, which ignores
# letter case, and mount it in user space where the kernel cannot.
if [ "$what" = test ]; then packages+=(desktop-file-utils appstream dosfstools fusefat); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${packages[@]}"

# The parser checks of the tests run on Node.js; use the machine's own node
# when it has one.
if [ "$what" = test ]; then
  if ! command -v npm >/dev/null 2>&1; then
    "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends nodejs npm
  fi
  for tools in tests/tools*/; do
    if [ -f "$tools/package-lock.json" ]; then
      npm ci --prefix "$tools" --no-audit --no-fund
    fi
  done
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build

case "$what" in
  test)
    QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure --timeout 300 -j "$(nproc)"
    ;;
  run)
    exec ./build/src/ui/trimora
    ;;
  *)
    echo "usage: $0 test|run" >&2
    exit 2
    ;;
esac
