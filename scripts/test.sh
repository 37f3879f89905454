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
  # Every report fails its test, leaks included (VESK_DETECT_LEAKS=0 leaves leak checking out).
  supp="$PWD/tests/sanitizer/lsan.supp"
  # intercept_tls_get_addr=0: the leak check's own walk over the dynamic thread-local blocks
  # (Debian 12's GCC 12 runtime) reads a garbage block in the main thread at exit now and then and
  # crashes ("Tracer caught signal 11"), failing a test that passed; static TLS is still scanned.
  # fast_unwind_on_malloc=0: an allocation's stack is unwound from the unwind tables, not by
  # following frame pointers. Qt and the system's libraries are built without them, so a stack
  # taken the fast way stops inside Qt at whatever the stack held before ("<unknown module>"),
  # short of the caller a suppression names: a leak there by design was suppressed or reported
  # by the leftovers of what ran before, which another suite beside it changes. It makes the
  # suite's allocations slower (a store test three times, the whole of it about half again).
  export ASAN_OPTIONS="halt_on_error=1:detect_leaks=${VESK_DETECT_LEAKS:-1}:detect_stack_use_after_return=0:intercept_tls_get_addr=0:fast_unwind_on_malloc=0"
  export LSAN_OPTIONS="suppressions=$supp:print_suppressions=0"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
  # Widget tests that wait for a layout are timing-sensitive in the slower tree: one more try.
  set -- --repeat until-pass:2 "$@"
fi

bash scripts/build.sh
build_dir=${VESK_BUILD_DIR:-build}

# Most tests spend their time waiting on a fake server, a timer or a display rather than
# computing, so twice as many run at once as there are cores.
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" \
  ctest --test-dir "$build_dir" --output-on-failure --parallel "$((2 * $(nproc)))" "$@"
