#!/usr/bin/env bash
# The whole test suite, in the configurations CI runs:
#   style    the tracked C and C++ sources against the root .clang-format (clang-format --dry-run
#            -Werror; the vector files are not sources), and clang-tidy with the root .clang-tidy
#            over the sources compiled into the library (the list CMake writes,
#            BUILD_DIR/style/library_sources.txt), from a configured but unbuilt tree's
#            compile_commands.json: any finding fails; every other compiled source (tests,
#            benchmarks, the provider, the tool) is held to readability-braces-around-statements
#            alone; and the generated C-ABI shell
#            (cmake/shell/generate.cmake) matches its lists
#   release  g++ Release, warnings as errors: every test, including those labelled slow, the
#            hash, ML-KEM and ML-DSA suites and the SLH-DSA suites that are not slow re-run under
#            qemu-x86_64 -cpu Nehalem (label nehalem: no AVX2, BMI1, BMI2 or SHA extensions) and the
#            provider suites (label provider) with the system openssl's command line over the module;
#            the library is built without the constant-time marks (VESK_CT_VALIDATION off), so the
#            memcheck programs are not registered here and no_ct_marks_in_library checks that the
#            shipped library holds no valgrind client request and no constructor of its own
#   ct       g++ Release with VESK_CT_VALIDATION=ON, warnings as errors: builds the constant-time
#            programs only (target vesk_tests_ct) and runs them under valgrind's memcheck (label ct)
#   sanitize g++ with AddressSanitizer and UndefinedBehaviorSanitizer: every test except slow (the
#            in-process provider suites included; the instrumented module is not loaded into the
#            system's openssl)
#   tsan     g++ with ThreadSanitizer: the tests of group tsan (the concurrency test and the family
#            suites) except slow
#   clang-asan  clang with AddressSanitizer and UndefinedBehaviorSanitizer, warnings as errors:
#            every test except slow
#   fuzz     clang with the libFuzzer harnesses: each runs a fixed number of inputs from its seed
#            corpus (scripts/fuzz.sh); a crash, leak or timeout fails
#   mldsa-dispatch  g++ Release with VESK_MLDSA_RUNTIME_DISPATCH=ON and VESK_CT_VALIDATION=ON:
#            builds the library and the tests of group mldsa (the ML-DSA suites, their emulated runs
#            and memcheck steps) and runs those, and the engine-selection and which-ran cases of
#            common_test
#   openssl-3.5  g++ Release: the library, the provider module and the TLS probe, installed into a
#            Debian 13 chroot made with debootstrap (kept in build/openssl-3.5/trixie), where
#            OpenSSL 3.5's openssl runs ML-DSA-authenticated TLS 1.3 handshakes with and without
#            the provider (scripts/openssl35.sh); needs root and Debian's archive, and a chroot that
#            cannot be built fails the configuration
# Every GoogleTest case is its own ctest entry (Suite.Case; nehalem:Suite.Case for the emulated
# runs). A group (tests/CMakeLists.txt) is a ctest label and a target vesk_tests_<group> that
# builds its executables.
# Usage: scripts/test.sh [configuration ...]   (default: all of them, in this order)
# Every build goes under BUILD_DIR (default: build/ in the checkout), one folder per
# configuration, so that a read-only checkout can run the suite with BUILD_DIR elsewhere.
# Each configuration's wall-clock time is printed after it and in the summary.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_root=${BUILD_DIR:-$root/build}
mkdir -p "$build_root" && build_root=$(cd "$build_root" && pwd) || { echo "cannot create BUILD_DIR '$build_root'"; exit 1; }
export BUILD_DIR=$build_root  # for scripts/fuzz.sh
bash "$root/scripts/deps.sh" || exit 1
jobs=$(nproc 2>/dev/null || echo 2)
configs=("$@")
[ ${#configs[@]} -gt 0 ] || configs=(style release ct sanitize tsan clang-asan fuzz mldsa-dispatch openssl-3.5)
status=0

configure() {  # name, cmake arguments...
  local name=$1; shift
  local dir="$build_root/$name"
  cmake -S "$root" -B "$dir" -G Ninja -DVESK_REQUIRE_VECTORS=ON "$@" >"$dir.configure.log" 2>&1 ||
    { cat "$dir.configure.log"; return 1; }
}

configure_and_build() {  # name, "targets" (empty: all), cmake arguments...
  local name=$1 targets=$2; shift 2
  echo "==== [$name] configure and build${targets:+ $targets}"
  configure "$name" "$@" || return 1
  # shellcheck disable=SC2086
  cmake --build "$build_root/$name" -j "$jobs" ${targets:+--target $targets} || return 1
}

check_format() {  # every tracked C and C++ source, but the vector files
  local files
  files=$(git -C "$root" ls-files -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' ':!:tests/vectors/**') || return 1
  [ -n "$files" ] || { echo "no tracked sources found"; return 1; }
  # shellcheck disable=SC2086
  (cd "$root" && clang-format --dry-run -Werror $files)
}

check_tidy() {  # name of a configured tree: clang-tidy over the library's sources
  local dir="$build_root/$1" tidy
  tidy=$(command -v run-clang-tidy-14 || command -v run-clang-tidy) || { echo "run-clang-tidy not found"; return 1; }
  [ -s "$dir/library_sources.txt" ] || { echo "no $dir/library_sources.txt"; return 1; }
  # The file names are regular expressions to run-clang-tidy; each matches its own entry only.
  # shellcheck disable=SC2046
  "$tidy" -quiet -j "$jobs" -p "$dir" $(cat "$dir/library_sources.txt") || return 1
  # Every other compiled source (tests, benchmarks, the provider, the tool) is held to braces only.
  local others
  others=$(python3 - "$dir" <<'PY'
import json, re, sys
d = sys.argv[1]
lib = set(open(d + "/library_sources.txt").read().split())
for e in json.load(open(d + "/compile_commands.json")):
    if e["file"] not in lib and "/_deps/" not in e["file"]:
        print("^" + re.escape(e["file"]) + "$")
PY
) || return 1
  [ -n "$others" ] || { echo "no other sources in $dir/compile_commands.json"; return 1; }
  # shellcheck disable=SC2086
  "$tidy" -quiet -j "$jobs" -p "$dir" -checks='-*,readability-braces-around-statements' \
    -header-filter="$root/(bench|provider|tests|tools)/" $others
}

run_ctest() {  # name, ctest arguments...
  local name=$1; shift
  echo "==== [$name] tests"
  (cd "$build_root/$name" && ctest --output-on-failure -j "$jobs" "$@")
}

require_label() {  # name, label: fails when no test carries the label (so it cannot be skipped silently)
  local n
  n=$(cd "$build_root/$1" && ctest -N -L "$2" | sed -n 's/^Total Tests: //p')
  [ "${n:-0}" -gt 0 ] || { echo "no test labelled $2 in [$1]"; return 1; }
}

summary=()
for config in "${configs[@]}"; do
  started=$SECONDS
  result=0
  case "$config" in
    style)
      # Both checks run, so that one run reports every finding.
      echo "==== [style] clang-format"
      check_format || result=1
      echo "==== [style] generated C-ABI shell is current"
      VESK_SHELL_WORK="$build_root/shell-generate" cmake -DCHECK=ON -P "$root/cmake/shell/generate.cmake" || result=1
      echo "==== [style] configure and clang-tidy"
      { configure style -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc \
          -DVESK_BUILD_TESTS=ON -DVESK_BUILD_BENCH=ON -DVESK_BUILD_TOOL=ON && check_tidy style; } || result=1 ;;
    release)
      { configure_and_build release "" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc \
          -DVESK_WERROR=ON && require_label release nehalem && require_label release provider && run_ctest release &&
        echo "==== [release] package" && bash "$root/scripts/check_package.sh" "$build_root/release"; } || result=1 ;;
    ct)
      { configure_and_build ct vesk_tests_ct -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ \
          -DCMAKE_C_COMPILER=gcc -DVESK_WERROR=ON -DVESK_CT_VALIDATION=ON -DVESK_BUILD_BENCH=OFF \
          -DVESK_BUILD_TOOL=OFF -DVESK_BUILD_PROVIDER=OFF && require_label ct ct &&
        run_ctest ct -L '^ct$'; } || result=1 ;;
    sanitize)
      { configure_and_build sanitize "" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++ \
          -DCMAKE_C_COMPILER=gcc -DVESK_SANITIZE=ON -DVESK_WERROR=ON -DVESK_BUILD_BENCH=OFF &&
        require_label sanitize provider &&
        ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest sanitize -LE slow; } || result=1 ;;
    tsan)
      # halt_on_error: a race report fails the test that made it.
      { configure_and_build tsan vesk_tests_tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc -DVESK_SANITIZE=thread -DVESK_WERROR=ON \
          -DVESK_BUILD_BENCH=OFF -DVESK_BUILD_TOOL=OFF && require_label tsan concurrency &&
        TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" run_ctest tsan -L '^tsan$' -LE slow; } ||
        result=1 ;;
    clang-asan)
      { configure_and_build clang-asan "" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
          -DCMAKE_C_COMPILER=clang -DVESK_SANITIZE=ON -DVESK_WERROR=ON -DVESK_BUILD_BENCH=OFF &&
        ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest clang-asan -LE slow; } || result=1 ;;
    fuzz)
      { echo "==== [fuzz] configure and build the harnesses" &&
        cmake -S "$root" -B "$build_root/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DVESK_BUILD_FUZZERS=ON -DVESK_WERROR=ON \
          -DVESK_BUILD_TESTS=OFF -DVESK_BUILD_TOOL=OFF -DVESK_BUILD_BENCH=OFF >"$build_root/fuzz.configure.log" 2>&1 ||
          { cat "$build_root/fuzz.configure.log"; false; }; } &&
        cmake --build "$build_root/fuzz" -j "$jobs" --target fuzzers &&
        echo "==== [fuzz] run" && bash "$root/scripts/fuzz.sh" "$build_root/fuzz/fuzz" || result=1 ;;
    mldsa-dispatch)
      { configure_and_build mldsa-dispatch "vesk-pqc vesk_tests_mldsa common_test" -DCMAKE_BUILD_TYPE=Release \
          -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc -DVESK_WERROR=ON -DVESK_MLDSA_RUNTIME_DISPATCH=ON \
          -DVESK_CT_VALIDATION=ON -DVESK_BUILD_BENCH=OFF -DVESK_BUILD_TOOL=OFF &&
        require_label mldsa-dispatch mldsa && require_label mldsa-dispatch ct &&
        run_ctest mldsa-dispatch -L '^mldsa$' &&
        "$build_root/mldsa-dispatch/tests/common/common_test" --gtest_filter='EngineSelection.*:WhichRan.*'; } ||
        result=1 ;;
    openssl-3.5)
      { configure_and_build openssl-3.5 "vesk-pqc vesk-pqc-static vesk-provider vesk-pqc-tool vesk_tls_probe" \
          -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++ -DCMAKE_C_COMPILER=gcc -DVESK_WERROR=ON \
          -DVESK_BUILD_BENCH=OFF -DVESK_BUILD_TOOL=ON &&
        CXX=g++ bash "$root/scripts/openssl35.sh" "$build_root/openssl-3.5"; } || result=1 ;;
    *) echo "unknown configuration '$config'"; exit 2 ;;
  esac
  elapsed=$((SECONDS - started))
  verdict=passed
  [ $result -eq 0 ] || { verdict=FAILED; status=1; }
  line=$(printf '%-15s %-7s %3dm%02ds' "$config" "$verdict" $((elapsed / 60)) $((elapsed % 60)))
  echo "==== [$config] $verdict in $((elapsed / 60))m$(printf '%02d' $((elapsed % 60)))s"
  summary+=("$line")
done
echo "==== configuration times"
printf '  %s\n' "${summary[@]}"
if [ $status -eq 0 ]; then echo "==== all configurations passed"; else echo "==== FAILED"; fi
exit $status
