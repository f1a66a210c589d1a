#!/usr/bin/env bash
# scripts/check-figures passes on the repository and, on a copy of its texts,
# fails naming the file and the figure when one figure is changed in one
# place alone: README, a manual with a decimal comma, or the table.
set -uo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
check=$repo/scripts/check-figures
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

copy() {
  rm -rf "$work/t"
  mkdir -p "$work/t/doc/manual"
  cp "$repo/README.md" "$work/t/"
  cp "$repo/doc/measurements.md" "$work/t/doc/"
  cp "$repo/doc/manual/"*.md "$work/t/doc/manual/"
}

expect() { # expect STATUS WHAT [TEXT...]: the exit status and each text in its output
  local status=$1 what=$2
  shift 2
  "$check" --root "$work/t" >"$work/out" 2>&1
  local got=$?
  if [ "$got" -ne "$status" ]; then
    echo "FAIL: $what: exit $got, expected $status"; cat "$work/out"; failed=1; return
  fi
  for text in "$@"; do
    if ! grep -qF -- "$text" "$work/out"; then
      echo "FAIL: $what: output does not name \"$text\""; cat "$work/out"; failed=1
    fi
  done
}

if ! "$check"; then echo "FAIL: the repository's figures differ"; failed=1; fi

# Today's V sensitivity, from the table: planted with a digit before it.
v=$(sed -n 's/^| V sensitivity | \([0-9.]*\) % |.*/\1/p' "$repo/doc/measurements.md")
vc=${v/./,}
if [ -z "$v" ]; then echo "FAIL: no V sensitivity in the table"; failed=1; fi

copy; sed -i "s/V sensitivity $v %/V sensitivity 1$v %/" "$work/t/README.md"
expect 1 "a figure changed in README alone" "README.md: V sensitivity: $v % not found"
if grep -q '^doc/manual' "$work/out"; then echo "FAIL: README's fault named a manual"; cat "$work/out"; failed=1; fi

copy; sed -i "s/$vc %/1$vc %/" "$work/t/doc/manual/it.md"
expect 1 "a figure changed in one manual alone" "doc/manual/it.md: V sensitivity: $vc % not found"
if [ "$(wc -l <"$work/out")" -ne 1 ]; then echo "FAIL: one manual's fault named more"; cat "$work/out"; failed=1; fi

copy; sed -i 's/| 1\.2 % | yes |/| 1.3 % | yes |/' "$work/t/doc/measurements.md"
expect 1 "a figure changed in the table alone" "README.md: QT, share of them read 500 ms or more: 1.3 %" \
  "doc/manual/es.md: QT, share of them read 500 ms or more: 1,3 %" "doc/manual/en.md"

# A value is never found inside a longer number.
copy; sed -i 's/| 1\.2 % | yes |/| 11.2 % | no |/' "$work/t/doc/measurements.md"
sed -i 's/^Measured by `bench/Measured at 211.2 % by `bench/' "$work/t/README.md"
expect 1 "a value inside a longer number" "README.md: QT, share of them read 500 ms or more: 11.2 %"

exit $failed
