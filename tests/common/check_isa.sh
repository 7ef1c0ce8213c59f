#!/usr/bin/env bash
# Disassembles the shared library and fails if any function outside the AVX2 back-ends holds
# an AVX instruction (a VEX-encoded mnemonic, which objdump prints with a leading 'v', or a
# %ymm register). AVX2 code is recognised by its function names: the AVX2 builds and back-ends
# carry "avx2" (any case) in their names.
set -euo pipefail
lib=$1
objdump -d -C --no-show-raw-insn "$lib" | awk '
  /^[0-9a-f]+ <.*>:$/ {
    fn = $0; sub(/^[0-9a-f]+ </, "", fn); sub(/>:$/, "", fn)
    allowed = (tolower(fn) ~ /avx2/)
    next
  }
  /^ *[0-9a-f]+:\t/ {
    if (allowed) next
    split($0, parts, "\t"); insn = parts[2]
    mnemonic = insn; sub(/ .*/, "", mnemonic)
    if (mnemonic ~ /^v/ || insn ~ /%ymm/) {
      if (!(fn in seen)) { seen[fn] = 1; printf "AVX instruction outside the AVX2 back-ends in %s: %s\n", fn, insn; bad++ }
    }
  }
  END { if (bad) exit 1; print "no AVX instruction outside the AVX2 back-ends" }'
