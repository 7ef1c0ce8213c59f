#!/usr/bin/env bash
# Interoperability with OpenSSL 3.5's built-in ML-KEM, ML-DSA and SLH-DSA, used as a black box
# through its own openssl command in a Debian 13 chroot, against this build: the provider under
# the host's (Debian 12's) OpenSSL 3.0, the provider loaded into 3.5, and the vesk-pqc tool.
#   - private keys that 3.5 writes in each of its five forms (seed-only, priv-only, seed-priv,
#     bare-seed, bare-priv), for the six lattice sets, are read by the provider and by the tool,
#     with the public key 3.5 gives; the tool's keys in the three standard choices are read by 3.5;
#   - signatures both ways for ML-DSA-44/65/87 and four SLH-DSA sets, with and without a context
#     string; deterministic signatures byte for byte; external mu and message-encoding 0;
#   - ML-KEM encapsulation by one side and decapsulation by the other for the three sets, ikme
#     giving identical ciphertexts and secrets, a forged ciphertext the same implicit-rejection
#     secret;
#   - `openssl pkey -text` of the provider equal to 3.5's for the same key files;
#   - a three-level ML-DSA certificate chain mixing 3.5-made and provider-made certificates,
#     verified by both; a tampered signature refused by both;
#   - TLS 1.3 over each of the six groups between 3.0 with the provider and 3.5 without it, in
#     both directions, once with a HelloRetryRequest.
# Needs root (chroot). Usage: openssl35_interop_test.sh CHROOT BUILD_DIR
#   CHROOT     the chroot with 3.5's openssl and this build installed under /opt/vesk
#   BUILD_DIR  the host build folder (ossl-modules/vesk.so, tools/vesk-pqc)
set -euo pipefail
ch=$1
build=$(cd "$2" && pwd)
host_work=$ch/tmp/vesk-interop
work=/tmp/vesk-interop  # the same folder, seen from inside the chroot
rm -rf "$host_work"
mkdir -p "$host_work"
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
  rm -rf "$host_work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
step() { echo "---- $*"; }
checks=0
ok() {
  checks=$((checks + 1))
  [ -z "${VERBOSE:-}" ] || echo "ok  $*"
}

# 3.5 without the provider; 3.5 with the provider, which serves every algorithm it has; 3.0 with
# the provider (beside default, for what it lacks); the tool.
o35() { chroot "$ch" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root openssl "$@"; }
v35() {
  local sub=$1
  shift
  chroot "$ch" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root OPENSSL_MODULES=/opt/vesk/lib/ossl-modules \
    openssl "$sub" -provider vesk -provider default -propquery '?provider=vesk' "$@"
}
o30() {
  local sub=$1
  shift
  OPENSSL_MODULES=$build/ossl-modules openssl "$sub" -provider vesk -provider default "$@"
}
tool() { "$build/tools/vesk-pqc" "$@"; }
H=$host_work  # host path of a file
C=$work       # chroot path of the same file

[ "$(openssl version | cut -d' ' -f2 | cut -d. -f1-2)" = 3.0 ] || fail "the host's openssl is not 3.0"
head -c 1000 /dev/urandom >"$H/msg"
head -c 64 /dev/urandom >"$H/mu"
context=0123456789abcdef

step "private keys in 3.5's five forms, read by the provider under 3.0 and by the tool"
lattice=(ML-KEM-512 ML-KEM-768 ML-KEM-1024 ML-DSA-44 ML-DSA-65 ML-DSA-87)
for alg in "${lattice[@]}"; do
  family=$(echo "${alg%-*}" | tr 'A-Z' 'a-z')
  for form in seed-only priv-only seed-priv bare-seed bare-priv; do
    key=$alg-$form
    o35 genpkey -algorithm "$alg" -provparam "$family.output_formats=$form" -out "$C/$key.pem"
    o35 pkey -in "$C/$key.pem" -pubout -out "$C/$key.pub.pem"
    o30 pkey -in "$H/$key.pem" -pubout -out "$H/$key.ours.pub.pem" || fail "provider cannot read 3.5's $key"
    cmp -s "$H/$key.pub.pem" "$H/$key.ours.pub.pem" || fail "provider: $key gives another public key"
    tool pubkey -i "$H/$key.pem" -o "$H/$key.tool.pub.pem" >/dev/null || fail "vesk-pqc cannot read 3.5's $key"
    cmp -s "$H/$key.pub.pem" "$H/$key.tool.pub.pem" || fail "vesk-pqc: $key gives another public key"
    ok "$key"
  done
