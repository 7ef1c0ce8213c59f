#!/usr/bin/env bash
# Runs every libFuzzer harness for a fixed number of inputs, starting from its seed corpus in
# fuzz/corpus/<harness>/, two harnesses at a time. New inputs go to a scratch folder, never into
# the repository. Any crash, leak (AddressSanitizer's leak check is on) or timeout fails the run;
# the failing input is kept as BUILD_DIR/fuzz-artifacts/<harness>-crash-... (BUILD_DIR: default
# build/ in the checkout) and its log is printed.
# Usage: scripts/fuzz.sh HARNESS_DIR [scale]   (scale multiplies every run count; default 1)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:?usage: scripts/fuzz.sh HARNESS_DIR [scale]}
scale=${2:-1}
parallel=2

# Inputs per harness: about three minutes for all of them on two cores. The verification and
# decapsulation harnesses run whole public-key operations per input, the SLH-DSA one also signs
# once per set at start-up, so they get fewer inputs than the parsers.
declare -A runs=(
  [fuzz_keys]=600000
  [fuzz_config]=60000
  [fuzz_tool_keys]=30000
  [fuzz_mlkem_decaps]=50000
  [fuzz_mldsa_verify]=15000
  [fuzz_prepare]=6000
  [fuzz_slhdsa_verify]=1500
  [fuzz_provider_decoders]=100000
)

build_root=${BUILD_DIR:-$root/build}
work="$build_root/fuzz-run"
artifacts="$build_root/fuzz-artifacts"
rm -rf "$work"
mkdir -p "$work/tmp" "$artifacts"
# The configuration and key-file harnesses write a scratch file per input: on a tmpfs when there
# is one, so that the safe saves' flushes do not reach a disk.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  scratch=$(mktemp -d /dev/shm/vesk-fuzz.XXXXXX)
else
  scratch="$work/tmp"
fi
trap 'rm -rf "$scratch"' EXIT

run_one() {  # harness
  local h=$1 n=$(( ${runs[$1]} * scale ))
  mkdir -p "$work/$h"
  local started=$SECONDS
  if TMPDIR="$scratch" "$bin/$h" -runs="$n" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$artifacts/$h-" "$work/$h" "$root/fuzz/corpus/$h" >"$work/$h.log" 2>&1; then
    local done_runs
    done_runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$h.log" | tail -1)
    echo "  $h: ${done_runs:-?} executions in $((SECONDS - started))s"
  else
    echo "  $h: FAILED after $((SECONDS - started))s; log:"
    tail -n 60 "$work/$h.log"
    return 1
  fi
}

status=0
for h in "${!runs[@]}"; do
  [ -x "$bin/$h" ] || { echo "  harness $h is not built in $bin"; status=1; continue; }
  [ -d "$root/fuzz/corpus/$h" ] || { echo "  no seed corpus fuzz/corpus/$h"; status=1; continue; }
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || status=1; done
  run_one "$h" &
done
while [ "$(jobs -rp | wc -l)" -gt 0 ]; do wait -n || status=1; done
# Every harness of the build has a run count here.
for exe in "$bin"/fuzz_*; do
  h=$(basename "$exe")
  [ -x "$exe" ] && [ -z "${runs[$h]+x}" ] && { echo "  harness $h has no run count in scripts/fuzz.sh"; status=1; }
done
exit $status
