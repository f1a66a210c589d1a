#!/bin/bash
# Every message id the sources pass to the default translation domain has a
# translated entry in the English, Italian, Portuguese and Spanish catalogs,
# and every catalog passes msgfmt -c (formats matching their ids).
# A fault is told as the catalog and the message id, never as a line of a
# temporary file.
# usage: checkCatalogs_test.sh [ROOT]   (ROOT: the tree checked, default this one)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=${1:-$(cd "$here/../.." && pwd)}
root=$(cd "$root" && pwd)
name() { python3 "$here/catalogFaults.py" "$1"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$here/../../scripts/extract-messages" "$root" "$work/default.pot"
status=0
for lang in en it pt es; do
  if ! msgcmp "$root/locale/$lang/default.po" "$work/default.pot" 2> "$work/$lang.txt"; then
    echo "locale/$lang/default.po lacks message ids of the sources:"
    name "locale/$lang/default.po" < "$work/$lang.txt"
    status=1
  fi
done
for po in "$root"/locale/*/*.po; do
  msgfmt -c -o /dev/null "$po" || status=1
done
# No translated line starts with a blank: a message's second line shows
# flush left, whatever its id's spacing.
for po in "$root"/locale/*/*.po; do
  if ! python3 - "$po" <<'PY'
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
bad = False
for m in re.finditer(r'^msgstr(?:\[\d+\])? ((?:"(?:[^"\\]|\\.)*"\n?)+)', text, re.M):
    value = "".join(re.findall(r'"((?:[^"\\]|\\.)*)"', m.group(1)))
    if "\\n " in value:
        print(sys.argv[1] + ": a line starts with a blank: " + value[:70])
        bad = True
sys.exit(1 if bad else 0)
PY
  then
    status=1
  fi
done
# The format flags come from the sources: merged with the template, every
# translation of a format keeps its conversions even where the catalog lacks
# the flag (msgmerge marks a mismatch fuzzy, so fuzzy entries are checked too).
for lang in en it pt es; do
  msgmerge -q --no-fuzzy-matching -o "$work/$lang.merged.po" "$root/locale/$lang/default.po" "$work/default.pot"
  if ! msgfmt -c --use-fuzzy -o /dev/null "$work/$lang.merged.po" 2> "$work/$lang.formats.txt"; then
    echo "locale/$lang/default.po has translations whose formats differ from their ids:"
    name "locale/$lang/default.po" < "$work/$lang.formats.txt"
    status=1
  fi
done
# The type labels and the language names hold the same ids in every language,
# and the language names name every language with a folder.
langs=$(cd "$root/locale" && for d in */; do [ -f "$d/default.po" ] && echo "${d%/}"; done)
{ echo 'msgid ""'; echo 'msgstr "Content-Type: text/plain; charset=UTF-8\n"'
  for code in $langs; do printf '\nmsgid "%s"\nmsgstr ""\n' "$code"; done; } > "$work/languages.pot"
for lang in $langs; do
  for domain in TypeLabels IsoToLanguageNames; do
    if ! msgcmp "$root/locale/$lang/$domain.po" "$root/locale/es/$domain.po" 2> "$work/$lang.$domain.txt"; then
      echo "locale/$lang/$domain.po lacks ids of locale/es/$domain.po:"
      name "locale/$lang/$domain.po" < "$work/$lang.$domain.txt"
      status=1
    fi
  done
  if ! msgcmp "$root/locale/$lang/IsoToLanguageNames.po" "$work/languages.pot" 2> "$work/$lang.names.txt"; then
    echo "locale/$lang/IsoToLanguageNames.po does not name every language of locale/:"
    name "locale/$lang/IsoToLanguageNames.po" < "$work/$lang.names.txt"
    status=1
  fi
done
exit $status
