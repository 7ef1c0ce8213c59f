#!/usr/bin/env bash
# The checks against OpenSSL 3.5 (the openssl-3.5 configuration of scripts/test.sh): builds a
# Debian 13 chroot with debootstrap (its openssl and libssl-dev packages; the chroot is kept in
# the build folder and built again only when it is absent or incomplete), installs the Release
# build given into it under /opt/vesk, and runs tests/provider/openssl35_tls_test.sh there with
# 3.5's openssl, then tests/provider/openssl35_interop_test.sh from the host (3.5's built-in
# algorithms against the provider under the host's OpenSSL 3.0, the provider in 3.5 and the tool). A chroot that cannot be built fails the run: nothing here is ever skipped.
# The provider module is built against Debian 12's OpenSSL 3.0 and loads into 3.5 unchanged
# (the provider interface is stable); it links 3.5's libcrypto.so.3 and our libvesk-pqc.so.1.
# Needs root (debootstrap, chroot). Usage: scripts/openssl35.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
chroot_dir=$build/trixie
stamp=$chroot_dir/.vesk-chroot-complete
[ "$(id -u)" -eq 0 ] || { echo "openssl-3.5: needs root for debootstrap and chroot"; exit 1; }

if [ ! -e "$stamp" ]; then
  echo "==== [openssl-3.5] debootstrap a Debian 13 chroot with openssl and libssl-dev"
  rm -rf "$chroot_dir" "$chroot_dir.partial"
  if ! debootstrap --variant=minbase --include=openssl,libssl-dev trixie "$chroot_dir.partial" \
    >"$build/debootstrap.log" 2>&1; then
    tail -n 30 "$build/debootstrap.log"
    echo "openssl-3.5: debootstrap failed (the full log: $build/debootstrap.log)"
    exit 1
  fi
  mv "$chroot_dir.partial" "$chroot_dir"
  touch "$stamp"
  echo "==== [openssl-3.5] chroot built in ${SECONDS}s"
fi
version=$(chroot "$chroot_dir" openssl version)
echo "==== [openssl-3.5] $version"
case $version in
  "OpenSSL 3.5."*) ;;
  *) echo "openssl-3.5: the chroot's openssl is not 3.5"; exit 1 ;;
esac
# The TLS-SIGALG parameter names the provider spells out (3.0's headers lack them) must be
# 3.5's: the capability source, compiled against 3.5's headers, checks them against its macros.
headers=$build/openssl35-headers
mkdir -p "$headers/common" "$headers/arch"
ln -sfn "$chroot_dir/usr/include/openssl" "$headers/common/openssl"
ln -sfn "$chroot_dir/usr/include/$("${CXX:-g++}" -dumpmachine)/openssl" "$headers/arch/openssl"
echo "==== [openssl-3.5] the TLS-SIGALG names against 3.5's core_names.h"
"${CXX:-g++}" -std=c++20 -fsyntax-only -I"$headers/common" -I"$headers/arch" -I"$root" -I"$root/include" \
  "$root/provider/tls_capabilities.cpp"

echo "==== [openssl-3.5] install the build into the chroot"
rm -rf "$chroot_dir/opt/vesk"
DESTDIR=$chroot_dir cmake --install "$build" --prefix /opt/vesk >"$build/install.log"
install -m 0755 "$build/tests/provider/tls_probe.so" "$chroot_dir/opt/vesk/tls_probe.so"
install -m 0755 "$root/tests/provider/openssl35_tls_test.sh" "$chroot_dir/opt/vesk/openssl35_tls_test.sh"

echo "==== [openssl-3.5] TLS checks with OpenSSL 3.5's openssl"
started=$SECONDS
chroot "$chroot_dir" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
  bash /opt/vesk/openssl35_tls_test.sh /opt/vesk/lib/ossl-modules /opt/vesk/tls_probe.so
echo "==== [openssl-3.5] TLS checks passed in $((SECONDS - started))s"

echo "==== [openssl-3.5] interoperability with 3.5's built-in algorithms (keys, signatures, ML-KEM, X.509, TLS groups)"
started=$SECONDS
bash "$root/tests/provider/openssl35_interop_test.sh" "$chroot_dir" "$build"
echo "==== [openssl-3.5] interoperability checks passed in $((SECONDS - started))s"
