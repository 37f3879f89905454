# The sanitizers' settings for a run of the sanitized tree (build-sanitize), sourced by
# scripts/test.sh --sanitize and scripts/stress-tests.sh --sanitize from the project's root.
supp="$PWD/tests/sanitizer/lsan.supp"
# Every report fails its test, leaks included (VESK_DETECT_LEAKS=0 leaves leak checking out).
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
