#!/usr/bin/env bash
# Runs the headless command runner against real data folders.
# Usage: bukira_call_test.sh PATH-TO-bukira-call
set -euo pipefail

CALL="$1"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

failures=0
passed=0

# run NAME ARGS... : runs the runner, keeping stdout, stderr and the exit status.
run() {
  local name="$1"
  shift
  status=0
  "$CALL" "$@" >"$WORK/$name.out" 2>"$WORK/$name.err" || status=$?
  out="$(cat "$WORK/$name.out")"
  err="$(cat "$WORK/$name.err")"
}

check() {
  local what="$1" actual="$2" expected="$3"
  if [[ "$actual" == "$expected" ]]; then
    passed=$((passed + 1))
  else
    failures=$((failures + 1))
    printf 'FAIL %s\n  expected: %s\n  actual:   %s\n' "$what" "$expected" "$actual" >&2
  fi
}

check_prefix() {
  local what="$1" actual="$2" prefix="$3"
  if [[ "$actual" == "$prefix"* && "${#actual}" -gt "${#prefix}" ]]; then
    passed=$((passed + 1))
  else
    failures=$((failures + 1))
    printf 'FAIL %s\n  expected to start with: %s\n  actual: %s\n' "$what" "$prefix" "$actual" >&2
  fi
}

DATA="$WORK/data/nested/com.bukira.app"

# A fresh, missing folder: created, and an empty database answers null.
run empty --data-dir "$DATA" get_organization
check "empty: status" "$status" 0
check "empty: reply" "$out" "null"
check "empty: stderr" "$err" ""
check "empty: file created" "$(test -f "$DATA/project_kestro.db" && echo yes)" "yes"

# A write in one invocation is read by the next.
run create --data-dir "$DATA" create_organization '{"input":{"name":"Toko Maju","business_type":"dagang","id":"org-1"}}'
check "create: status" "$status" 0
check_prefix "create: reply" "$out" '{"id":"org-1","name":"Toko Maju","business_type":"dagang","fiscal_year_start":1,"currency":"IDR","tax_regime":"pph_final_05","onboarding_complete":true,"created_at":"'
created="$out"

run get --data-dir "$DATA" get_organization '{}'
check "get after create: status" "$status" 0
check "get after create: same record" "$out" "$created"

run list --data-dir "$DATA" list_accounts '{"organizationId":"org-1"}'
check "list: status" "$status" 0
check "list: twenty accounts" "$(grep -o '"code":' <<<"$out" | wc -l)" 20
check_prefix "list: first is cash" "$out" '[{"id":"'

# Failures: message on stderr, nothing on stdout, exit 1.
run unknown --data-dir "$DATA" nosuch '{}'
check "unknown: status" "$status" 1
check "unknown: stderr" "$err" "Command nosuch not found"
check "unknown: stdout" "$out" ""

run case --data-dir "$DATA" Get_organization
check "case: stderr" "$err" "Command Get_organization not found"

run argerror --data-dir "$DATA" list_accounts '{"organizationId":2.5}'
check "argument error: status" "$status" 1
check "argument error: stderr" "$err" 'invalid args `organizationId` for command `list_accounts`: invalid type: floating point `2.5`, expected a string'

run missingkey --data-dir "$DATA" list_accounts
check "missing key: stderr" "$err" 'invalid args `organizationId` for command `list_accounts`: command list_accounts missing required key organizationId'

run bodyerror --data-dir "$DATA" delete_organization '{"organizationId":"nobody"}'
check "body error: status" "$status" 1
check "body error: stderr" "$err" "Organisasi tidak ditemukan."

run unique --data-dir "$DATA" create_account '{"input":{"organization_id":"org-1","code":"1-1000","name":"Kas","account_type":"asset"}}'
check "engine message: stderr" "$err" "UNIQUE constraint failed: accounts.organization_id, accounts.code"

# The failed calls changed nothing.
run relist --data-dir "$DATA" list_accounts '{"organizationId":"org-1"}'
check "failures changed nothing" "$out" "$(cat "$WORK/list.out")"

# The runner is the user's own tool: it reads any path it is given, but no
# caller writes into the data folder, the book's own file least of all.
printf 'catatan' >"$WORK/note.txt"
run readany --data-dir "$DATA" read_file_text "{\"path\":\"$WORK/note.txt\"}"
check "reads any path: status" "$status" 0
check "reads any path: reply" "$out" '"catatan"'

run booktarget --data-dir "$DATA" export_balance_sheet_csv "{\"input\":{\"organization_id\":\"org-1\",\"as_of_date\":\"2025-12-31\",\"file_path\":\"$DATA/../com.bukira.app/project_kestro.db\"}}"
check "book as export target: status" "$status" 1
check "book as export target: stderr" "$err" "File tidak boleh disimpan di folder data Bukira. Pilih folder lain."
run afterbook --data-dir "$DATA" get_organization
check "book as export target: book intact" "$out" "$created"

run exportany --data-dir "$DATA" export_balance_sheet_csv "{\"input\":{\"organization_id\":\"org-1\",\"as_of_date\":\"2025-12-31\",\"file_path\":\"$WORK/neraca.csv\"}}"
check "export elsewhere: status" "$status" 0
check "export elsewhere: file" "$(head -1 "$WORK/neraca.csv")" "Neraca"

# Start-up failures.
printf 'just a file' >"$WORK/plainfile"
run datafile --data-dir "$WORK/plainfile" get_organization
check "data dir is a file: status" "$status" 1
check_prefix "data dir is a file: stderr" "$err" "failed to initialize database: "
check "data dir is a file: stdout" "$out" ""
check "data dir is a file: file untouched" "$(cat "$WORK/plainfile")" "just a file"

mkdir -p "$WORK/notdb"
head -c 4096 /dev/zero | tr '\0' 'x' >"$WORK/notdb/project_kestro.db"
run notdb --data-dir "$WORK/notdb" get_organization
check "not a database: status" "$status" 1
check "not a database: stderr" "$err" "failed to initialize database: file is not a database"

# Without --data-dir the application's own folder is used.
XDG_DATA_HOME="$WORK/xdg" "$CALL" create_organization '{"input":{"name":"Xdg","business_type":"jasa","id":"x-1"}}' >/dev/null
check "default folder: file" "$(test -f "$WORK/xdg/com.bukira.app/project_kestro.db" && echo yes)" "yes"
check "default folder: shared data" "$("$CALL" --data-dir "$WORK/xdg/com.bukira.app" get_organization | cut -c1-12)" '{"id":"x-1",'

printf '%d passed, %d failed\n' "$passed" "$failures"
[[ "$failures" -eq 0 ]]
