#!/bin/bash
# Installs the Debian packages the game and its tests need (through sudo when not root).
set -euo pipefail
PACKAGES=(
  g++ cmake ninja-build pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libfontconfig-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-comic-neue fonts-leckerli-one fonts-dosis fonts-dejavu-core fontconfig
  xvfb xauth
  # the Debian package and its validators
  desktop-file-utils appstream dpkg-dev file lintian
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
