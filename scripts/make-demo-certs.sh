#!/usr/bin/env bash
# Creates a demo certificate set in the given directory and the
# banksafecfg.ini that names it, so the client's bank step works in the demo:
#   ca.crt                  the demo CA (trust it for the bank service: auth_ca_file)
#   server.crt/server.key   TLS certificate of the test bank service (127.0.0.1, localhost)
#   user.crt/user.key       the demo user's certificate and signing key
#   bank.crt/bank.key       the bank's token signing certificate and key
#   banksafecfg.ini         for the security library
# Every key is made fresh here; none is ever committed. Existing files are replaced.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 DIRECTORY" >&2
  exit 2
fi
dir=$1
mkdir -p "$dir"
cd "$dir"
umask 077

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1" 2>/dev/null; }

# The CA key lives only in the scratch folder, removed on any exit.
key "$work/ca.key"
openssl req -x509 -new -key "$work/ca.key" -sha256 -days 365 -subj "/O=Velmora demo/CN=Velmora demo CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
  -out ca.crt 2>/dev/null

leaf() { # name common-name extensions
  key "$1.key"
  openssl req -new -key "$1.key" -subj "/O=Velmora demo/CN=$2" -out "$work/$1.csr" 2>/dev/null
  printf '%s\n' "$3" > "$work/$1.ext"
  openssl x509 -req -in "$work/$1.csr" -CA ca.crt -CAkey "$work/ca.key" -CAcreateserial -CAserial "$work/ca.srl" \
    -sha256 -days 365 -extfile "$work/$1.ext" -out "$1.crt" 2>/dev/null
}

leaf server "127.0.0.1" "basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=serverAuth
subjectAltName=IP:127.0.0.1,DNS:localhost"
leaf user "Velmora demo user" "basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature"
leaf bank "Velmora demo bank" "basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature"

chmod 644 ./*.crt

cat > banksafecfg.ini <<INI
# The user's certificate and key and the bank's verification certificate
# (PEM; relative to this file).
cert_file = user.crt
key_file = user.key
bank_cert_file = bank.crt
INI
chmod 644 banksafecfg.ini
echo "demo certificates in $dir"