done

step "the tool's keys in the three standard choices, read by 3.5"
for alg in "${lattice[@]}"; do
  for form in seed both expanded; do
    key=$alg-tool-$form
    tool keygen -a "$alg" -o "$H/$key.pem" --pub "$H/$key.pub.pem" --key-format "$form" >/dev/null
    o35 pkey -in "$C/$key.pem" -pubout -out "$C/$key.35.pub.pem" || fail "3.5 cannot read the tool's $key"
    cmp -s "$H/$key.pub.pem" "$H/$key.35.pub.pem" || fail "3.5: the tool's $key gives another public key"
    ok "$key"
  done
done

step "openssl pkey -text: the provider's text equals 3.5's for the same key files"
for key in ML-KEM-768-seed-priv ML-KEM-512-priv-only ML-DSA-65-seed-priv ML-DSA-44-priv-only; do
  o35 pkey -in "$C/$key.pem" -text -noout >"$H/$key.35.txt"
  o30 pkey -in "$H/$key.pem" -text -noout >"$H/$key.30.txt"
  diff -u "$H/$key.35.txt" "$H/$key.30.txt" >&2 || fail "$key: the private-key text differs from 3.5's"
  o35 pkey -pubin -in "$C/$key.pub.pem" -text -noout >"$H/$key.pub35.txt"
  o30 pkey -pubin -in "$H/$key.pub.pem" -text -noout >"$H/$key.pub30.txt"
  diff -u "$H/$key.pub35.txt" "$H/$key.pub30.txt" >&2 || fail "$key: the public-key text differs from 3.5's"
  ok "$key text"
done

