#!/usr/bin/env bash
# The main job: install what is missing, build the library and the tool, run the tool's
# known-answer self-test, then a short demonstration on temporary files: keys, a signature
# and its verification, and an ML-KEM encapsulation and decapsulation. The build goes to
# BUILD_DIR/release (BUILD_DIR: default build/ in the checkout, so a read-only checkout can set
# it elsewhere).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_root=${BUILD_DIR:-$root/build}
mkdir -p "$build_root"
build_root=$(cd "$build_root" && pwd)
bash "$root/scripts/deps.sh"
build="$build_root/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target vesk-pqc-tool
tool="$build/tools/vesk-pqc"

"$tool" info
echo
"$tool" selftest
echo

demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
set -x
"$tool" keygen -a ML-DSA-65 -o "$demo/sign.pem" --pub "$demo/sign.pub.pem"
printf 'firmware image v1.0\n' >"$demo/firmware.bin"
"$tool" sign -k "$demo/sign.pem" -i "$demo/firmware.bin" -o "$demo/firmware.sig" --context 76657369
"$tool" verify -p "$demo/sign.pub.pem" -i "$demo/firmware.bin" -s "$demo/firmware.sig" --context 76657369
"$tool" keygen -a ML-KEM-768 -o "$demo/kem.pem" --pub "$demo/kem.pub.pem"
"$tool" encaps -p "$demo/kem.pub.pem" -o "$demo/ct.bin" -s "$demo/sender.secret"
"$tool" decaps -k "$demo/kem.pem" -i "$demo/ct.bin" -s "$demo/receiver.secret"
cmp "$demo/sender.secret" "$demo/receiver.secret"
{ set +x; } 2>/dev/null
echo "demonstration: the signature verifies and both sides hold the same shared secret"
