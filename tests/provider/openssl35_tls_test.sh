#!/usr/bin/env bash
# ML-DSA authentication in TLS 1.3 between OpenSSL 3.5 with the vesk provider and OpenSSL 3.5
# without it, with 3.5's own openssl commands (scripts/openssl35.sh runs this inside a Debian 13
# chroot, where `openssl` is 3.5):
#   - the provider alone registers exactly the three ML-DSA TLS signature schemes;
#   - ML-DSA-44, -65 and -87 chains (a CA, a server and a client certificate), made once by the
#     provider and once by 3.5's built-in algorithms, authenticate both ends (mutual TLS) in
#     every handshake between the two, in both directions, over X25519MLKEM768 and X25519, with
#     the provider loaded before `default`, after it, and preferred with -propquery ?provider=vesk;
#   - classical (P-256) certificates still authenticate TLS 1.3 and 1.2 handshakes with the
#     provider loaded before or after `default`;
#   - a server that signs wrongly is refused by the client with decrypt_error, whichever side
#     holds the provider.
# Every process runs under the probe (tests/provider/tls_probe.c), whose log tells whether our
# code made and checked each signature: both providers register the same code points, and which
# one serves a handshake is unspecified unless a property query decides it, so each handshake's
# line records who signed and who verified. With the preference query, our code must have signed
# and verified on its side. (The mandatory query -propquery provider=vesk cannot carry a handshake
# in 3.5's commands: they fetch the key-file loader, the ciphers, digests and key derivation with
# it too, and the provider has none of those.)
# Usage: openssl35_tls_test.sh MODULE_DIR PROBE
set -euo pipefail
export OPENSSL_MODULES=$1
probe=$2
work=$(mktemp -d)
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
step() { echo "---- $*"; }
# The set-ups of OpenSSL 3.5: without the provider, and with it in three positions.
setup_args() {
  case $1 in
    none) args=() ;;
    before) args=(-provider vesk -provider default) ;;
    after) args=(-provider default -provider vesk) ;;
    prefer) args=(-provider vesk -provider default -propquery '?provider=vesk') ;;
  esac
}
# Runs the command under the probe, its log in the file named first.
probed() {
  local log=$1
  shift
  LD_PRELOAD=$probe VESK_PROBE_LOG=$log "$@"
}

step "openssl list -provider vesk -tls-signature-algorithms"
listed=$(openssl list -provider vesk -tls-signature-algorithms)
[ "$listed" = "mldsa44:mldsa65:mldsa87" ] || fail "the provider alone lists '$listed'"

step "chains made by the provider and by OpenSSL 3.5"
make_chain() {  # directory, maker (vesk or builtin), genpkey's algorithm arguments...
  local dir=$1 maker=$2 keygen=() sign=()
  shift 2
  mkdir -p "$dir"
  if [ "$maker" = vesk ]; then
    keygen=(-provider vesk -provider default -propquery provider=vesk)
    setup_args prefer
    sign=("${args[@]}")
  fi
  for who in ca server client; do
    openssl genpkey "${keygen[@]}" "$@" -out "$dir/$who.key"
  done
  probed "$dir/make.log" openssl req "${sign[@]}" -x509 -new -key "$dir/ca.key" -subj /CN=vesk-test-ca -days 2 \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign -out "$dir/ca.pem"
  local serial=1
  for who in server client; do
    local cn=localhost
    [ "$who" = client ] && cn=client
    probed "$dir/make.log" openssl req "${sign[@]}" -new -key "$dir/$who.key" -subj "/CN=$cn" -out "$dir/$who.csr"
    probed "$dir/make.log" openssl x509 "${sign[@]}" -req -in "$dir/$who.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca.key" \
      -set_serial $((serial++)) -days 1 -out "$dir/$who.pem" 2>"$dir/x509.err" || fail "x509 -req: $(cat "$dir/x509.err")"
  done
  # The provider's chains are signed by our code (each certificate at least); 3.5's by its own.
  local ours=0
  [ ! -e "$dir/make.log" ] || ours=$(grep -c "^sign " "$dir/make.log" || true)
  if [ "$maker" = vesk ]; then
    [ "$ours" -ge 3 ] || fail "$dir: our code made $ours of the signatures"
  else
    [ "$ours" -eq 0 ] || fail "$dir: our code signed although the provider was not loaded"
  fi
}
for set in 44 65 87; do
  for maker in vesk builtin; do make_chain "$maker-$set" "$maker" -algorithm "ML-DSA-$set"; done
