#!/bin/sh
# Runs a test program on a virtual X screen of its own, so the selections, the keyboard grab
# and the focus it looks at belong to nobody else. Without Xvfb the program runs as it is
# (and skips what needs X11). VESK_XVFB_SCREEN sets the screen (default 1280x900x24).
# Xvfb takes the first free display itself (-displayfd), so screens started side by side never
# pick the same one, as two `xvfb-run -a` started together can; and it does not reset when its
# last client leaves (-noreset), when a program that connects meanwhile would find no screen.
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
    exec "$@"
fi
tmp=$(mktemp -d)
Xvfb -displayfd 3 -noreset -screen 0 "${VESK_XVFB_SCREEN:-1280x900x24}" -nolisten tcp 3>"$tmp/display" 2>"$tmp/log" &
xvfb=$!
# Xvfb names its display once it takes clients. That takes a second alone and has taken more
# than ten on two busy cores: wait as long as it runs, up to a minute.
start=$(date +%s)
while [ ! -s "$tmp/display" ] && kill -0 "$xvfb" 2>/dev/null && [ $(($(date +%s) - start)) -lt 60 ]; do
    sleep 0.1
done
display=$(cat "$tmp/display")
status=1
if [ -n "$display" ]; then
    DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$@"
    status=$?
else
    if kill -0 "$xvfb" 2>/dev/null; then
        echo "Xvfb did not name a display within $(($(date +%s) - start)) s; its log:" >&2
    else
        wait "$xvfb"
        echo "Xvfb ended with status $? after $(($(date +%s) - start)) s; its log:" >&2
    fi
    cat "$tmp/log" >&2
fi
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
rm -rf "$tmp"
exit $status
