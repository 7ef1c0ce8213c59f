#!/usr/bin/env bash
# The system's openssl command line over the vesk provider module: keys, signatures, a
# self-signed certificate, files (plain and encrypted) exchanged with vesk-pqc, the configuration
# vesk-pqc openssl-config prints, and a TLS 1.3 connection on 127.0.0.1 over X25519MLKEM768 from a
# client that takes its provider and groups from that configuration.
# Usage: openssl_cli_test.sh OPENSSL MODULE_DIR VESK_PQC
set -euo pipefail
openssl=$1
export OPENSSL_MODULES=$2
vesk=$3
work=$(mktemp -d)
server_pid=
cleanup() {
  exec 3>&- 2>/dev/null || true
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
P=(-provider vesk -provider default)
fail() { echo "FAIL: $*" >&2; exit 1; }
# Outputs go to files before grep reads them: with pipefail, `cmd | grep -q` fails whenever
# grep stops reading before cmd has written everything.
step() { echo "---- $*"; }

step "genpkey, pkey -text -pubout"
"$openssl" genpkey "${P[@]}" -algorithm ML-DSA-65 -out dsa.pem
grep -q -- "-----BEGIN PRIVATE KEY-----" dsa.pem || fail "no PEM private key"
"$openssl" pkey "${P[@]}" -in dsa.pem -pubout -out dsa.pub
"$openssl" pkey "${P[@]}" -pubin -in dsa.pub -text -noout >pub.txt
grep -q "ML-DSA-65 Public-Key:" pub.txt || fail "pkey -text: $(head -2 pub.txt)"
"$openssl" pkey "${P[@]}" -in dsa.pem -text -pubout -out both.txt
grep -q "BEGIN PUBLIC KEY" both.txt && grep -q "ML-DSA-65 Public-Key:" both.txt || fail "pkey -text -pubout"
"$openssl" pkey "${P[@]}" -in dsa.pem -text -noout >priv.txt
grep -q "ML-DSA-65 Private-Key:" priv.txt || fail "pkey -text"
"$openssl" genpkey "${P[@]}" -algorithm ML-KEM-768 -out kem.pem
"$openssl" pkey "${P[@]}" -in kem.pem -pubout -outform DER -out kem.der
[ "$(stat -c %s kem.der)" -eq $((22 + 1184)) ] || fail "ML-KEM-768 SubjectPublicKeyInfo size"
"$openssl" genpkey "${P[@]}" -algorithm ML-DSA-44 -aes256 -pass pass:s3cret -out enc.pem
grep -q "ENCRYPTED PRIVATE KEY" enc.pem || fail "genpkey -aes256 wrote no encrypted key"
"$openssl" pkey "${P[@]}" -in enc.pem -passin pass:s3cret -noout
if "$openssl" pkey "${P[@]}" -in enc.pem -passin pass:wrong -noout 2>/dev/null; then fail "wrong passphrase accepted"; fi

step "pkeyutl -sign/-verify -rawin (ML-DSA-65, SLH-DSA-SHAKE-128f)"
printf 'a message to sign\n' >msg
printf 'a message to sigN\n' >other
"$openssl" genpkey "${P[@]}" -algorithm SLH-DSA-SHAKE-128f -out slh.pem
"$openssl" pkey "${P[@]}" -in slh.pem -pubout -out slh.pub
for k in dsa slh; do
  "$openssl" pkeyutl "${P[@]}" -sign -rawin -inkey $k.pem -in msg -out $k.sig
  "$openssl" pkeyutl "${P[@]}" -verify -rawin -pubin -inkey $k.pub -in msg -sigfile $k.sig >/dev/null
  if "$openssl" pkeyutl "${P[@]}" -verify -rawin -pubin -inkey $k.pub -in other -sigfile $k.sig >/dev/null 2>&1; then
    fail "$k: a changed message verified"
  fi
done

step "pkey -check, -pubcheck"
"$openssl" pkey "${P[@]}" -in dsa.pem -check -noout >check.out 2>&1 || fail "pkey -check: $(cat check.out)"
"$openssl" pkey "${P[@]}" -pubin -in dsa.pub -pubcheck -noout >check.out 2>&1 || fail "pkey -pubcheck: $(cat check.out)"
"$openssl" pkey "${P[@]}" -in slh.pem -check -noout >check.out 2>&1 || fail "pkey -check: $(cat check.out)"
# PK.root (the last bytes of the private key, the last of the file) changed: the file reads, the
# pair check refuses it.
"$openssl" pkey "${P[@]}" -in slh.pem -outform DER -out slh.der
last=$(tail -c 1 slh.der | od -An -tu1 | tr -d ' ')
{ head -c -1 slh.der; printf "\\$(printf %03o $((last ^ 1)))"; } >bad_root.der
"$openssl" pkey "${P[@]}" -inform DER -in bad_root.der -pubcheck -noout >check.out 2>&1 || fail "pkey -pubcheck: $(cat check.out)"
if "$openssl" pkey "${P[@]}" -inform DER -in bad_root.der -check -noout >check.out 2>&1; then
  fail "pkey -check accepted a key whose PK.root is not its seeds' root"
fi
grep -q "PK.root is not the root its seeds give" check.out || fail "pkey -check: $(cat check.out)"

step "req -x509, x509, verify"
"$openssl" req "${P[@]}" -x509 -new -key dsa.pem -subj /CN=vesk-test -days 2 -out ca.pem
"$openssl" x509 "${P[@]}" -in ca.pem -noout -text >ca.txt
grep -q "Signature Algorithm: ML-DSA-65" ca.txt || fail "x509 -text"
"$openssl" verify "${P[@]}" -CAfile ca.pem ca.pem >verify.out
grep -q ": OK" verify.out || fail "verify"
"$openssl" req "${P[@]}" -new -key slh.pem -subj /CN=leaf -out leaf.csr
"$openssl" x509 "${P[@]}" -req -in leaf.csr -CA ca.pem -CAkey dsa.pem -CAcreateserial -days 1 -out leaf.pem 2>/dev/null
"$openssl" verify "${P[@]}" -CAfile ca.pem leaf.pem >verify.out
grep -q ": OK" verify.out || fail "verify of a leaf"
"$openssl" genpkey "${P[@]}" -algorithm ML-DSA-65 -out other.pem
"$openssl" req "${P[@]}" -x509 -new -key other.pem -subj /CN=vesk-test -days 2 -out impostor.pem
if "$openssl" verify "${P[@]}" -CAfile ca.pem impostor.pem >/dev/null 2>&1; then fail "impostor verified"; fi

step "files exchanged with vesk-pqc"
"$vesk" keygen -a ML-DSA-87 -o tool.pem --pub tool.pub
"$openssl" pkeyutl "${P[@]}" -sign -rawin -inkey tool.pem -in msg -out tool.sig
"$vesk" verify -p tool.pub -i msg -s tool.sig >/dev/null || fail "vesk-pqc refused the provider's signature"
"$vesk" sign -k dsa.pem -i msg -o vesk.sig
"$openssl" pkeyutl "${P[@]}" -verify -rawin -pubin -inkey dsa.pub -in msg -sigfile vesk.sig >/dev/null
"$vesk" pubkey -i slh.pem -o slh2.pub
cmp -s slh.pub slh2.pub || fail "vesk-pqc derived another public key from the provider's key file"

step "encrypted private keys exchanged with vesk-pqc"
"$vesk" keygen -a ML-DSA-65 -o tool-enc.pem --pub tool-enc.pub --cipher aes-256-cbc --passout pass:x
"$vesk" keygen -a ML-KEM-512 -o tool-scrypt.pem --pub tool-scrypt.pub --cipher aes-256-cbc --passout pass:x --kdf scrypt
for k in tool-enc tool-scrypt; do
  "$openssl" pkey "${P[@]}" -in $k.pem -passin pass:x -pubout -out $k.from-openssl.pub
  cmp -s $k.pub $k.from-openssl.pub || fail "openssl read another key from vesk-pqc's encrypted $k.pem"
done
"$vesk" pubkey -i enc.pem --passin pass:s3cret -o enc.tool.pub
"$openssl" pkey "${P[@]}" -in enc.pem -passin pass:s3cret -pubout -out enc.openssl.pub
cmp -s enc.tool.pub enc.openssl.pub || fail "vesk-pqc read another key from openssl's encrypted key"

step "vesk-pqc openssl-config"
"$vesk" openssl-config --groups >groups.cnf
OPENSSL_CONF=groups.cnf "$openssl" list -providers >providers.txt
grep -A3 "^  vesk" providers.txt | grep -q "status: active" || fail "openssl-config: $(cat providers.txt)"
grep -A3 "^  default" providers.txt | grep -q "status: active" || fail "openssl-config: no default provider"
OPENSSL_CONF=groups.cnf "$openssl" genpkey -algorithm ML-DSA-44 -out conf.pem

step "s_server / s_client over X25519MLKEM768"
"$openssl" req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout ec.key -out ec.pem \
  -subj /CN=localhost -days 1 2>/dev/null
mkfifo server.in
for attempt in 1 2 3 4 5; do
  port=$((20000 + RANDOM % 20000))
  rm -f server.out
  # The server reads its standard input from a pipe this script holds open (fd 3); -naccept 1
  # ends it after the one connection. It offers only the hybrid group.
  "$openssl" s_server "${P[@]}" -accept 127.0.0.1:$port -cert ec.pem -key ec.key -tls1_3 \
    -groups X25519MLKEM768 -naccept 1 <server.in >server.out 2>&1 &
  server_pid=$!
  exec 3>server.in
  for _ in $(seq 50); do grep -q ACCEPT server.out 2>/dev/null && break; sleep 0.1; done
  grep -q ACCEPT server.out && break
  exec 3>&-
  kill $server_pid 2>/dev/null || true
  server_pid=
done
[ -n "$server_pid" ] || fail "s_server did not start: $(cat server.out)"
# The client names no provider and no group: openssl-config --groups supplies both, as it does for
# any program that sets no groups of its own.
(echo "post-quantum hello"; sleep 0.5) | OPENSSL_CONF=groups.cnf "$openssl" s_client \
  -connect 127.0.0.1:$port -tls1_3 -brief >client.out 2>&1 || true
grep -q "Protocol version: TLSv1.3" client.out || fail "s_client: $(cat client.out)"
for _ in $(seq 30); do grep -q "post-quantum hello" server.out && break; sleep 0.1; done
grep -q "post-quantum hello" server.out || fail "the server did not receive the data: $(cat server.out)"
echo "all openssl command-line steps passed"
