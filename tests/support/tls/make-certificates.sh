#!/usr/bin/env bash
# Makes the fake back end's certificates (kept in the repository; run again only to change them):
#   authority.pem       the test authority, which only the tests and benchmarks trust
#   server.key          the key of every server certificate below
#   server.pem          127.0.0.1 and localhost, from the authority, valid until 2125
#   expired.pem         127.0.0.1 and localhost, from the authority, valid only in 2001
#   wrong-host.pem      vesk.invalid, from the authority, valid until 2125
#   untrusted.pem       127.0.0.1 and localhost, signed by its own key, valid until 2125
# Needs openssl 3. Usage: tests/support/tls/make-certificates.sh
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$work/authority.key"
openssl req -x509 -new -key "$work/authority.key" -subj "/CN=VESK test authority" -days 36500 \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" -out authority.pem
openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out server.key

local_names="subjectAltName=IP:127.0.0.1,DNS:localhost"
cat >"$work/ca.cnf" <<CNF
[ca]
default_ca = test
[test]
database = $work/index.txt
new_certs_dir = $work
serial = $work/serial
default_md = sha256
policy = any
copy_extensions = copy
unique_subject = no
[any]
commonName = supplied
CNF
: >"$work/index.txt"
echo 1000 >"$work/serial"

# From the authority, with the names and dates given.
issue() { # OUT NAMES STARTDATE ENDDATE
  openssl req -new -key server.key -subj "/CN=VESK test back end" -addext "$2" \
    -addext "extendedKeyUsage=serverAuth" -out "$work/request.csr"
  openssl ca -batch -config "$work/ca.cnf" -cert authority.pem -keyfile "$work/authority.key" \
    -startdate "$3" -enddate "$4" -notext -in "$work/request.csr" -out "$1" 2>/dev/null
}
issue server.pem "$local_names" 20260101000000Z 21250101000000Z
issue expired.pem "$local_names" 20010101000000Z 20011231000000Z
issue wrong-host.pem "subjectAltName=DNS:vesk.invalid" 20260101000000Z 21250101000000Z
openssl req -x509 -new -key server.key -subj "/CN=VESK stranger" -days 36500 -addext "$local_names" \
  -out untrusted.pem
# A test key, read by the fake back end of a benchmark run as another user.
chmod 644 server.key
