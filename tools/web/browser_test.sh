#!/bin/bash
# The browser suite against the built site (tools/web.sh builds it): installs the suite's npm
# dependency from the committed lockfile, then drives headless Chromium, then runs the same
# visitor's flows in Firefox ESR and WebKitGTK (tools/web/engines_test.mjs). Every part runs;
# the suite fails if any did.
#   tools/web/browser_test.sh [SITE_DIR] [DESKTOP_RUNNER]
set -euo pipefail
cd "$(dirname "$0")/../.."
SITE="${1:-build-web/site}"
DESKTOP="${2:-build/grimbeak}"
if [ ! -x "$DESKTOP" ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  nice ninja -C build -j "${JOBS:-6}" grimbeak
fi
if [ ! -d tools/web/node_modules/ws ]; then
  (cd tools/web && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
rc=0
node tools/web/browser_test.mjs "$SITE" "$DESKTOP" build-web/test-out || rc=1
node tools/web/engines_test.mjs "$SITE" build-web/test-out firefox webkit || rc=1
exit $rc
