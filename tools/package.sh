#!/bin/bash
# Builds the Debian package of the game: a Release build in build-package/, packed by CPack into
# grimbeak_VERSION_ARCH.deb in the top folder. Install it with: sudo apt-get install ./grimbeak_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DGRIMBEAK_BENCH=OFF >/dev/null
ninja -C build-package grimbeak grimbeak_package_files
(cd build-package && cpack -G DEB -B "$PWD/cpack" >/dev/null)
deb=$(ls -t build-package/cpack/grimbeak_*.deb | head -n 1)
rm -f grimbeak_*.deb  # an older package left here would be installed alongside by ./grimbeak_*.deb
cp "$deb" .
echo "built $(basename "$deb")"
