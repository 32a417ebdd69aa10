#!/usr/bin/env bash
# The live spectrum page (web/) in headless Chromium through chromedriver, served from
# 127.0.0.1 by web/serve.mjs, both started and stopped by the test: a generated WAV with
# known tones, the detected peaks read back, a notch set while it plays, a screenshot
# (build/web-test/page.png), one block's spectrum against the native library's bits, and the
# microphone (Chromium's fake capture device).
#   scripts/test-web.sh [WASM_BUILD_DIR] [LINUX_BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
wasm=${1:-build/wasm}
linux=${2:-build/linux}
VANTOREL_PACKAGE="$PWD/$wasm/npm" RFFT_BITS="$PWD/$linux/bin/rfft_bits" WORK_DIR="$PWD/build/web-test" \
  node --test web/test/page.test.mjs
