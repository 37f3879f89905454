#!/usr/bin/env bash
# Runs test programs many times on two cores, under varied load, to find races before they land:
# a test that fails once in twenty fails CI every few runs.
#
#   scripts/stress-tests.sh [options] [TEST...]
#
# TEST names CTest tests (tst_wordsreloader, …); none means the whole suite. The tree is the one
# scripts/test.sh builds (build/, or build-sanitize/ with --sanitize); this script builds nothing.
#
# Each round runs the named tests once, the whole run pinned to two cores, under one of three
# loads, a third of the rounds each (--load picks one):
#   idle   the named tests, two at a time, and nothing else on the two cores;
#   suite  the named tests, two at a time, beside other programs of the suite run three at a time
#          (on a D-Bus session and X screen of their own); with the whole suite named, six at once;
#   build  the named tests, two at a time, beside a build of the program's core on the same cores.
# Busy loops alone hid a race that a build beside it showed, so the loads differ in kind.
#
# Options:
#   --runs N            rounds (default 30; 10 with --sanitize)
#   --sanitize          the sanitized tree, with the sanitizers' settings of scripts/test.sh
#   --cores LIST        the two cores (taskset list, default 0,1)
#   --load KIND         idle, suite, build or mixed (default: mixed, the three in turn)
#   --check-advances MS before every advance of a test's virtual clock, let the program run MS
#                       real milliseconds and report an advance that came before a sleeper due
#                       within it was asleep (VirtualClock's warning in the logs)
#   --logs DIR          where the rounds' logs go (default: a new folder under /tmp)
#
# At the end it prints, test by test, the failures out of the runs under each load, and keeps
# the output of every failed run in the logs folder. Exit status 1 when any run failed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

runs="" sanitize=false cores=0,1 load=mixed check_ms=0 logs=""
tests=()
while (($#)); do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --sanitize) sanitize=true; shift ;;
    --cores) cores=$2; shift 2 ;;
    --load) load=$2; shift 2 ;;
    --check-advances) check_ms=$2; shift 2 ;;
    --logs) logs=$2; shift 2 ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "stress-tests: unknown option $1 (see --help)" >&2; exit 2 ;;
    *) tests+=("$1"); shift ;;
  esac
done
case "$load" in idle|suite|build|mixed) ;; *) echo "stress-tests: --load is idle, suite, build or mixed" >&2; exit 2 ;; esac

if $sanitize; then
  build_dir=${VESK_SANITIZE_BUILD_DIR:-build-sanitize}
  runs=${runs:-10}
  source scripts/sanitizer-env.sh
else
  build_dir=${VESK_BUILD_DIR:-build}
  runs=${runs:-30}
fi
build_dir=$(realpath -m "$build_dir")
if [[ ! -f "$build_dir/CTestTestfile.cmake" ]]; then
  echo "stress-tests: no built tree at $build_dir: build it first (scripts/build.sh, or scripts/test.sh --sanitize)" >&2
  exit 2
fi
if ((check_ms > 0)); then
  export VESK_CHECK_CLOCK_ADVANCES=$check_ms
fi
logs=${logs:-$(mktemp -d /tmp/vesk-stress.XXXXXX)}
mkdir -p "$logs"

