#!/bin/sh
# Runs a test program on a virtual X screen of its own, so the selections, the keyboard grab
# and the focus it looks at belong to nobody else. Without Xvfb the program runs as it is
# (and skips what needs X11).
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
    exec "$@"
fi
tmp=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/log" &
xvfb=$!
i=0
while [ ! -s "$tmp/display" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
display=$(cat "$tmp/display")
status=1
if [ -n "$display" ]; then
    DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$@"
    status=$?
else
    echo "Xvfb did not start:" >&2
    cat "$tmp/log" >&2
fi
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
rm -rf "$tmp"
exit $status
