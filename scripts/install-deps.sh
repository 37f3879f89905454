#!/usr/bin/env bash
# Installs everything VESK needs to build, run and test on Debian 12.
# Safe to run again: apt skips what is already there.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git
  # Qt 6 and the libraries on top of it
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  qt6-svg-dev qt6-multimedia-dev qt6-speech-dev qt6-speech-flite-plugin
  # the camera (V4L2) under Qt Multimedia's GStreamer back end
  gstreamer1.0-plugins-good
  qt6-webengine-dev qt6-networkauth-dev qt6-l10n-tools
  # Qt's own texts (the file chooser, network errors) in Russian
  qt6-translations-l10n
  qcoro-qt6-dev qtkeychain-qt6-dev
  # the JSON parser under the strict reader
  libsimdjson-dev
  # text recognition
  libtesseract-dev libleptonica-dev tesseract-ocr-eng tesseract-ocr-rus
  # global hot key
  libxcb1-dev libxcb-keysyms1-dev libxkbcommon-dev
  # fonts, colour emoji among them
  fonts-noto-core fonts-noto-color-emoji fonts-dejavu-core
  # a display, a session bus and a secret store for tests and headless runs
  xvfb xauth dbus dbus-x11 gnome-keyring
  # checks the desktop entries in tests
  desktop-file-utils
  # types into the running program in the restart and hot-key tests (test only)
  xdotool
  # the fuzz targets, which CI builds (tests/fuzz): clang and its libFuzzer runtime
  clang libclang-rt-14-dev
)

# Further packages a caller needs for itself.
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# Another apt may hold the package lock for a while: on a fresh machine the automatic updates
# run at boot and take minutes. Rather than fail at once, wait for it, up to this many seconds.
lock_wait=${VESK_APT_LOCK_WAIT:-600}

# Runs apt-get, waiting for the lock of another apt, or dpkg, to be let go within lock_wait.
# apt waits for dpkg's lock itself (DPkg::Lock::Timeout); a run that still fails on a held lock
# (the package lists' lock, which that setting does not cover everywhere) is tried again until
# the time is up.
apt_get() {
  local deadline=$((SECONDS + lock_wait)) said="" errors rc
  errors=$(mktemp)
  while :; do
    rc=0
    $SUDO env LC_ALL=C apt-get -o "DPkg::Lock::Timeout=$((deadline > SECONDS ? deadline - SECONDS : 0))" "$@" \
      2>"$errors" || rc=$?
    cat "$errors" >&2
    if ((rc == 0)) || ! grep -qE 'Could not get lock|Unable to lock' "$errors"; then
      rm -f "$errors"
      return "$rc"
    fi
    if ((SECONDS >= deadline)); then
      echo "install-deps: apt's lock was still held after $lock_wait s; run this again once the other" \
        "package manager has finished" >&2
      rm -f "$errors"
      return "$rc"
    fi
    if [ -z "$said" ]; then
      echo "install-deps: another package manager (the automatic updates, most likely) holds apt's lock;" \
        "waiting up to $((deadline - SECONDS)) s for it to finish (VESK_APT_LOCK_WAIT sets the limit)" >&2
      said=1
    fi
    sleep 5
  done
}

if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi
