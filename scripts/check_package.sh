#!/usr/bin/env bash
# Installs a configured build tree into a temporary prefix, then builds and runs the example
# program against the installed package twice: with CMake (find_package(VeskPqc)) and with
# pkg-config and plain cc; then compiles every installed header alone as C99.
# Usage: scripts/check_package.sh <build dir>
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null

echo "-- example through find_package(VeskPqc)"
cmake -S "$root/examples" -B "$work/example" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/example" >/dev/null
LD_LIBRARY_PATH="$work/prefix/lib" "$work/example/pqc_example"
"$work/example/pqc_example_static"

echo "-- example through pkg-config and cc"
pc_dir=$(dirname "$(find "$work/prefix" -name vesk-pqc.pc | head -n 1)")
export PKG_CONFIG_PATH="$pc_dir"
# shellcheck disable=SC2046
cc -std=c99 -Wall -Werror -o "$work/example_cc" "$root/examples/example.c" $(pkg-config --cflags --libs vesk-pqc)
LD_LIBRARY_PATH="$work/prefix/lib" "$work/example_cc"
libdir=$(pkg-config --variable=libdir vesk-pqc)
# shellcheck disable=SC2046
cc -std=c99 -Wall -Werror -o "$work/example_cc_static" "$root/examples/example.c" -I"$(pkg-config --variable=includedir vesk-pqc)" \
  "$libdir/libvesk-pqc.a" $(pkg-config --static --libs-only-l vesk-pqc | sed 's/-lvesk-pqc//')
"$work/example_cc_static"
module=$(find "$work/prefix" -path '*/ossl-modules/vesk.so' | head -n 1)
if [ -n "$module" ]; then
  echo "-- the provider module loads from the installed prefix"
  OPENSSL_MODULES=$(dirname "$module") openssl genpkey -provider vesk -provider default -algorithm ML-DSA-44 \
    -out "$work/provider_key.pem"
  grep -q "BEGIN PRIVATE KEY" "$work/provider_key.pem"
fi
echo "-- every installed header compiles alone as C99"
incdir=$(pkg-config --variable=includedir vesk-pqc)
while IFS= read -r header; do
  printf '#include "%s"\n' "${header#"$incdir"/}" >"$work/header.c"
  cc -std=c99 -Wall -Wextra -Werror -I"$incdir" -c -o "$work/header.o" "$work/header.c" ||
    { echo "installed header $header does not compile alone as C99"; exit 1; }
done < <(find "$incdir/vesk" -name '*.h' | sort)
echo "-- package check passed"
