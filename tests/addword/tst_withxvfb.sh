#!/bin/sh
# with-xvfb.sh against stand-ins for Xvfb: one that names its display only after thirteen seconds
# (as the real one has on two busy cores), one that ends at once with an error.
set -u
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/slow" "$tmp/broken"
cat >"$tmp/slow/Xvfb" <<'STANDIN'
#!/bin/sh
sleep 13
echo 99 >&3
exec sleep 600
STANDIN
cat >"$tmp/broken/Xvfb" <<'STANDIN'
#!/bin/sh
echo "no screen for you" >&2
exit 3
STANDIN
chmod +x "$tmp/slow/Xvfb" "$tmp/broken/Xvfb"
failed=0

out=$(PATH="$tmp/slow:$PATH" sh "$here/with-xvfb.sh" sh -c 'echo "display $DISPLAY"' 2>&1)
[ "$out" = "display :99" ] || { echo "FAIL: a slow start: $out"; failed=1; }

out=$(PATH="$tmp/broken:$PATH" sh "$here/with-xvfb.sh" sh -c 'echo ran' 2>&1)
status=$?
case "$status:$out" in
    "1:Xvfb ended with status 3 after "*"no screen for you") ;;
    *) echo "FAIL: a failed start: $status: $out"; failed=1 ;;
esac
[ $failed = 0 ] && echo PASS
exit $failed
