#!/usr/bin/env bash
# Configures and builds VESK into ./build (or $VESK_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${VESK_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${VESK_BUILD_TYPE:-Debug}" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