step "signatures both ways"
for alg in ML-DSA-44 ML-DSA-65 ML-DSA-87 SLH-DSA-SHA2-128f SLH-DSA-SHA2-192f SLH-DSA-SHAKE-128f SLH-DSA-SHAKE-256f; do
  o35 genpkey -algorithm "$alg" -out "$C/$alg.pem"
  o35 pkey -in "$C/$alg.pem" -pubout -out "$C/$alg.pub.pem"
  o35 pkey -in "$C/$alg.pem" -text -noout >"$H/$alg.35.txt"
  o30 pkey -in "$H/$alg.pem" -text -noout >"$H/$alg.30.txt"
  diff -u "$H/$alg.35.txt" "$H/$alg.30.txt" >&2 || fail "$alg: the private-key text differs from 3.5's"
  for ctx in none "$context"; do
    opts=()
    tool_ctx=()
    if [ "$ctx" != none ]; then
      opts=(-pkeyopt "hexcontext-string:$ctx")
      tool_ctx=(--context "$ctx")
    fi
    # Deterministic signatures are the same bytes on both sides.
    o35 pkeyutl -sign -rawin -inkey "$C/$alg.pem" -in "$C/msg" -out "$C/$alg.det35" -pkeyopt deterministic:1 "${opts[@]}"
    o30 pkeyutl -sign -rawin -inkey "$H/$alg.pem" -in "$H/msg" -out "$H/$alg.det30" -pkeyopt deterministic:1 "${opts[@]}"
    cmp -s "$H/$alg.det35" "$H/$alg.det30" || fail "$alg ($ctx): deterministic signatures differ"
    # Hedged signatures of each side verify on the other, and with the tool.
    o35 pkeyutl -sign -rawin -inkey "$C/$alg.pem" -in "$C/msg" -out "$C/$alg.sig35" "${opts[@]}"
    o30 pkeyutl -sign -rawin -inkey "$H/$alg.pem" -in "$H/msg" -out "$H/$alg.sig30" "${opts[@]}"
    o30 pkeyutl -verify -rawin -pubin -inkey "$H/$alg.pub.pem" -in "$H/msg" -sigfile "$H/$alg.sig35" "${opts[@]}" \
      >/dev/null || fail "$alg ($ctx): the provider refuses 3.5's signature"
    o35 pkeyutl -verify -rawin -pubin -inkey "$C/$alg.pub.pem" -in "$C/msg" -sigfile "$C/$alg.sig30" "${opts[@]}" \
      >/dev/null || fail "$alg ($ctx): 3.5 refuses the provider's signature"
    tool verify -p "$H/$alg.pub.pem" -i "$H/msg" -s "$H/$alg.sig35" "${tool_ctx[@]}" >/dev/null ||
      fail "$alg ($ctx): vesk-pqc refuses 3.5's signature"
    tool sign -k "$H/$alg.pem" -i "$H/msg" -o "$H/$alg.sigtool" "${tool_ctx[@]}" >/dev/null
    o35 pkeyutl -verify -rawin -pubin -inkey "$C/$alg.pub.pem" -in "$C/msg" -sigfile "$C/$alg.sigtool" "${opts[@]}" \
      >/dev/null || fail "$alg ($ctx): 3.5 refuses vesk-pqc's signature"
    # A signature with another context is refused on both sides.
    if [ "$ctx" != none ]; then
      if o35 pkeyutl -verify -rawin -pubin -inkey "$C/$alg.pub.pem" -in "$C/msg" -sigfile "$C/$alg.sig30" \
        >/dev/null 2>&1; then fail "$alg: 3.5 accepts a signature under another context"; fi
      if o30 pkeyutl -verify -rawin -pubin -inkey "$H/$alg.pub.pem" -in "$H/msg" -sigfile "$H/$alg.sig35" \
        >/dev/null 2>&1; then fail "$alg: the provider accepts a signature under another context"; fi
    fi
    ok "$alg signatures, context $ctx"
  done
  # The internal interface (message-encoding 0): the message is signed as it is.
  o35 pkeyutl -sign -rawin -inkey "$C/$alg.pem" -in "$C/msg" -out "$C/$alg.raw35" -pkeyopt deterministic:1 \
    -pkeyopt message-encoding:0
  o30 pkeyutl -sign -rawin -inkey "$H/$alg.pem" -in "$H/msg" -out "$H/$alg.raw30" -pkeyopt deterministic:1 \
    -pkeyopt message-encoding:0
  cmp -s "$H/$alg.raw35" "$H/$alg.raw30" || fail "$alg: message-encoding 0 signatures differ"
  ok "$alg message-encoding 0"
  case $alg in
    ML-DSA-*)
      # External mu: the input is the 64-byte mu itself.
      o35 pkeyutl -sign -rawin -inkey "$C/$alg.pem" -in "$C/mu" -out "$C/$alg.mu35" -pkeyopt deterministic:1 -pkeyopt mu:1
      o30 pkeyutl -sign -rawin -inkey "$H/$alg.pem" -in "$H/mu" -out "$H/$alg.mu30" -pkeyopt deterministic:1 -pkeyopt mu:1
      cmp -s "$H/$alg.mu35" "$H/$alg.mu30" || fail "$alg: external-mu signatures differ"
      o35 pkeyutl -verify -rawin -pubin -inkey "$C/$alg.pub.pem" -in "$C/mu" -sigfile "$C/$alg.mu30" -pkeyopt mu:1 \
        >/dev/null || fail "$alg: 3.5 refuses the provider's external-mu signature"
      ok "$alg external mu"
      ;;
  esac
done

