#!/usr/bin/env bash
# Builds the Debian package velmora_<version>_amd64.deb from a Release build of the program (the folder
# ./run.sh builds in) and prints its path. Install it with
#   sudo apt install ./build-release/velmora_<version>_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
build=${VELMORA_PACKAGE_BUILD_DIR:-build-release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target velmora velmora_package_docs --parallel "$(nproc)"
cd "$build"
cpack -G DEB >/dev/null
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' CPackConfig.cmake)
package="$PWD/velmora_${version}_$(dpkg --print-architecture).deb"
test -f "$package"
echo "$package"
