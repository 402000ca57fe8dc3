#!/usr/bin/env bash
# The board's databases in trouble (board_database_test.cpp) twice: on an SQLite file
# (reads beside another process's write, a backup while another connection writes),
# then on a PostgreSQL cluster of its own (scripts/lib/pg_cluster.sh), which the test
# hangs with SIGSTOP under a running board and continues again, and restarts under it.
set -euo pipefail
: "${BOARD_DATABASE_TEST:?}" "${DAZO_BOARD_BIN:?}"
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/../../scripts/lib/pg_cluster.sh"

# A cluster left stopped by a test that died could not be stopped for good.
continue_cluster() {
  local postmaster status
  postmaster=$(head -n 1 "${pgDir:-/nonexistent}/data/postmaster.pid" 2>/dev/null) || return 0
  kill -CONT "$postmaster" 2>/dev/null || true
  for status in /proc/[0-9]*/status; do
    if grep -qx "PPid:[[:space:]]*$postmaster" "$status" 2>/dev/null; then
      kill -CONT "$(basename "$(dirname "$status")")" 2>/dev/null || true
    fi
  done
}

work=$(mktemp -d)
trap 'continue_cluster; pg_cluster_remove; rm -rf "$work"' EXIT

echo "== SQLite"
mkdir -p "$work/sqlite"
BOARD_WORK="$work/sqlite" BOARD_DB="$work/sqlite/board.sqlite" "$BOARD_DATABASE_TEST" \
  || fail "the board's database on SQLite"

pg_cluster_start "$work/pg" || fail "no PostgreSQL cluster"
echo "== PostgreSQL $("$pgBin/postgres" --version | awk '{ print $3 }')"
BOARD_WORK="$work/pgtest" BOARD_DB="$pgUrl" BOARD_PG_DATA="$pgDir/data" BOARD_DB_STOP="sh $pgStopScript" \
  BOARD_DB_START="sh $pgStartScript" "$BOARD_DATABASE_TEST" \
  || fail "the board's database on PostgreSQL"
echo "board database: SQLite reads beside a writer and its backup, a hung PostgreSQL answered 503 and resumed"
