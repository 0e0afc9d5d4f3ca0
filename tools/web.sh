#!/bin/bash
# The browser build: builds the site into build-web/site (page, script, wasm, preloaded art and
# fonts, icons, web app manifest, service worker) and the headless runner for node.
#   tools/web.sh            build
#   tools/web.sh --serve [PORT]   build, then serve the site on http://127.0.0.1:PORT/ (8080)
#   tools/web.sh --test     build, then compare the node runner with the desktop runner and run
#                           the browser suite in headless Chromium, then its flows in Firefox ESR
#                           and WebKitGTK
# Installs what it needs (emscripten, chromium, ...) through apt, and builds SDL2 and co. from
# Debian's source packages into ${XDG_CACHE_HOME:-$HOME/.cache}/grimbeak-web once (a folder per
# configuration of theirs, tools/web/deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
MODE=build PORT=8080
case "${1:-}" in
  --serve) MODE=serve; PORT="${2:-8080}" ;;
  --test) MODE=test ;;
  "") ;;
  *) echo "usage: tools/web.sh [--serve [PORT] | --test]" >&2; exit 2 ;;
esac

PACKAGES=(emscripten node-acorn nodejs dpkg-dev cmake ninja-build fontconfig
          fonts-comic-neue fonts-leckerli-one fonts-dosis python3-fonttools)
command -v npm >/dev/null || PACKAGES+=(npm)  # (a node from elsewhere may bring its own npm)
[ "$MODE" = test ] && PACKAGES+=(chromium firefox-esr webkit2gtk-driver xvfb xauth)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get -o DPkg::Lock::Timeout=900 update -qq
  $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

export CACHE="${GRIMBEAK_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/grimbeak-web}"
export NODE_PATH=/usr/share/nodejs
export EM_CACHE="$CACHE/emcache"
PREFIX="$(tools/web/deps.sh | tail -1)"

B=build-web
JOBS="${JOBS:-$(( $(nproc) > 6 ? 6 : $(nproc) ))}"
# configured once, and again when the libraries' folder changes (their options changed)
if [ ! -e "$B/build.ninja" ] || ! grep -qxF "GRIMBEAK_WEB_PREFIX:UNINITIALIZED=$PREFIX" "$B/CMakeCache.txt"; then
  emcmake cmake -S . -B "$B" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DGRIMBEAK_WEB_PREFIX="$PREFIX" >/dev/null
fi
nice ninja -C "$B" -j "$JOBS" grimbeak grimbeak_web web_icon

# the site, made afresh: the page and what it needs beside the build's own output (the icons are
# rendered once into the build folder)
SITE="$B/site" ICONS="$B/icons"
rm -rf "$SITE"
mkdir -p "$SITE/fonts" "$ICONS"
cp web/index.html web/manifest.webmanifest "$SITE/"
cp assets/icon/grimbeak.svg "$SITE/icon.svg"
# (the loading screen's title font, cut down, is put there by finish.mjs: the page hands it to the game)
ICON() { node --no-experimental-fetch "$B/web_icon.js" assets/icon/grimbeak.svg "$ICONS/$1" "${@:2}"; }
for s in 180 192 512; do
  [ "$ICONS/icon-$s.png" -nt assets/icon/grimbeak.svg ] || ICON "icon-$s.png" "$s"
done
[ "$ICONS/icon-maskable-512.png" -nt assets/icon/grimbeak.svg ] || ICON icon-maskable-512.png 512 12 4fb8e6
cp "$ICONS"/*.png "$SITE/"
node tools/web/finish.mjs "$SITE" "$B/web-out" "$B/compressed"

case "$MODE" in
  serve) exec node tools/web/serve.mjs "$SITE" "$PORT" ;;
  test)
    tools/web/same_matches.sh
    tools/web/browser_test.sh ;;
esac
