#!/usr/bin/env bash
# Counts the pairs that `duplicates` lists over the hand-written files only: a pair with a side in
# a generated file (one whose first line says it is generated from a list by
# cmake/shell/generate.cmake) is left out, since the list, not the output, is what is written.
#   scripts/duplicates_handwritten.sh [DIR]   (default: the checkout this script is in)
# Prints the whole count line of `duplicates`, then the hand-written pairs and their count.
set -euo pipefail
dir=${1:-$(cd "$(dirname "$0")/.." && pwd)}
out=$(cd "$dir" && duplicates --most 200 --seconds 120)
head -n 1 <<<"$out"
if grep -q '^(+[0-9]* more pairs)' <<<"$out"; then
  echo "more than 200 pairs: the list is cut, the hand-written count below is incomplete" >&2
fi
generated() { head -n 1 "$dir/$1" 2>/dev/null | grep -q 'Generated from .* by cmake/shell/generate.cmake'; }
count=0
while read -r _ left _ right _; do
  a=${left%%:*} b=${right%%:*}
  if generated "$a" || generated "$b"; then continue; fi
  echo "  $left ~ $right"
  count=$((count + 1))
done < <(grep -E '^D[0-9]+ ' <<<"$out")
echo "hand-written pairs: $count"
