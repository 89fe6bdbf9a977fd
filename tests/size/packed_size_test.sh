#!/usr/bin/env bash
# The packed show fits the 64 KiB category: at most 65,536 bytes.
set -euo pipefail
limit=65536
bytes=$(stat -c %s "${SELVATRIX:?path of the packed show}")
[ "$bytes" -le "$limit" ] || { echo "FAIL: the packed show is $bytes bytes, over the $limit of the category" >&2; exit 1; }
echo "ok: the packed show is $bytes bytes, $(( limit - bytes )) under the limit"
