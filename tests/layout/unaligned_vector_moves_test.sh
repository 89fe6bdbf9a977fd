#!/usr/bin/env bash
# Win64 gives no 32-byte aligned stack: GCC's AVX2 code may spill ymm
# registers to slots aligned only to 16, so an aligned move there faults.
# The Windows build assembles every aligned vector move as an unaligned one
# (-Wa,-muse-unaligned-vector-move); this checks the objects have none left.
#   unaligned_vector_moves_test.sh OBJDUMP LIBRARY...
set -euo pipefail
objdump=${1:?objdump}
shift
[ $# -gt 0 ] || { echo "no libraries given" >&2; exit 1; }
ymm=0
for library in "$@"; do
  listing=$("$objdump" -d --no-show-raw-insn "$library")
  ymm=$(( ymm + $(grep -c 'ymm' <<<"$listing" || true) ))
  aligned=$(grep -E '\svmov(aps|apd|dqa|dqa32|dqa64)\s.*ymm' <<<"$listing" || true)
  if [ -n "$aligned" ]; then
    echo "aligned ymm moves in $library:" >&2
    head -n 20 <<<"$aligned" >&2
    exit 1
  fi
done
# The mixer's AVX2 path must be there for the check to mean anything.
[ "$ymm" -gt 0 ] || { echo "no ymm instructions at all in $*: nothing was checked" >&2; exit 1; }
echo "ok: $ymm ymm instructions, no aligned ymm move"
