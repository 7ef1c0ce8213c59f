#!/usr/bin/env bash
# Checks a shared library built without VESK_CT_VALIDATION: it must hold no valgrind client
# request (the marker "xchg %rbx,%rbx" that follows the four rotations of %rdi) and no
# constructor of its own in .init_array (only the toolchain's frame_dummy may be there).
# Usage: check_no_ct_marks.sh <library>
set -euo pipefail
lib=$1
requests=$(objdump -d --no-show-raw-insn "$lib" | grep -c 'xchg *%rbx,%rbx' || true)
if [ "$requests" -ne 0 ]; then
  echo "$lib holds $requests valgrind client requests"
  exit 1
fi
# The .init_array entries are relative relocations whose addends are the constructors.
read -r start size < <(readelf -W -S "$lib" | awk '$2 == ".init_array" { print $4, $6 }')
if [ -z "${start:-}" ]; then
  echo "-- $lib: no valgrind client request, no .init_array"
  exit 0
fi
bad=0
found=0
while read -r offset _ type addend; do
  [ "$type" = R_X86_64_RELATIVE ] || continue
  off=$((16#$offset))
  [ $off -ge $((16#$start)) ] && [ $off -lt $((16#$start + 16#$size)) ] || continue
  found=$((found + 1))
  name=$(addr2line -f -e "$lib" "0x$addend" | head -n 1)
  if [ "$name" != "frame_dummy" ]; then
    echo "$lib runs a constructor of its own at load: $name (0x$addend)"
    bad=1
  fi
done < <(readelf -W -r "$lib" | awk '$1 ~ /^[0-9a-f]+$/ && NF == 4')
[ $bad -eq 0 ] || exit 1
echo "-- $lib: no valgrind client request; .init_array holds $found entries, none of its own"