done
make_chain p256 builtin -algorithm EC -pkeyopt ec_paramgen_curve:P-256

# One handshake of protocol $proto: s_server (requiring a client certificate) and s_client on
# 127.0.0.1, each under the probe; the outputs stay in s.out and c.out, the logs in s.log, c.log.
# The TLS 1.3 CertificateVerify input is 98 bytes of framing and the SHA-384 transcript hash (the
# cipher suite is TLS_AES_256_GCM_SHA384): the probe's lines for 146-byte messages are those.
run_handshake() {  # chain directory, group, server set-up, client set-up, [environment of the server]
  local dir=$1 group=$2 server_env=${5:-}
  rm -f s.out c.out s.log c.log
  setup_args "$3"
  local server_args=("${args[@]}")
  setup_args "$4"
  local client_args=("${args[@]}")
  # shellcheck disable=SC2086
  env $server_env LD_PRELOAD="$probe" VESK_PROBE_LOG="$work/s.log" timeout 30 openssl s_server \
    "${server_args[@]}" -accept 127.0.0.1:0 -naccept 1 "$proto" -groups "$group" -cert "$dir/server.pem" \
    -key "$dir/server.key" -Verify 1 -CAfile "$dir/ca.pem" -verify_return_error -rev </dev/null >s.out 2>&1 &
  server_pid=$!
  local port=
  for _ in $(seq 500); do
    port=$(sed -n 's/^ACCEPT 127\.0\.0\.1:\([0-9]*\)$/\1/p' s.out)
    [ -n "$port" ] && break
    kill -0 $server_pid 2>/dev/null || break
    sleep 0.02
  done
  [ -n "$port" ] || fail "s_server did not start: $(cat s.out)"
  probed "$work/c.log" timeout 30 openssl s_client "${client_args[@]}" -connect "127.0.0.1:$port" "$proto" \
    -groups "$group" -ciphersuites TLS_AES_256_GCM_SHA384 -cert "$dir/client.pem" -key "$dir/client.key" \
    -CAfile "$dir/ca.pem" -verify_return_error -brief </dev/null >c.out 2>&1 || true
  # The server ends after its one connection; one the client never reached is stopped.
  for _ in $(seq 250); do
    kill -0 $server_pid 2>/dev/null || break
    sleep 0.02
  done
  kill $server_pid 2>/dev/null || true
  wait $server_pid 2>/dev/null || true
  server_pid=
}

proto=-tls1_3

# Both ends finished the handshake, checked each other's chain (the client certificate is
# CN=client) and saw the signature scheme given.
expect_established() {  # description, signature scheme, the client's line about the group
  local expect
  for expect in "CONNECTION ESTABLISHED" "Verification: OK" "Signature type: $2" "$3"; do
    grep -qF "$expect" c.out || fail "$1: the client lacks '$expect':
$(cat c.out)
---- server:
$(sed '/BEGIN/,/END/d' s.out)"
  done
  for expect in "CONNECTION ESTABLISHED" "Verification: OK" "Peer certificate: CN=client" "Signature type: $2"; do
    grep -qF "$expect" s.out || fail "$1: the server lacks '$expect':
$(sed '/BEGIN/,/END/d' s.out)"
  done
}

# Who made (sign) or checked (verify) the CertificateVerify of a handshake on one side.
served_by() {  # log, sign|verify, set
  if grep -q "^$2 ML-DSA-$3 146\( ok\)\?$" "$1" 2>/dev/null; then echo vesk; else echo default; fi
}

