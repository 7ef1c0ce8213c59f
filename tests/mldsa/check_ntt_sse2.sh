#!/usr/bin/env bash
# Disassembles the shared library and fails unless the portable ML-DSA forward and inverse NTT
# (vesk::mldsa::Portable::ntt and vesk::mldsa::Portable::invntt_tomont, with any layer routine the compiler
# kept out of line) and its NTT-domain products (vesk::mldsa::Portable::pointwise and every
# vesk::mldsa::Portable::pointwise_acc<M>) hold the SSE2 multiply pmuludq: on x86-64 they take four
# coefficients at a time with SSE2, and a guard that no compiler defines would silently leave
# only the scalar code.
set -euo pipefail
lib=$1
objdump -d -C --no-show-raw-insn "$lib" | awk '
  /^[0-9a-f]+ <.*>:$/ {
    fn = $0; sub(/^[0-9a-f]+ </, "", fn); sub(/>:$/, "", fn)
    which = ""
    if (fn ~ /^vesk::mldsa::Portable::ntt\(/) which = "ntt"
    else if (fn ~ /^vesk::mldsa::Portable::invntt_tomont\(/) which = "invntt_tomont"
    # (clang demangles function templates with their return type first: "void vesk::mldsa::...")
    else if (fn ~ /^(void )?vesk::mldsa::\(anonymous namespace\)::layer<[0-9]+u?, false>/) which = "ntt"
    else if (fn ~ /^(void )?vesk::mldsa::\(anonymous namespace\)::layer<[0-9]+u?, true>/) which = "invntt_tomont"
    else if (fn ~ /^vesk::mldsa::Portable::pointwise\(/) which = "pointwise"
    else if (fn ~ /^(void )?vesk::mldsa::Portable::pointwise_acc<[0-9]+>\(/) which = "pointwise_acc"
    if (fn ~ /^vesk::mldsa::Portable::(ntt|invntt_tomont|pointwise)\(/ || which == "pointwise_acc") found[which] = 1
    next
  }
  which != "" && /^ *[0-9a-f]+:\t/ {
    split($0, parts, "\t"); mnemonic = parts[2]; sub(/ .*/, "", mnemonic)
    if (mnemonic == "pmuludq") count[which]++
  }
  END {
    bad = 0
    split("ntt invntt_tomont pointwise pointwise_acc", names, " ")
    for (i = 1; i <= 4; ++i) {
      n = names[i]
      if (!(n in found)) { printf "vesk::mldsa::Portable::%s not found in the library\n", n; bad = 1; continue }
      if (!(n in count)) { printf "vesk::mldsa::Portable::%s holds no pmuludq: the SSE2 butterflies are not built\n", n; bad = 1; continue }
      printf "vesk::mldsa::Portable::%s: %d pmuludq\n", n, count[n]
    }
    exit bad
  }'
