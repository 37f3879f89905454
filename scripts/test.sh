#!/usr/bin/env bash
# Installs what is missing, builds VESK and runs every test: CTest on a virtual X screen
# inside a private D-Bus session. The last lines are CTest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
build_dir=${VESK_BUILD_DIR:-build}

exec dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" \
  ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" "$@"
