#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
set -euo pipefail
# libclang-rt-14-dev: clang's sanitizer and libFuzzer runtimes; valgrind: the constant-time checks;
# clang-format and clang-tidy (with run-clang-tidy): the style checks; git: the list of sources;
# debootstrap: the Debian 13 chroot of the checks against OpenSSL 3.5.
packages=(g++ clang cmake ninja-build pkg-config binutils libssl-dev openssl libgtest-dev libgmock-dev
          libbenchmark-dev nlohmann-json3-dev qemu-user libclang-rt-14-dev valgrind clang-format clang-tidy git
          debootstrap)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
