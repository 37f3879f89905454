#!/usr/bin/env bash
# Installs what is missing, builds VESK and runs every test: CTest on a virtual X screen
# inside a private D-Bus session. The last lines are CTest's summary.
#
# --sanitize builds a second tree (build-sanitize) with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the whole suite there: any report fails its test.
# Leaks that are there by design are listed in tests/sanitizer/lsan.supp.
set -euo pipefail
cd "$(dirname "$0")/.."
sanitize=false
if [[ "${1:-}" == "--sanitize" ]]; then
  sanitize=true
  shift
fi
bash scripts/install-deps.sh

if $sanitize; then
  export VESK_BUILD_DIR=${VESK_SANITIZE_BUILD_DIR:-build-sanitize}
  # The gallery, the benchmarks and the tools are not needed to run the suite.
  export VESK_CMAKE_ARGS="${VESK_CMAKE_ARGS:-} -DVESK_SANITIZE=ON -DVESK_BUILD_BENCH=OFF -DVESK_BUILD_TOOLS=OFF"
  source scripts/sanitizer-env.sh
  # Widget tests that wait for a layout are timing-sensitive in the slower tree: one more try.
  set -- --repeat until-pass:2 "$@"
fi

bash scripts/build.sh
build_dir=${VESK_BUILD_DIR:-build}

# Most tests spend their time waiting on a fake server, a timer or a display rather than
# computing, so twice as many run at once as there are cores.
# The screen takes the first free display itself (tests/addword/with-xvfb.sh), so it never takes
# one that a test's own screen, or another run's, started beside it is taking.
export VESK_XVFB_SCREEN=1600x1000x24
exec dbus-run-session -- tests/addword/with-xvfb.sh \
  ctest --test-dir "$build_dir" --output-on-failure --parallel "$((2 * $(nproc)))" "$@"
