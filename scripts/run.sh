#!/usr/bin/env bash
# Installs what is missing, builds VESK and starts it.
#   scripts/run.sh          against the back end named by VESK_API_BASE_URL (else production)
#   scripts/run.sh --demo   against the fake back end's demo account on 127.0.0.1:8787
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
build_dir=${VESK_BUILD_DIR:-build}

if [[ "${1:-}" == "--demo" ]]; then
  shift
  port=${VESK_DEMO_PORT:-8787}
  "$build_dir/tests/support/fake-backend" --port "$port" --demo &
  backend=$!
  trap 'kill $backend 2>/dev/null || true' EXIT
  export VESK_API_BASE_URL="http://127.0.0.1:$port/api"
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
