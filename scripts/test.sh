#!/usr/bin/env bash
# The whole test suite, in the configurations CI runs:
#   release  g++ Release, warnings as errors: every test, including those labelled slow, the
#            hash, ML-KEM and ML-DSA suites and the SLH-DSA suites that are not slow re-run under
#            qemu-x86_64 -cpu Nehalem (label nehalem: no AVX2, BMI1, BMI2 or SHA extensions) and the
#            provider suites (label provider) with the system openssl's command line over the module
#   sanitize g++ with AddressSanitizer and UndefinedBehaviorSanitizer: every test except slow (the
#            in-process provider suites included; the instrumented module is not loaded into the
#            system's openssl)
#   clang    clang, warnings as errors: build only
#   mldsa-dispatch  g++ Release with VESK_MLDSA_RUNTIME_DISPATCH=ON: builds the library and the
#            ML-DSA tests and runs those only
# Usage: scripts/test.sh [configuration ...]   (default: all of them, in this order)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh" || exit 1
jobs=$(nproc 2>/dev/null || echo 2)
configs=("$@")
[ ${#configs[@]} -gt 0 ] || configs=(release sanitize clang mldsa-dispatch)
status=0

configure_and_build() {  # name, cmake arguments...
  local name=$1; shift
  local dir="$root/build/$name"
  echo "==== [$name] configure and build"
  cmake -S "$root" -B "$dir" -G Ninja -DVESK_REQUIRE_VECTORS=ON "$@" >"$dir.configure.log" 2>&1 ||
    { cat "$dir.configure.log"; return 1; }
  cmake --build "$dir" -j "$jobs" || return 1
}

# The ML-DSA suites (ctest names, which are also their executables' target names, but for the
# memcheck steps below).
mldsa_tests='^mldsa'

# Configures, then builds only the library and the executables of the ML-DSA suites (plus the
# platform suite, whose ML-DSA engine-selection cases run too).
configure_and_build_targets() {  # name, cmake arguments...
  local name=$1; shift
  local dir="$root/build/$name"
  echo "==== [$name] configure and build the library and the ML-DSA tests"
  cmake -S "$root" -B "$dir" -G Ninja -DVESK_REQUIRE_VECTORS=ON "$@" >"$dir.configure.log" 2>&1 ||
    { cat "$dir.configure.log"; return 1; }
  local targets
  # The memcheck tests mldsa_ct_memcheck_<step> all run the executable mldsa_ct_memcheck; a
  # test <suite>_nehalem runs the executable <suite> under the emulator.
  targets=$(cd "$dir" && ctest -N -R "$mldsa_tests" | sed -n 's/^ *Test *#[0-9]*: *//p' |
            sed 's/_ct_memcheck_.*/_ct_memcheck/; s/_nehalem$//' | sort -u)
  [ -n "$targets" ] || { echo "no ML-DSA tests registered"; return 1; }
  # shellcheck disable=SC2086
  cmake --build "$dir" -j "$jobs" --target vesk-pqc common_test $targets || return 1
}

run_ctest() {  # name, ctest arguments...
  local name=$1; shift
  echo "==== [$name] tests"
  (cd "$root/build/$name" && ctest --output-on-failure -j "$jobs" "$@")
}

require_label() {  # name, label: fails when no test carries the label (so it cannot be skipped silently)
  local n
  n=$(cd "$root/build/$1" && ctest -N -L "$2" | sed -n 's/^Total Tests: //p')
  [ "${n:-0}" -gt 0 ] || { echo "no test labelled $2 in [$1]"; return 1; }
}

mkdir -p "$root/build"
for config in "${configs[@]}"; do
  case "$config" in
    release)
      { configure_and_build release -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc \
          -DVESK_WERROR=ON && require_label release nehalem && require_label release provider && run_ctest release &&
        echo "==== [release] package" && bash "$root/scripts/check_package.sh" "$root/build/release"; } || status=1 ;;
    sanitize)
      { configure_and_build sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ \
          -DCMAKE_C_COMPILER=gcc -DVESK_SANITIZE=ON -DVESK_WERROR=ON -DVESK_BUILD_BENCH=OFF &&
        require_label sanitize provider &&
        ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest sanitize -LE slow; } || status=1 ;;
    clang)
      configure_and_build clang -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
        -DVESK_WERROR=ON || status=1 ;;
    mldsa-dispatch)
      { configure_and_build_targets mldsa-dispatch -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ \
          -DCMAKE_C_COMPILER=gcc -DVESK_WERROR=ON -DVESK_MLDSA_RUNTIME_DISPATCH=ON -DVESK_BUILD_BENCH=OFF \
          -DVESK_BUILD_TOOL=OFF &&
        run_ctest mldsa-dispatch -R "$mldsa_tests" &&
        "$root/build/mldsa-dispatch/tests/common/common_test" --gtest_filter='EngineSelection.MlDsa*'; } || status=1 ;;
    *) echo "unknown configuration '$config'"; exit 2 ;;
  esac
done
if [ $status -eq 0 ]; then echo "==== all configurations passed"; else echo "==== FAILED"; fi
exit $status
