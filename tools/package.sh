#!/bin/bash
# Builds the Debian package of the game: a Release build in build-package/ with Debian's hardening
# flags (dpkg-buildflags), the program in /usr/games, packed by CPack into grimbeak_VERSION_ARCH.deb
# in the top folder, then checked by lintian: any error or warning fails the build.
# Install it with: sudo apt-get install ./grimbeak_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DGRIMBEAK_BENCH=OFF \
  -DGRIMBEAK_BINDIR=games -DGRIMBEAK_PACKAGE_STRIP=ON \
  -DCMAKE_CXX_FLAGS="$CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" >/dev/null
ninja -C build-package -j"${JOBS:-6}" grimbeak shapes grimbeak_package_files
(cd build-package && cpack -G DEB -B "$PWD/cpack" >/dev/null)
deb=$(ls -t build-package/cpack/grimbeak_*.deb | head -n 1)
rm -f grimbeak_*.deb  # an older package left here would be installed alongside by ./grimbeak_*.deb
cp "$deb" .
echo "built $(basename "$deb")"
# errors and warnings fail; the notes lintian gives for information are shown only
if ! lintian --fail-on error,warning "$(basename "$deb")"; then
  echo "lintian found errors or warnings in $(basename "$deb")" >&2
  exit 1
fi
echo "lintian: no errors or warnings"
