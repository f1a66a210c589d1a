#!/bin/bash
# Every message id the sources pass to the default translation domain has an
# entry in the English, Italian, Portuguese and Spanish catalogs, and every
# catalog passes msgfmt -c (formats matching their ids).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$root/scripts/extract-messages" "$root" "$work/default.pot"
status=0
for lang in en it pt es; do
  if ! msgcmp "$root/locale/$lang/default.po" "$work/default.pot" 2> "$work/$lang.txt"; then
    echo "locale/$lang/default.po lacks message ids of the sources:"
    grep -v "similar" "$work/$lang.txt" || true
    status=1
  fi
done
for po in "$root"/locale/*/*.po; do
  msgfmt -c -o /dev/null "$po" || status=1
done
exit $status
