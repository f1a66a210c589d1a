#!/usr/bin/env bash
# scripts/check-layers passes on a small tree that keeps the rule and fails on
# each kind of fault planted into a copy of it.
set -uo pipefail
check=$(cd "$(dirname "$0")/../../scripts" && pwd)/check-layers
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# A clean tree: model over platform, a dialog folder over both.
clean() {
  rm -rf "$work/t"
  mkdir -p "$work/t/src/platform" "$work/t/src/model" "$work/t/src/processing/ui"
  printf '#include <QString>\n' >"$work/t/src/platform/base.h"
  printf '#include "platform/base.h"\n#include <QDateTime>\n' >"$work/t/src/model/study.h"
  printf '#include "model/study.h"\n#include "platform/base.h"\n#include <QDialog>\n' \
    >"$work/t/src/processing/ui/dialog.h"
  cat >"$work/t/src/CMakeLists.txt" <<'CM'
holter_subsystem(holter_platform platform DEPS Qt6::Core)
holter_subsystem(holter_model model DEPS holter_platform Qt6::Core)
holter_subsystem(holter_processing_ui processing/ui DEPS
  holter_model holter_platform Qt6::Widgets)
CM
}

expect() { # expect STATUS WHAT
  "$check" --root "$work/t" >"$work/out" 2>&1
  local got=$?
  if [ "$got" -ne "$1" ]; then
    echo "FAIL: $2: exit $got, expected $1"; cat "$work/out"; failed=1
  fi
}

clean; expect 0 "clean tree"
clean; printf '#include "model/study.h"\n' >>"$work/t/src/platform/base.h"; expect 1 "upward include"
clean; printf '#include "processing/ui/dialog.h"\n' >>"$work/t/src/model/study.h"; expect 1 "include of a ui folder"
clean; printf '#include <QWidget>\n' >>"$work/t/src/model/study.h"; expect 1 "Widgets header in a QtCore layer"
clean; printf '#include <QtGui/QImage>\n' >>"$work/t/src/model/study.h"; expect 1 "QtGui header by module path"
clean; sed -i 's/holter_platform Qt6::Core)/holter_platform Qt6::Gui)/' "$work/t/src/CMakeLists.txt"
expect 1 "QtCore library linking QtGui"
clean; sed -i 's/DEPS Qt6::Core)/DEPS holter_model Qt6::Core)/' "$work/t/src/CMakeLists.txt"
expect 1 "library linking upward"
clean; mkdir -p "$work/t/src/gadgets"; printf '\n' >"$work/t/src/gadgets/a.cpp"; expect 1 "folder outside the table"

# The repository itself keeps the rule.
if ! "$check"; then echo "FAIL: the repository breaks the layer rule"; failed=1; fi
exit $failed
