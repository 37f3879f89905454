#!/usr/bin/env bash
# Configures and builds VESK into ./build (or $VESK_BUILD_DIR). $VESK_CMAKE_ARGS adds
# configure options (the sanitized tree uses it).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${VESK_BUILD_DIR:-build}
read -r -a extra <<< "${VESK_CMAKE_ARGS:-}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${VESK_BUILD_TYPE:-Debug}" "${extra[@]}" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