step "mutual TLS between OpenSSL 3.5 with the provider and without it"
handshakes=0
for set in 44 65 87; do
  for maker in vesk builtin; do
    for group in X25519MLKEM768 X25519; do
      for with in before after prefer; do
        for server in with without; do
          if [ $server = with ]; then ss=$with cs=none; else ss=none cs=$with; fi
          run_handshake "$maker-$set" "$group" "$ss" "$cs"
          what="ML-DSA-$set chain:$maker $group server:$ss client:$cs"
          group_line="Negotiated TLS1.3 group: $group"
          [ "$group" = X25519 ] && group_line="Peer Temp Key: X25519"
          expect_established "$what" "mldsa$set" "$group_line"
          ssign=$(served_by s.log sign $set) sver=$(served_by s.log verify $set)
          csign=$(served_by c.log sign $set) cver=$(served_by c.log verify $set)
          # Without the provider, a side's log must stay empty; preferred, it serves its side.
          if [ $ss = none ] && [ -s s.log ]; then fail "$what: our code ran in the server without the provider"; fi
          if [ $cs = none ] && [ -s c.log ]; then fail "$what: our code ran in the client without the provider"; fi
          if [ $ss = prefer ] && [ "$ssign$sver" != veskvesk ]; then fail "$what: the server's signatures were not ours"; fi
          if [ $cs = prefer ] && [ "$csign$cver" != veskvesk ]; then fail "$what: the client's signatures were not ours"; fi
          printf 'ok  %-58s server signed:%-7s verified:%-7s client signed:%-7s verified:%s\n' \
            "$what" "$ssign" "$sver" "$csign" "$cver"
          handshakes=$((handshakes + 1))
        done
      done
    done
  done
done

step "classical certificates with the provider loaded (TLS 1.3 and 1.2)"
for proto in -tls1_3 -tls1_2; do
  for with in before after; do
    for server in with without; do
      if [ $server = with ]; then ss=$with cs=none; else ss=none cs=$with; fi
      # TLS 1.2 takes an ECDSA certificate only on a curve of the client's group list.
      run_handshake p256 X25519:P-256 "$ss" "$cs"
      what="P-256 chain $proto server:$ss client:$cs"
      expect_established "$what" ecdsa_secp256r1_sha256 "Peer Temp Key: X25519"
      if [ -s s.log ] || [ -s c.log ]; then fail "$what: our code ran for a classical certificate"; fi
      echo "ok  $what"
      handshakes=$((handshakes + 1))
    done
  done
done
proto=-tls1_3

step "a server that signs wrongly is refused with decrypt_error"
for set in 44 65 87; do
  for server in with without; do
    if [ $server = with ]; then ss=prefer cs=none; else ss=none cs=prefer; fi
    run_handshake "vesk-$set" X25519MLKEM768 "$ss" "$cs" VESK_PROBE_SPOIL_SIGNATURE=1
    what="ML-DSA-$set spoiled server:$ss client:$cs"
    grep -q "tls_process_cert_verify:bad signature" c.out || fail "$what: the client did not refuse the signature:
$(cat c.out)"
    grep -q "alert decrypt error" s.out || fail "$what: the server did not receive decrypt_error:
$(sed '/BEGIN/,/END/d' s.out)"
    if grep -q "CONNECTION ESTABLISHED" c.out; then fail "$what: the client finished the handshake"; fi
    # Our code made the spoiled signature, or refused it.
    if [ $ss = prefer ]; then grep -q "^sign ML-DSA-$set 146$" s.log || fail "$what: the server's signature was not ours"; fi
    if [ $cs = prefer ]; then
      grep -q "^verify ML-DSA-$set 146 refused$" c.log || fail "$what: our code did not refuse the signature"
    fi
    echo "ok  $what: refused with decrypt_error"
  done
done
echo "all $handshakes handshakes and the refusals passed"
