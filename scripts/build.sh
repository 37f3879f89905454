#!/usr/bin/env bash
# Configures and builds VESK into ./build (or $VESK_BUILD_DIR). $VESK_CMAKE_ARGS adds
# configure options (the sanitized tree uses it).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${VESK_BUILD_DIR:-build}
read -r -a extra <<< "${VESK_CMAKE_ARGS:-}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${VESK_BUILD_TYPE:-Debug}" "${extra[@]}" >/dev/null
if ! cmake --build "$build_dir" --parallel "$(nproc)"; then
  # A unity batch can fail where each of its sources compiles: two sources of one area with a
  # file-local helper of the same name. Build file by file then, so the run goes on.
  grep -q '^VESK_UNITY_BUILD:BOOL=ON$' "$build_dir/CMakeCache.txt" || exit 1
  echo "warning: the unity build failed; building each source on its own." \
       "Add the source that clashes to VESK_UNITY_SKIP in cmake/Vesk.cmake." >&2
  cmake -S . -B "$build_dir" -DVESK_UNITY_BUILD=OFF >/dev/null
  cmake --build "$build_dir" --parallel "$(nproc)"
fi
