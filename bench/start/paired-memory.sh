#!/usr/bin/env bash
# What two builds' programs cost in memory, paired in one run: bench_start's memory readings of
# each (anonymous, private dirty and RSS of the sign-in form after 60 s and of 10,000 and 50,000
# words at the first frame and after 30 s), the two alternating, for a number of rounds, each
# round with the load average, then a summary of every reading side by side.
#
#   bench/start/paired-memory.sh BEFORE-TREE AFTER-TREE [ROUNDS]     (3 rounds by default)
#
# Each tree is a Release build tree with bench_start built in it
# (cmake --build TREE --target bench_start); AFTER-TREE's driver measures both programs
# (--program). The figures are a learner's: started as root, the script runs everything as the
# user who is not root $VESK_BENCH_USER (learner by default; `useradd -m learner`), who must be
# able to read both trees. With no X display it starts its own (Xvfb, 1600x1000) with a window
# manager (openbox). The full output is kept in $VESK_BENCH_LOG (a temporary file by default).
# The back end and feed are served over HTTPS; a BEFORE-TREE from before bench_start did so has
# no way to trust the test authority: VESK_BENCH_PLAIN=1 then measures both over plain HTTP.
set -euo pipefail

if [ $# -lt 2 ]; then
  sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
before=$(realpath "$1")
after=$(realpath "$2")
rounds=${3:-3}
script=$(realpath "$0")
for tree in "$before" "$after"; do
  if [ ! -x "$tree/bench/start/bench_start" ]; then
    echo "paired-memory: no bench_start in $tree (cmake --build $tree --target bench_start)" >&2
    exit 1
  fi
done

if [ "$(id -u)" = 0 ]; then
  user=${VESK_BENCH_USER:-learner}
  home=$(getent passwd "$user" | cut -d: -f6) || { echo "paired-memory: no user $user" >&2; exit 1; }
  exec runuser -u "$user" -- env -i PATH="$PATH" HOME="$home" USER="$user" LOGNAME="$user" LANG="${LANG:-C.UTF-8}" \
    VESK_BENCH_LOG="${VESK_BENCH_LOG:-}" VESK_BENCH_PLAIN="${VESK_BENCH_PLAIN:-}" "$script" "$before" "$after" "$rounds"
fi
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$script" "$before" "$after" "$rounds"
fi
if command -v openbox >/dev/null && [ -z "${VESK_BENCH_WM:-}" ]; then
  openbox >/dev/null 2>&1 &
  wm=$!
  trap 'kill "$wm" 2>/dev/null || true' EXIT
  sleep 1
fi

log=${VESK_BENCH_LOG:-$(mktemp /tmp/paired-memory-XXXXXX.log)}
: >"$log"
echo "paired memory: before $before, after $after, $rounds rounds, as $(id -un), $(nproc) cores; log $log"
for round in $(seq 1 "$rounds"); do
  for which in before after; do
    tree=$before
    [ "$which" = after ] && tree=$after
    echo "== round $round $which, load average $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$log"
    # A reading over its goal makes the driver's status 1; the figures are what this run is for.
    "$after/bench/start/bench_start" --runs 0 --memory 10000,50000 --signin-idle 60 --idle 30 \
      ${VESK_BENCH_PLAIN:+--plain-http} --program "$tree/bench/start/bench_start" 2>&1 | tee -a "$log" || true
  done
done
echo "== done, load average $(cut -d' ' -f1-3 /proc/loadavg)" | tee -a "$log"

# Every reading, anonymous / private dirty / RSS in MiB, one round after another.
awk '
  /^== round/ { which = $4; sub(/,$/, "", which); next }
  /^  VESK, [0-9]+ words/ {
    n = $2
    shown[which, n] = shown[which, n] sprintf("  %s/%s/%s", $7, $8, $9)
    idle[which, n] = idle[which, n] sprintf("  %s/%s/%s", $10, $11, $12)
    counts[n] = 1
    next
  }
  /^  sign-in form, [0-9]+ s on/ { signin[which] = signin[which] sprintf("  %s/%s/%s", $6, $7, $8); next }
  END {
    print "\nanonymous / private dirty / RSS, MiB, each round"
    for (w = 1; w <= 2; ++w) {
      which = w == 1 ? "before" : "after"
      printf "%-6s sign-in form after 60 s:%s\n", which, signin[which]
      for (n in counts) {
        printf "%-6s %s words, first frame:%s\n", which, n, shown[which, n]
        printf "%-6s %s words, after 30 s:%s\n", which, n, idle[which, n]
      }
    }
  }' "$log"