step "ML-KEM encapsulation and decapsulation across the two"
ikme=$(head -c 32 /dev/urandom | od -An -tx1 | tr -d ' \n')
for alg in ML-KEM-512 ML-KEM-768 ML-KEM-1024; do
  k35=$alg-seed-priv  # 3.5's key from the first step
  # 3.5 encapsulates to the tool's key, which decapsulates; and the other way round.
  o35 pkeyutl -encap -pubin -inkey "$C/$alg-tool-seed.pub.pem" -out "$C/$alg.ct35" -secret "$C/$alg.ss35"
  tool decaps -k "$H/$alg-tool-seed.pem" -i "$H/$alg.ct35" -s "$H/$alg.ss35.ours" >/dev/null
  cmp -s "$H/$alg.ss35" "$H/$alg.ss35.ours" || fail "$alg: the tool decapsulates another secret than 3.5 encapsulated"
  tool encaps -p "$H/$k35.pub.pem" -o "$H/$alg.cttool" -s "$H/$alg.sstool" >/dev/null
  o35 pkeyutl -decap -inkey "$C/$k35.pem" -in "$C/$alg.cttool" -out "$C/$alg.sstool.35"
  cmp -s "$H/$alg.sstool" "$H/$alg.sstool.35" || fail "$alg: 3.5 decapsulates another secret than the tool encapsulated"
  # ikme fixes the encapsulation: both give the same ciphertext and secret.
  o35 pkeyutl -encap -pubin -inkey "$C/$k35.pub.pem" -pkeyopt "hexikme:$ikme" -out "$C/$alg.ctd35" -secret "$C/$alg.ssd35"
  v35 pkeyutl -encap -pubin -inkey "$C/$k35.pub.pem" -pkeyopt "hexikme:$ikme" -out "$C/$alg.ctdv" -secret "$C/$alg.ssdv"
  cmp -s "$H/$alg.ctd35" "$H/$alg.ctdv" || fail "$alg: ciphertexts for the same ikme differ"
  cmp -s "$H/$alg.ssd35" "$H/$alg.ssdv" || fail "$alg: secrets for the same ikme differ"
  # A forged ciphertext gives the same implicit-rejection secret on both sides.
  cp "$H/$alg.ct35" "$H/$alg.forged"
  printf '\x5a' | dd of="$H/$alg.forged" bs=1 seek=17 conv=notrunc status=none
  tool decaps -k "$H/$alg-tool-seed.pem" -i "$H/$alg.forged" -s "$H/$alg.rej.ours" >/dev/null
  o35 pkeyutl -decap -inkey "$C/$alg-tool-seed.pem" -in "$C/$alg.forged" -out "$C/$alg.rej35"
  cmp -s "$H/$alg.rej.ours" "$H/$alg.rej35" || fail "$alg: implicit-rejection secrets differ"
  if cmp -s "$H/$alg.rej.ours" "$H/$alg.ss35"; then fail "$alg: a forged ciphertext gave the real secret"; fi
  ok "$alg encapsulation"
done

step "a three-level ML-DSA chain mixing 3.5-made and provider-made certificates"
# Root by 3.5, intermediate signed by the root through 3.0 with the provider, leaf signed by the
# intermediate through 3.5.
o35 genpkey -algorithm ML-DSA-87 -out "$C/root.key"
o35 req -x509 -new -key "$C/root.key" -subj /CN=interop-root -days 2 -addext basicConstraints=critical,CA:TRUE \
  -addext keyUsage=critical,keyCertSign -out "$C/root.pem"
tool keygen -a ML-DSA-65 -o "$H/inter.key" >/dev/null
o30 req -new -key "$H/inter.key" -subj /CN=interop-intermediate -out "$H/inter.csr"
printf 'basicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign\n' >"$H/ca.ext"
o30 x509 -req -in "$H/inter.csr" -CA "$H/root.pem" -CAkey "$H/root.key" -set_serial 2 -days 1 \
  -extfile "$H/ca.ext" -out "$H/inter.pem" 2>"$H/x509.err" || fail "x509 -req (3.0): $(cat "$H/x509.err")"
o35 genpkey -algorithm ML-DSA-44 -out "$C/leaf.key"
o35 req -new -key "$C/leaf.key" -subj /CN=localhost -out "$C/leaf.csr"
o35 x509 -req -in "$C/leaf.csr" -CA "$C/inter.pem" -CAkey "$C/inter.key" -set_serial 3 -days 1 -out "$C/leaf.pem" \
  2>"$H/x509.err" || fail "x509 -req (3.5): $(cat "$H/x509.err")"
