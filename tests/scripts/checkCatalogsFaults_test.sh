#!/usr/bin/env bash
# The catalog check passes on a small tree whose catalogs are whole, and on
# each fault planted into a copy of it fails naming the catalog to mend and
# the message id, not a line of a template it has already deleted.
set -uo pipefail
check=$(cd "$(dirname "$0")" && pwd)/checkCatalogs_test.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

header() { # header LANG
  printf 'msgid ""\nmsgstr ""\n"Project-Id-Version: t\\n"\n"PO-Revision-Date: 2024-01-01 00:00+0000\\n"\n'
  printf '"Last-Translator: t\\n"\n"Language-Team: t\\n"\n"Language: %s\\n"\n"MIME-Version: 1.0\\n"\n' "$1"
  printf '"Content-Type: text/plain; charset=UTF-8\\n"\n"Content-Transfer-Encoding: 8bit\\n"\n'
}

clean() {
  rm -rf "$work/t"
  mkdir -p "$work/t/src/app"
  cat >"$work/t/src/app/a.cpp" <<'CPP'
auto a = tr("Latidos");
auto b = tr("Pausas");
auto c = tr("%s (archivo \"%s\")");
CPP
  for lang in en es it pt; do
    mkdir -p "$work/t/locale/$lang"
    {
      header "$lang"
      printf '\nmsgid "Latidos"\nmsgstr "Latidos %s"\n' "$lang"
      printf '\nmsgid "Pausas"\nmsgstr "Pausas %s"\n' "$lang"
      printf '\nmsgid "%%s (archivo \\"%%s\\")"\nmsgstr "%%s (%s \\"%%s\\")"\n' "$lang"
    } >"$work/t/locale/$lang/default.po"
    { header "$lang"; printf '\nmsgid "N"\nmsgstr "N"\n'; } >"$work/t/locale/$lang/TypeLabels.po"
    {
      header "$lang"
      for code in en es it pt; do printf '\nmsgid "%s"\nmsgstr "%s"\n' "$code" "$code"; done
    } >"$work/t/locale/$lang/IsoToLanguageNames.po"
  done
}

# expect STATUS WHAT [LINE...]: the check's exit status and, word for word,
# lines its output must hold; no line names a file of the check's own
# temporary folder.
expect() {
  local want=$1 what=$2
  shift 2
  bash "$check" "$work/t" >"$work/out" 2>&1
  local got=$?
  local bad=0
  [ "$got" -eq "$want" ] || bad=1
  for line in "$@"; do grep -qxF -- "$line" "$work/out" || bad=1; done
  if grep -vF "$work/t/" "$work/out" | grep -qF "${TMPDIR:-/tmp}/"; then bad=1; fi
  if [ "$bad" -ne 0 ]; then
    echo "FAIL: $what: exit $got, expected $want with:"; printf '  %s\n' "$@"
    echo "-- got:"; cat "$work/out"; failed=1
  fi
}

# plant N: the Nth fault of the table into the clean tree; said[N] is the line
# that tells it.
plant() {
  case $1 in
    0) sed -i '/^msgid "Pausas"$/,/^msgstr/d' "$work/t/locale/it/default.po" ;;
    1) sed -i 's/^msgstr "Latidos pt"$/msgstr ""/' "$work/t/locale/pt/default.po" ;;
    2) sed -i 's/^msgstr "%s (en \\"%s\\")"$/msgstr "%s (en \\"%i\\")"/' "$work/t/locale/en/default.po" ;;
    3) sed -i '/^msgid "it"$/,/^msgstr/d' "$work/t/locale/es/IsoToLanguageNames.po" ;;
  esac
}
what=("an id missing" "an id untranslated" "a translation's format" "a language unnamed")
said=(
  'locale/it/default.po: missing: "Pausas"'
  'locale/pt/default.po: untranslated: "Latidos"'
  "locale/en/default.po: format specifications in 'msgid' and 'msgstr' for argument 2 are not the same: \"%s (archivo \\\"%s\\\")\""
  'locale/es/IsoToLanguageNames.po: missing: "it"'
)

clean; expect 0 "whole catalogs"
for n in "${!said[@]}"; do
  clean; plant "$n"; expect 1 "${what[$n]}" "${said[$n]}"
done
# All four at once: the check goes on past the first and tells each on a
# line of its own.
clean; for n in "${!said[@]}"; do plant "$n"; done
expect 1 "four faults in one run" "${said[@]}"
exit $failed
