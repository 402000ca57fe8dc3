#!/usr/bin/env bash
# The board's server end to end (board_server_test.cpp) twice: on an SQLite file,
# then on a PostgreSQL cluster of its own (scripts/lib/pg_cluster.sh), which the
# test also stops and starts again under a running board.
set -euo pipefail
: "${BOARD_SERVER_TEST:?}" "${DAZO_BOARD_BIN:?}"
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/../../scripts/lib/pg_cluster.sh"

work=$(mktemp -d)
trap 'pg_cluster_remove; rm -rf "$work"' EXIT

echo "== SQLite"
mkdir -p "$work/sqlite"
BOARD_WORK="$work/sqlite" BOARD_DB="$work/sqlite/board.sqlite" "$BOARD_SERVER_TEST" \
  || fail "the board on SQLite"

pg_cluster_start "$work/pg" || fail "no PostgreSQL cluster"
echo "== PostgreSQL $("$pgBin/postgres" --version | awk '{ print $3 }')"
BOARD_WORK="$work/pgtest" BOARD_DB="$pgUrl" BOARD_DB_STOP="sh $pgStopScript" BOARD_DB_START="sh $pgStartScript" \
  "$BOARD_SERVER_TEST" || fail "the board on PostgreSQL"
echo "board: the same tests pass on SQLite and on PostgreSQL"
