#!/usr/bin/env bash
# Runs the include check (scripts/check-includes.py) on a small tree of its
# own: the rules come from that tree's ARCHITECTURE.md tables, a break is named
# by file, line and rule, and a tree that keeps them passes.
# Usage: check_includes_test.sh PYTHON CHECK-INCLUDES-SCRIPT
set -euo pipefail

PYTHON="$1"
CHECK="$2"
ROOT="$(mktemp -d)"
trap 'rm -rf "$ROOT"' EXIT

failures=0
check() {
  local what="$1" actual="$2" expected="$3"
  if [[ "$actual" != "$expected" ]]; then
    failures=$((failures + 1))
    printf 'FAIL %s\n  expected: %s\n  actual:   %s\n' "$what" "$expected" "$actual" >&2
  fi
}

cat >"$ROOT/ARCHITECTURE.md" <<'EOF'
| folder | what it holds | may include |
|---|---|---|
| `app/desktop/src/core` | basics | the standard library only |
| `app/desktop/src/db` | the database | `core` |
| `app/desktop/src/commands` | the business | `core`, `reply/record.h` (not `db`) |

| area | what it holds | may include |
|---|---|---|
| `app/desktop/src/commands/sales` | invoices | `commands/books/audit.h` |
| `app/desktop/src/commands/books` | the journal | - |
EOF
src="$ROOT/app/desktop/src"
mkdir -p "$src/core" "$src/db" "$src/commands/sales" "$src/commands/books"
printf '#include <string>\n#include "core/result.h"\n' >"$src/db/connection.h"
printf '#include "core/result.h"\n' >"$src/core/date.h"
printf '#include "commands/sales/invoices.h"\n#include "commands/books/audit.h"\n#include "reply/record.h"\n' \
  >"$src/commands/sales/invoices.cpp"
printf '#pragma once\n#include "core/result.h"\n#include "db/connection.h"\n' >"$src/commands/books/audit.h"
printf '#include "commands/sales/invoices.h"\n' >"$src/commands/books/journal.cpp"

status=0
out="$("$PYTHON" "$CHECK" "$ROOT")" || status=$?
check "exit status with breaks" "$status" 1
check "breaks named by file, line and rule" "$out" \
  'app/desktop/src/commands/books/audit.h:3: includes "db/connection.h", but `commands/books` may include `core`, `reply/record.h` besides itself (ARCHITECTURE.md)
app/desktop/src/commands/books/journal.cpp:1: includes "commands/sales/invoices.h", but `commands/books` may include `core`, `reply/record.h` besides itself (ARCHITECTURE.md)'

printf '#pragma once\n#include "core/result.h"\n' >"$src/commands/books/audit.h"
printf '#include "commands/books/audit.h"\n' >"$src/commands/books/journal.cpp"
status=0
out="$("$PYTHON" "$CHECK" "$ROOT")" || status=$?
check "exit status of a tree that keeps the rules" "$status" 0
check "nothing printed for a tree that keeps the rules" "$out" ""

exit $((failures > 0))