o35 verify -CAfile "$C/root.pem" -untrusted "$C/inter.pem" "$C/leaf.pem" >/dev/null || fail "3.5 refuses the chain"
o30 verify -CAfile "$H/root.pem" -untrusted "$H/inter.pem" "$H/leaf.pem" >/dev/null || fail "3.0 with the provider refuses the chain"
# The intermediate with one bit of its signature flipped (the signature is the last bytes of the
# DER) is refused by both.
o30 x509 -in "$H/inter.pem" -outform DER -out "$H/inter.der"
size=$(stat -c %s "$H/inter.der")
byte=$(od -An -tu1 -j $((size - 10)) -N1 "$H/inter.der" | tr -d ' ')
printf "\\$(printf '%03o' $((byte ^ 1)))" | dd of="$H/inter.der" bs=1 seek=$((size - 10)) conv=notrunc status=none
openssl x509 -inform DER -in "$H/inter.der" -out "$H/inter.bad.pem"
if o35 verify -CAfile "$C/root.pem" -untrusted "$C/inter.bad.pem" "$C/leaf.pem" >/dev/null 2>&1; then
  fail "3.5 accepts a tampered signature"
fi
if o30 verify -CAfile "$H/root.pem" -untrusted "$H/inter.bad.pem" "$H/leaf.pem" >/dev/null 2>&1; then
  fail "3.0 with the provider accepts a tampered signature"
fi
ok "chain"

step "TLS 1.3 over the six groups between 3.0 with the provider and 3.5 without it"
o35 req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout "$C/tls.key" -subj /CN=localhost -days 1 \
  -out "$C/tls.pem" 2>/dev/null
# One handshake: the server takes only `group`; the client offers `offer` (its first group gets a
# key share). The server picks its port (ACCEPT line); -rev keeps it off its standard input.
handshake() {  # server side (30 or 35), group the server takes, the client's group list
  local server=$1 group=$2 offer=$3 port= client_out
  local server_cmd=(o35 s_server) client_cmd=(o30 s_client) dir=$H
  if [ "$server" = 30 ]; then server_cmd=(o30 s_server) client_cmd=(o35 s_client) dir=$C; fi
  local sdir=$C
  [ "$server" = 30 ] && sdir=$H
  "${server_cmd[@]}" -accept 127.0.0.1:0 -naccept 1 -tls1_3 -groups "$group" -cert "$sdir/tls.pem" \
    -key "$sdir/tls.key" -rev </dev/null >"$H/server.out" 2>&1 &
  server_pid=$!
  for _ in $(seq 500); do
    port=$(sed -n 's/^ACCEPT 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$H/server.out")
    [ -n "$port" ] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.02
  done
  [ -n "$port" ] || fail "s_server ($server) did not start: $(cat "$H/server.out")"
  client_out=$("${client_cmd[@]}" -connect "127.0.0.1:$port" -tls1_3 -groups "$offer" \
    -CAfile "$dir/tls.pem" -verify_return_error -brief </dev/null 2>&1) || true
  for _ in $(seq 250); do
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.02
  done
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  server_pid=
  echo "$client_out" | grep -q "CONNECTION ESTABLISHED" || fail "server $server, group $group (offer $offer): $client_out"
  echo "$client_out" | grep -q "Verification: OK" || fail "server $server, group $group: $client_out"
  # The server takes no other group; 3.5's client also names it.
  if [ "$server" = 30 ]; then
    echo "$client_out" | grep -q "Negotiated TLS1.3 group: $group" || fail "3.5 client, offer $offer: $client_out"
  fi
  ok "server $server, group $group, offer $offer"
}
for group in X25519MLKEM768 SecP256r1MLKEM768 SecP384r1MLKEM1024 MLKEM512 MLKEM768 MLKEM1024; do
  handshake 35 "$group" "$group"
  handshake 30 "$group" "$group"
done
# The client's only key share is for X25519, which the server does not take: it asks for the
# hybrid with a HelloRetryRequest.
handshake 35 X25519MLKEM768 X25519:X25519MLKEM768
handshake 30 X25519MLKEM768 X25519:X25519MLKEM768
echo "all $checks interoperability checks passed"
