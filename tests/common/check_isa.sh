#!/usr/bin/env bash
# Disassembles the shared library and fails if any function holds an instruction of a variant
# its name does not carry, so that the library loads and runs on processors without them:
#  - AVX (a VEX-encoded vector mnemonic, which objdump prints with a leading 'v', or a %ymm
#    register) only in functions with "avx2" (any case) in their names: the AVX2 builds and
#    back-ends;
#  - AVX-512 (an EVEX-only mnemonic: vprolq, vpternlogq, vpxorq, vmovdqa64, ..., or a %zmm, mask
#    or upper-16 vector register) only in functions with "avx512" in their names; they may hold
#    AVX and BMI instructions too; and the library must hold some (the 4-way Keccak's AVX-512VL
#    form);
#  - BMI1/BMI2 (andn, bextr, blsi, blsmsk, blsr, bzhi, mulx, pdep, pext, rorx, sarx, shlx, shrx)
#    only in functions with "bmi2" or "avx2" in their names (every AVX2 processor has them);
#  - the SHA extensions (sha256rnds2, sha256msg1, sha256msg2 and the sha1 forms) only in
#    functions with "shani" in their names; and the library must hold some (the SHA-256
#    compression of the SLH-DSA engine).
# tzcnt and lzcnt are not listed: compilers emit tzcnt's encoding for bit scans on any target,
# where older processors run it as bsf.
set -euo pipefail
lib=$1
objdump -d -C --no-show-raw-insn "$lib" | awk '
  /^[0-9a-f]+ <.*>:$/ {
    fn = $0; sub(/^[0-9a-f]+ </, "", fn); sub(/>:$/, "", fn)
    avx512_ok = (tolower(fn) ~ /avx512/)
    avx2_ok = avx512_ok || (tolower(fn) ~ /avx2/)
    bmi_ok = avx2_ok || (tolower(fn) ~ /bmi2/)
    sha_ok = (tolower(fn) ~ /shani/)
    next
  }
  /^ *[0-9a-f]+:\t/ {
    split($0, parts, "\t"); insn = parts[2]
    mnemonic = insn; sub(/ .*/, "", mnemonic)
    evex = mnemonic ~ /^(vprol|vpror|vpternlog|vpermt2|vpermi2|vpcompress|vpexpand|valign|vpconflict|vplzcnt|vpmadd52|vpopcnt|vpshld|vpshrd)/ ||
           mnemonic ~ /^(k[a-z]+[bwdq]|vp(and|andn|or|xor)[dq]|vmovdq[au](8|16|32|64)|v(extract|insert)[if](32x4|32x8|64x2|64x4)|vpmov(s|us)?(q|d|w)[bwd])$/ ||
           insn ~ /%zmm|%k[0-7]|%[xy]mm(1[6-9]|2[0-9]|3[01])/
    if (evex) {
      evex_seen++
      if (!avx512_ok && !((fn, "evex") in seen)) { seen[fn, "evex"] = 1; printf "AVX-512 instruction outside the avx512 functions in %s: %s\n", fn, insn; bad++ }
      next
    }
    if (mnemonic ~ /^sha(1|256)/) {
      sha_seen++
      if (!sha_ok && !((fn, "sha") in seen)) { seen[fn, "sha"] = 1; printf "SHA-extension instruction outside the shani functions in %s: %s\n", fn, insn; bad++ }
    } else if (avx2_ok) {
      next
    } else if (mnemonic ~ /^v/ || insn ~ /%ymm/) {
      if (!((fn, "avx") in seen)) { seen[fn, "avx"] = 1; printf "AVX instruction outside the AVX2 back-ends in %s: %s\n", fn, insn; bad++ }
    } else if (!bmi_ok && mnemonic ~ /^(andn|bextr|blsi|blsmsk|blsr|bzhi|mulx|pdep|pext|rorx|sarx|shlx|shrx)$/) {
      if (!((fn, "bmi") in seen)) { seen[fn, "bmi"] = 1; printf "BMI instruction outside the BMI2 variants in %s: %s\n", fn, insn; bad++ }
    }
  }
  END {
    if (bad) exit 1
    if (!sha_seen) { print "no SHA-extension instruction found: the shani functions are missing"; exit 1 }
    if (!evex_seen) { print "no AVX-512 instruction found: the avx512 functions are missing"; exit 1 }
    print "no AVX instruction outside the AVX2 back-ends, no AVX-512 instruction outside the avx512 functions, no BMI instruction outside the BMI2 variants, no SHA-extension instruction outside the shani functions"
  }'
