#!/usr/bin/env bash
# Disassembles the shared library and fails if an instruction-set variant's code appears outside
# the functions named for it:
#   AVX (a VEX-encoded mnemonic, which objdump prints with a leading 'v', or a %ymm register)
#     only in functions whose names carry "avx2" (any case);
#   the SHA extensions (sha256rnds2, sha256msg1, sha256msg2, and the SHA-1 forms sha1*) only in
#     functions whose names carry "shani" (any case).
set -euo pipefail
lib=$1
objdump -d -C --no-show-raw-insn "$lib" | awk '
  /^[0-9a-f]+ <.*>:$/ {
    fn = $0; sub(/^[0-9a-f]+ </, "", fn); sub(/>:$/, "", fn)
    avx_allowed = (tolower(fn) ~ /avx2/)
    sha_allowed = (tolower(fn) ~ /shani/)
    next
  }
  /^ *[0-9a-f]+:\t/ {
    split($0, parts, "\t"); insn = parts[2]
    mnemonic = insn; sub(/ .*/, "", mnemonic)
    if (!avx_allowed && (mnemonic ~ /^v/ || insn ~ /%ymm/)) {
      if (!((fn, "avx") in seen)) { seen[fn, "avx"] = 1; printf "AVX instruction outside the AVX2 back-ends in %s: %s\n", fn, insn; bad++ }
    }
    if (!sha_allowed && mnemonic ~ /^sha(1|256)/) {
      if (!((fn, "sha") in seen)) { seen[fn, "sha"] = 1; printf "SHA-extension instruction outside the shani functions in %s: %s\n", fn, insn; bad++ }
    }
    if (mnemonic ~ /^sha256(rnds2|msg1|msg2)$/) sha_seen++
  }
  END {
    if (bad) exit 1
    if (!sha_seen) { print "no SHA-extension instruction found: the shani functions are missing"; exit 1 }
    print "no AVX instruction outside the AVX2 back-ends, no SHA-extension instruction outside the shani functions"
  }'
