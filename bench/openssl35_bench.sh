#!/usr/bin/env bash
# The provider and TLS benchmarks under OpenSSL 3.5: the programs of a Release build tree
# (bench/provider_bench, bench/tls_bench, built against the host's OpenSSL 3) are staged into a
# Debian 13 chroot (the one scripts/openssl35.sh makes; give a copy of your own, as this writes
# /opt/vesk-bench into it) with the build's library and provider module, and run there with 3.5's
# libssl and libcrypto. With a second build tree, its provider module and library are staged too
# and tls_bench runs once more with that module, so that one program compares two providers
# (run the script several times to interleave the two). Not run by CI. Needs root (chroot).
# Usage: bench/openssl35_bench.sh CHROOT BUILD [OTHER_BUILD] [-- benchmark arguments...]
#   e.g. taskset -c 14 bench/openssl35_bench.sh build/trixie build/rel ../old/build/rel -- \
#          --benchmark_repetitions=10
set -euo pipefail
chroot_dir=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
shift 2
other=
if [ $# -gt 0 ] && [ "$1" != -- ]; then
  other=$(cd "$1" && pwd)
  shift
fi
[ $# -eq 0 ] || shift  # the --
[ "$(id -u)" -eq 0 ] || { echo "openssl35_bench: needs root for chroot"; exit 1; }
stage=/opt/vesk-bench

stage_tree() {  # build tree, name
  local to=$chroot_dir$stage/$2
  mkdir -p "$to/bin" "$to/ossl-modules"
  cp -L "$1/libvesk-pqc.so.1" "$to/"
  cp -L "$1/ossl-modules/vesk.so" "$to/ossl-modules/"
}
rm -rf "${chroot_dir:?}$stage"
mkdir -p "$chroot_dir$stage/lib" "$chroot_dir$stage/bin"
stage_tree "$build" this
[ -z "$other" ] || stage_tree "$other" other
# The files are copied (cp), never linked into place: on this project's machines the library's
# code ran up to 1.6x slower from a library file as the linker wrote it than from a copy of it
# (the same bytes), so a figure taken from a build tree is not comparable with one taken here.
# Each program runs with the library of the tree it is staged in (LD_LIBRARY_PATH: without /proc
# in the chroot the dynamic loader cannot expand a program's $ORIGIN).
cp "$build/bench/provider_bench" "$build/bench/tls_bench" "$chroot_dir$stage/this/bin/"
[ -z "$other" ] || cp "$build/bench/tls_bench" "$chroot_dir$stage/other/bin/"
# Google Benchmark is not in the chroot: the host's shared library goes with the programs.
cp -L "$(ldd "$build/bench/tls_bench" | sed -n 's/.*libbenchmark[^ ]* => \([^ ]*\) .*/\1/p')" "$chroot_dir$stage/lib/"

run() {  # tree name, program, arguments...
  local tree=$1 program=$2
  shift 2
  chroot "$chroot_dir" /usr/bin/env -i PATH=/usr/bin:/bin LD_LIBRARY_PATH=$stage/lib:$stage/$tree \
    OPENSSL_MODULES=$stage/$tree/ossl-modules "$stage/$tree/bin/$program" "$@"
}
echo "==== $(chroot "$chroot_dir" openssl version)"
echo "==== provider_bench ($build)"
run this provider_bench "$@"
echo "==== tls_bench ($build)"
run this tls_bench "$@"
if [ -n "$other" ]; then
  echo "==== tls_bench with the provider of $other"
  run other tls_bench --benchmark_filter=vesk "$@"
fi
