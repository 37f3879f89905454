#!/usr/bin/env bash
# Writes app/startup.order: the code sections of every function of the program that its starts
# run, for the Release link to lay out side by side (cmake/Vesk.cmake, vesk_lay_out_start).
#   tools/startup-order/profile-start.sh [release-build-dir]   (default build-release)
# Runs the program of that tree under callgrind against the demo back end (with 2,000 words), on
# a virtual X screen, with a private gnome-keyring in a D-Bus session and a temporary HOME of its
# own: a start with no session to the sign-in form, where it signs in as the demo learner; then
# a signed-in start on the Words tab and one on Home. Takes some minutes. Needs valgrind,
# xdotool, Xvfb, gnome-keyring and python3. Run it again when the start has changed much: a
# function it misses is only laid out where it would be anyway.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build-release}")
program=$build/app/vesk
backend=$build/tests/support/fake-backend
for tool in valgrind callgrind_control xdotool xvfb-run gnome-keyring-daemon python3; do
  command -v "$tool" >/dev/null || { echo "profile-start: $tool is missing" >&2; exit 1; }
done
[ -x "$program" ] && [ -x "$backend" ] || { echo "profile-start: build $build first" >&2; exit 1; }

root=$(mktemp -d)
trap 'kill "${backend_pid:-}" 2>/dev/null || true; rm -rf "$root"' EXIT
mkdir -p "$root/home/.config/app.vesk.Vesk" "$root/run" "$root/profiles"
chmod 0700 "$root/run"
export HOME=$root/home XDG_RUNTIME_DIR=$root/run PROFILES=$root/profiles PROGRAM=$program
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$backend" --port "$port" --demo --words 2000 >/dev/null 2>&1 &
backend_pid=$!
export VESK_API_BASE_URL=http://127.0.0.1:$port/api

xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- bash -c '
  set -u
  printf pw | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null
  # profile NAME SECONDS COMMAND...: the program under callgrind for that long; the command runs
  # once it has had half the time. Its profile is taken in two parts, before the command and
  # after, so that what the start runs comes first.
  profile() {
    local name=$1 seconds=$2
    shift 2
    valgrind --tool=callgrind --demangle=no --compress-strings=no --compress-pos=no \
      --callgrind-out-file="$PROFILES/$name" "$PROGRAM" >/dev/null 2>&1 &
    local pid=$!
    sleep $((seconds / 2))
    callgrind_control --dump "$pid" >/dev/null 2>&1
    "$@"
    sleep $((seconds / 2))
    callgrind_control --dump "$pid" >/dev/null 2>&1
    sleep 5
    kill "$pid"
    wait "$pid" || true
  }
  sign_in() {
    local window
    window=$(xdotool search --sync --onlyvisible --name "^VESK\$" | head -1)
    xdotool windowfocus --sync "$window" type --delay 40 demo@vesk.app
    xdotool key Tab type --delay 40 demo1234
    xdotool key Return
  }
  start_tab() {
    python3 - "$1" <<PY
import json, os, sys
path = os.path.expanduser("~/.config/app.vesk.Vesk/defaults.json")
defaults = json.load(open(path)) if os.path.exists(path) else {}
defaults["VESKStartTab"] = sys.argv[1]
json.dump(defaults, open(path, "w"))
PY
  }
  profile signin 120 sign_in
  start_tab words
  profile words 100 true
  start_tab home
  profile home 100 true
'

# The functions of the program's own code in each profile ("ob=" names the object, "fn=" the
# function): those the three starts ran first, then those run after; a constructor or destructor
# is emitted under its base object name too, and a static initializer in .text.startup.
# Written aside first: a run that failed leaves the list as it was.
python3 - "$program" "$root"/profiles/signin.1 "$root"/profiles/words.1 "$root"/profiles/home.1 \
  "$root"/profiles/signin.2 "$root"/profiles/words.2 "$root"/profiles/home.2 > "$root/startup.order" <<'PY'
import os, re, sys
program, profiles = os.path.realpath(sys.argv[1]), sys.argv[2:]
seen, sections = set(), []
for path in profiles:
    ob = None
    for line in open(path, errors="replace"):
        if line.startswith("ob="):
            ob = line[3:].strip()
        elif line.startswith("fn=") and ob and os.path.realpath(ob) == program:
            name = re.sub(r"'\d+$", "", line[3:].strip())
            names = [name]
            if "C1E" in name:
                names.append(name.replace("C1E", "C2E", 1))
            if name.endswith("D1Ev"):
                names.append(name[:-4] + "D2Ev")
            for n in names:
                wanted = [".text." + n]
                if n.startswith("_GLOBAL__sub_I_"):
                    wanted.append(".text.startup." + n)
                for section in wanted:
                    if section not in seen:
                        seen.add(section)
                        sections.append(section)
if len(sections) < 100:
    sys.exit("profile-start: the profiles name too few functions; did the program start?")
print("\n".join(sections))
PY
mv "$root/startup.order" app/startup.order
echo "app/startup.order: $(wc -l < app/startup.order) sections"
