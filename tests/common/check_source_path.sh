#!/usr/bin/env bash
# Fails if any of the given built files (the shared library, the static archive, the provider
# module, the tool: what an installation ships) holds the source folder's path anywhere: in a
# file name of an error or allocation record, an assertion, debug information or a run path.
# Usage: check_source_path.sh <source folder> <file>...
set -uo pipefail
source_dir=$1
shift
status=0
for file in "$@"; do
  [ -f "$file" ] || { echo "$file: not found"; status=1; continue; }
  if grep -qaF -- "$source_dir" "$file"; then
    echo "$file holds the source folder $source_dir:"
    strings -a "$file" | grep -F -- "$source_dir" | sort -u | head -n 10
    status=1
  fi
done
[ $status -eq 0 ] && echo "no source path in $# files"
exit $status
