#!/bin/bash
# The report's catalogs: scripts/extract-report-messages takes the ids as the
# report generator looks them up (a small tree shows it), every id of the
# program has an entry in the English, Italian, Portuguese and Spanish
# catalogs, each passes msgfmt -c, and each translation keeps the
# [variables] of its id, which the report fills in after translating.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
extract=$root/scripts/extract-report-messages
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# The ids of a template, one per line, escapes as in the .pot.
ids() { sed -n 's/^msgid "\(.*\)"$/\1/p' "$1" | sed '/^$/d'; }

mkdir -p "$work/t/src/report" "$work/t/src/app"
cat >"$work/t/src/report/r.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<report><page>
  <memo><l>Intervalo NN </l><l>(mseg.)</l></memo>
  <memo><l>FC &lt; [LIMIT] bpm</l><l>[a/b] / [c]</l><l>150</l><l></l></memo>
  <memo><l>PNN50: [HRV/PNN50] %</l><l>(mseg.)</l></memo>
</page></report>
XML
cat >"$work/t/src/report/other.xml" <<'XML'
<?xml version="1.0"?><layout><memo><l>Not a report</l></memo></layout>
XML
cat >"$work/t/src/app/a.cpp" <<'CPP'
auto a = holter::i18n::translate(holter::i18n::kReportDomain,
                                 "Aviso: "
                                 "logo : ");
auto b = translateFormat(kReportDomain, "\nTotal: %i\n");
auto c = holter::i18n::translate(holter::i18n::kDefaultDomain, "Menu");
auto d = tr("Otro");
CPP
"$extract" "$work/t" "$work/t.pot"
cat >"$work/expected" <<'IDS'
Intervalo NN 
(mseg.)
FC < [LIMIT] bpm
PNN50: [HRV/PNN50] %
Aviso: logo : 
\nTotal: %i\n
IDS
if ! diff -u "$work/expected" <(ids "$work/t.pot"); then
  echo "extract-report-messages: wrong ids from the sample tree"
  status=1
fi
if ! grep -B1 -F 'msgid "\nTotal: %i\n"' "$work/t.pot" | grep -qx '#, c-format' ||
   ! grep -B1 -F 'msgid "PNN50: [HRV/PNN50] %"' "$work/t.pot" | grep -qx '#, no-c-format'; then
  echo "extract-report-messages: a format text is not c-format, or a memo's % is"
  status=1
fi

"$extract" "$root" "$work/HolterReport.pot"
if [ "$(ids "$work/HolterReport.pot" | wc -l)" -lt 100 ]; then
  echo "extract-report-messages found too few ids in the program"
  status=1
fi
for lang in en it pt es; do
  po=$root/locale/$lang/HolterReport.po
  if [ ! -f "$po" ]; then
    echo "locale/$lang/HolterReport.po is missing"
    status=1
    continue
  fi
  if ! msgcmp "$po" "$work/HolterReport.pot" 2>"$work/$lang.txt"; then
    echo "locale/$lang/HolterReport.po lacks message ids of the report:"
    python3 "$(dirname "$0")/catalogFaults.py" "locale/$lang/HolterReport.po" < "$work/$lang.txt"
    status=1
  fi
  msgfmt -c -o /dev/null "$po" || status=1
  # shellcheck disable=SC2016
  if ! msgexec -i "$po" sh -c '
      [ -z "$MSGEXEC_MSGID" ] && exit 0
      want=$(printf "%s" "$MSGEXEC_MSGID" | grep -o "\[[^][]*\]" | sort)
      got=$(grep -o "\[[^][]*\]" | sort)
      [ "$want" = "$got" ] || { echo "variables changed: $MSGEXEC_MSGID" >&2; exit 1; }' >/dev/null; then
    echo "locale/$lang/HolterReport.po: a translation does not keep the variables of its id"
    status=1
  fi
done
exit $status
