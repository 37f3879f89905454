#!/bin/sh
# Runs a test program against a private gnome-keyring Secret Service:
#   with-keyring.sh unlocked|locked PROGRAM [ARGS...]
# "unlocked" starts the daemon with an unlocked login keyring; "locked" starts it without
# one, so that every write fails. The daemon lives in a D-Bus session of its own, with HOME
# and XDG_RUNTIME_DIR in a fresh temporary folder, so nothing touches the user's keyring.
# Without gnome-keyring-daemon or dbus-run-session the program runs with VESK_KEYRING=missing
# and skips its keyring cases.
set -eu
mode=$1
shift

if ! command -v gnome-keyring-daemon >/dev/null 2>&1 || ! command -v dbus-run-session >/dev/null 2>&1; then
  VESK_KEYRING=missing exec "$@"
fi

root=$(mktemp -d "${TMPDIR:-/tmp}/vesk-keyring.XXXXXX")
trap 'rm -rf "$root"' EXIT INT TERM
mkdir -p "$root/home" "$root/run"
chmod 0700 "$root/run"
export HOME="$root/home" XDG_RUNTIME_DIR="$root/run" VESK_KEYRING="$mode"
# No display: a locked keyring must fail at once, not wait on an unlock prompt.
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME DISPLAY WAYLAND_DISPLAY

dbus-run-session -- sh -c '
  if [ "$VESK_KEYRING" = unlocked ]; then
    printf pw | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null
  else
    gnome-keyring-daemon --components=secrets --daemonize >/dev/null
  fi
  exec "$@"
' sh "$@"
# The daemon leaves with its session bus.
