#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz and runs every one of them for
# SECONDS (default 60) side by side, each from its seeds in tests/fuzz/corpus/<target>.
# New inputs go to build-fuzz/fuzz-run/corpus, crashes to build-fuzz/fuzz-run/crashes.
# Prints runs, coverage and crashes per target; fails when any target crashed.
#
#   tests/fuzz/run.sh 300            # five minutes each
#   tests/fuzz/run.sh 60 markdown    # one target
#   tests/fuzz/run.sh --build-only   # build every target and stop (CI)
set -euo pipefail
cd "$(dirname "$0")/../.."
build_only=false
if [[ "${1:-}" == "--build-only" ]]; then
  build_only=true
  shift
fi
seconds=${1:-60}
shift || true
targets=("$@")
((${#targets[@]})) || targets=(json url streams markdown image update_feed defaults books segmentation answers)

bash scripts/install-deps.sh

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVESK_FUZZ=ON \
  -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_BENCH=OFF -DVESK_BUILD_TOOLS=OFF >/dev/null
cmake --build build-fuzz --parallel "${VESK_FUZZ_JOBS:-$(nproc)}"
! $build_only || exit 0

out=build-fuzz/fuzz-run
export QT_QPA_PLATFORM=offscreen
for t in "${targets[@]}"; do
  mkdir -p "$out/corpus/$t" "$out/crashes/$t"
  # Long enough for a runaway answer, short enough to keep each run quick.
  build-fuzz/tests/fuzz/fuzz_"$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$out/crashes/$t/" \
    "$out/corpus/$t" "tests/fuzz/corpus/$t" >"$out/$t.log" 2>&1 &
done
wait || true

failed=0
printf '%-12s %12s %8s %8s %8s %6s\n' target runs cov ft crashes slow
for t in "${targets[@]}"; do
  log="$out/$t.log"
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || echo '?')
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || echo '?')
  # Crashes, leaks, time-outs and running out of memory fail; slow inputs are only counted.
  crashes=$(find "$out/crashes/$t" -type f ! -name 'slow-unit-*' | wc -l)
  slow=$(find "$out/crashes/$t" -type f -name 'slow-unit-*' | wc -l)
  printf '%-12s %12s %8s %8s %8s %6s\n' "$t" "$runs" "$cov" "$ft" "$crashes" "$slow"
  ((crashes == 0)) || failed=1
done
exit $failed
