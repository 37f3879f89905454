#!/usr/bin/env bash
# Installs what is missing, builds VESK and starts it.
#   scripts/run.sh          against the back end named by VESK_API_BASE_URL (else production)
#   scripts/run.sh --demo   against the fake back end's demo account on 127.0.0.1:8787
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
build_dir=${VESK_BUILD_DIR:-build}

# Outside CI, make the desktop know VESK: its launcher entry (with the add-word actions) and
# its icon, for this user only. The entry starts the program just built.
if [[ "${CI:-}" != "true" ]]; then
  data_home=${XDG_DATA_HOME:-$HOME/.local/share}
  exe=$(realpath "$build_dir/app/vesk")
  # Exec quoting of the Desktop Entry rules: inside double quotes, \ " $ ` take a backslash;
  # then every backslash is doubled (the value is a string too) and % is written %%.
  q=${exe//\\/\\\\}
  q=${q//\"/\\\"}
  q=${q//\$/\\\$}
  q=${q//\`/\\\`}
  q=${q//\\/\\\\}
  q=${q//%/%%}
  mkdir -p "$data_home/applications" "$data_home/icons/hicolor/scalable/apps"
  VESK_EXEC="\"$q\"" awk '/^Exec=vesk/ { sub(/^Exec=vesk/, ""); print "Exec=" ENVIRON["VESK_EXEC"] $0; next } { print }' \
    resources/desktop/app.vesk.Vesk.desktop > "$data_home/applications/app.vesk.Vesk.desktop"
  install -m644 resources/icons/app.svg "$data_home/icons/hicolor/scalable/apps/app.vesk.Vesk.svg"
  if command -v update-desktop-database >/dev/null; then
    update-desktop-database -q "$data_home/applications" || true
  fi
fi

if [[ "${1:-}" == "--demo" ]]; then
  shift
  port=${VESK_DEMO_PORT:-8787}
  "$build_dir/tests/support/fake-backend" --port "$port" --demo &
  backend=$!
  trap 'kill $backend 2>/dev/null || true' EXIT
  export VESK_API_BASE_URL="http://127.0.0.1:$port/api"
  # The fake back end also answers for the push-token service and, on the session bus, is the
  # push distributor: POST /notifications/test then shows a quiz notice.
  export VESK_PUSH_SERVICE_URL="$VESK_API_BASE_URL"
  # Google sign-in goes to the fake back end's own fake Google.
  export VESK_GOOGLE_CLIENT_ID=demo-google-client
  export VESK_GOOGLE_AUTH_URL="$VESK_API_BASE_URL/google/authorize"
  export VESK_GOOGLE_TOKEN_URL="$VESK_API_BASE_URL/google/token"
fi

launch=("$build_dir/app/vesk" "$@")
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  # No desktop: run on a virtual screen so the program still starts.
  launch=(xvfb-run -a -s "-screen 0 1600x1000x24" "${launch[@]}")
fi
"${launch[@]}"
