#!/usr/bin/env python3
"""Counts the instruction mix of one call of a Keccak-f[1600] permutation from the disassembly.

  bench/keccak_mix.py LIBRARY FUNCTION TRIPS

FUNCTION is a name as objdump -C prints it (keccakf1600x4_permute_avx2, ...); TRIPS is how often
its round loop runs per call (the code between the target of its one backward jump and that
jump; 1 for a fully unrolled body). Prints the counts per call by the classes of hash_bench's
replay loops (Mix): vector or scalar XOR, AND-NOT, OR, ADD, shifts left and right, byte
shuffles, rotations, three-input logic (vpternlogq), register moves, other ALU operations,
loads and stores. An instruction with a memory source counts as a load and as its operation.
"""
import re
import subprocess
import sys

CLASSES = {
    "xor": r"v?pxor[dq]?|xor",
    "andn": r"v?pandn[dq]?|andn",
    "or": r"v?por[dq]?|or",
    "add": r"v?padd[bwdq]|add",
    "shl": r"v?psll[wdq]|shl|shlx",
    "shr": r"v?psrl[wdq]|shr|shrx",
    "shuffle": r"v?pshufb|v?pshufd|v?punpck[lh]qdq|vperm2i128|vpermq|valignq|vextracti(128|64x2)|vinserti128|v?pextrq",
    "rotate": r"vprol[dq]|vpror[dq]|rorx|rol|ror",
    "ternlog": r"vpternlog[dq]",
    "move": r"v?movdq[au](64)?|v?movq|mov|movabs|vmovdqa64",
}
LOOP_CONTROL = {"cmp", "sub", "lea", "push", "pop", "ret", "leave", "vzeroupper", "nop", "xchg", "endbr64"}


def main():
    lib, function, trips = sys.argv[1], sys.argv[2], int(sys.argv[3])
    listing = subprocess.run(["objdump", "-d", "-C", "--no-show-raw-insn", lib], check=True,
                             capture_output=True, text=True).stdout
    insns, inside = [], False
    for line in listing.splitlines():
        head = re.match(r"^[0-9a-f]+ <(.*)>:$", line)
        if head:
            inside = re.search(r"(^|::)" + re.escape(function) + r"\(", head.group(1)) is not None
            continue
        m = re.match(r"\s*([0-9a-f]+):\t(.*)", line)
        if inside and m:
            insns.append((int(m.group(1), 16), m.group(2).strip()))
    if not insns:
        sys.exit(f"{function} not found in {lib}")
    start = end = None
    for address, text in insns:
        jump = re.match(r"j\w+\s+([0-9a-f]+) <", text)
        if jump and int(jump.group(1), 16) < address:
            start, end = int(jump.group(1), 16), address
    counts = {name: 0 for name in list(CLASSES) + ["other", "load", "store"]}
    for address, text in insns:
        weight = trips if start is not None and start <= address < end else 1
        mnemonic = text.split()[0]
        if mnemonic.startswith("j") or mnemonic in LOOP_CONTROL:
            continue
        operands = text[len(mnemonic):].strip()
        memory = "(" in operands
        store = memory and "(" in operands.split(",")[-1]
        if store:
            counts["store"] += weight
        elif memory:
            counts["load"] += weight
        kind = next((name for name, pattern in CLASSES.items() if re.fullmatch(pattern, mnemonic)), "other")
        if memory and kind == "move" or mnemonic == "vpbroadcastq" and memory:
            continue  # a plain load or store (a broadcast from memory is one load)
        counts[kind] += weight
    print(f"// {function}: " + ", ".join(f"{k} {v}" for k, v in counts.items()))
    print("{" + ", ".join(str(counts[k]) for k in counts) + "}")


if __name__ == "__main__":
    main()