# The tests to run, as one anchored CTest pattern, and the rest of the suite for the suite load.
all=$(ctest --test-dir "$build_dir" -N | sed -n 's/^ *Test *#[0-9]*: //p')
if ((${#tests[@]} == 0)); then
  mapfile -t tests <<< "$all"
fi
for t in "${tests[@]}"; do
  grep -qxF "$t" <<< "$all" || { echo "stress-tests: no test named $t in $build_dir" >&2; exit 2; }
done
pattern="^($(IFS='|'; echo "${tests[*]}"))\$"
others=$(grep -vxF -f <(printf '%s\n' "${tests[@]}") <<< "$all" || true)

# Everything from here on runs on the two cores.
taskset -pc "$cores" $$ >/dev/null

# The rounds of each load run together, the load started once for them: a third of them each
# with the mixed load, the idle ones first.
loads=()
for ((round = 0; round < runs; ++round)); do
  if [[ $load == mixed ]]; then
    kinds=(idle suite build)
    loads+=("${kinds[round * 3 / runs]}")
  else
    loads+=("$load")
  fi
done

# A build of the program's core, over and over, in a tree of its own, with no compiler cache.
load_build_dir=$logs/load-build
configure_load_build() {
  [[ -f "$load_build_dir/build.ninja" ]] && return 0
  cmake -S "$root" -B "$load_build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVESK_BUILD_TESTS=OFF \
    -DVESK_BUILD_BENCH=OFF -DVESK_BUILD_TOOLS=OFF -DVESK_PCH=OFF >/dev/null
}
background_build() {
  while :; do
    CCACHE_DISABLE=1 cmake --build "$load_build_dir" --target vesk_core --parallel 2 >/dev/null 2>&1 || true
    cmake --build "$load_build_dir" --target clean >/dev/null 2>&1 || true
  done
}

# Other programs of the suite, three at a time, over and over, on a session bus and X screen of
# their own (tests that own a bus name lock it only within one CTest run).
background_suite() {
  local exclude
  exclude="^($(IFS='|'; echo "${tests[*]}"))\$"
  VESK_XVFB_SCREEN=1600x1000x24 dbus-run-session -- tests/addword/with-xvfb.sh bash -c '
    while :; do
      ctest --test-dir "$1" --parallel 3 --schedule-random -E "$2" >/dev/null 2>&1
    done' loop "$build_dir" "$exclude" >/dev/null 2>&1
}

# Whether a process below PID has RUNNING in its command line.
descendant_runs() {
  local pid p
  for pid in $(pgrep -f "$2"); do
    p=$pid
    while [[ -n "$p" ]] && ((p > 1)); do
      ((p == $1)) && return 0
      p=$(ps -o ppid= -p "$p" 2>/dev/null | tr -d ' ')
    done
  done
  return 1
}

background=""
start_background() {
  local kind=$1 running
  case "$kind" in
    suite)
      [[ -n "$others" ]] || return 0
      set -m; background_suite & background=$!; set +m
      running="/tests/"
      ;;
    build)
      configure_load_build
      set -m; background_build & background=$!; set +m
      running="cc1plus"
      ;;
    *) return 0 ;;
  esac
  # Until the load is on the cores: a test program of the suite, or the compiler, running
  # among the loop's descendants (ninja starts each compiler in a process group of its own).
  for ((i = 0; i < 600; ++i)); do
    descendant_runs "$background" "$running" && return 0
    sleep 0.1
  done
  echo "stress-tests: the $kind load did not start; its rounds run without it" >&2
}
stop_background() {
  if [[ -n "$background" ]]; then
    # The loop's whole process group: CTest, the programs it started, the compiler.
    kill -- -"$background" 2>/dev/null || true
    wait "$background" 2>/dev/null || true
    background=""
  fi
}
trap stop_background EXIT

run_round() {
  local round=$1 kind=$2 jobs=2
  [[ $kind == suite && -z "$others" ]] && jobs=6
  ctest --test-dir "$build_dir" --parallel "$jobs" --schedule-random -R "$pattern" \
    --output-on-failure --output-junit "$logs/round-$round.xml" >"$logs/round-$round.log" 2>&1 || true
}

# Inside a D-Bus session and on a virtual X screen, as scripts/test.sh runs the suite.
if [[ -z "${VESK_STRESS_INSIDE:-}" ]]; then
  export VESK_STRESS_INSIDE=1
  export VESK_STRESS_LOGS=$logs
  export VESK_XVFB_SCREEN=1600x1000x24
  exec dbus-run-session -- tests/addword/with-xvfb.sh "$0" \
    --runs "$runs" --cores "$cores" --load "$load" --check-advances "$check_ms" --logs "$logs" \
    $($sanitize && echo --sanitize) "${tests[@]}"
fi

echo "stress-tests: ${#tests[@]} test(s), $runs round(s) on cores $cores in $build_dir; logs in $logs"
declare -A failed runs_of
for ((round = 0; round < runs; ++round)); do
  kind=${loads[round]}
  if ((round == 0)) || [[ ${loads[round - 1]} != "$kind" ]]; then
    stop_background
    start_background "$kind"
  fi
  start=$SECONDS
  run_round "$round" "$kind"
  # CTest's JUnit file: one <testcase> a test, with status "fail" for a failure or time-out.
  bad=$(sed -n 's/.*<testcase name="\([^"]*\)"[^>]*status="fail".*/\1/p' "$logs/round-$round.xml" 2>/dev/null || true)
  for t in "${tests[@]}"; do
    runs_of[$t,$kind]=$((${runs_of[$t,$kind]:-0} + 1))
  done
  for t in $bad; do
    failed[$t,$kind]=$((${failed[$t,$kind]:-0} + 1))
  done
  echo "round $((round + 1))/$runs ($kind, $((SECONDS - start)) s): ${bad:-no failure}" | tr '\n' ' '
  echo
done
stop_background

if ((check_ms > 0)); then
  echo
  echo "Advances that came before their sleeper was asleep:"
  grep -ho 'VirtualClock: the advance .*' "$logs"/round-*.log | sort | uniq -c | sort -rn || echo "  none"
fi

echo
printf '%-34s %9s %9s %9s\n' test idle suite build
status=0
for t in "${tests[@]}"; do
  line=$(printf '%-34s' "$t") any=0
  for kind in idle suite build; do
    n=${runs_of[$t,$kind]:-0} f=${failed[$t,$kind]:-0}
    if ((n == 0)); then
      line+=$(printf ' %9s' -)
    else
      line+=$(printf ' %9s' "$f/$n")
    fi
    any=$((any + f))
  done
  if ((any > 0)); then
    status=1
    echo "$line  <- failed"
  elif ((${#tests[@]} <= 20)); then
    echo "$line"
  fi
done
((status == 0)) && echo "No failure in any round." || echo "The output of each failed run is in $logs/round-*.log."
exit "$status"
