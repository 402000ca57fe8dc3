#!/usr/bin/env bash
# Fair play and the operator's tools (board_fair_test.cpp) twice: on an SQLite file,
# then on a PostgreSQL cluster of its own (scripts/lib/pg_cluster.sh).
set -euo pipefail
: "${BOARD_FAIR_TEST:?}" "${DAZO_BOARD_BIN:?}"
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$(dirname "$0")/../../scripts/lib/pg_cluster.sh"

work=$(mktemp -d)
trap 'pg_cluster_remove; rm -rf "$work"' EXIT

echo "== SQLite"
mkdir -p "$work/sqlite"
BOARD_WORK="$work/sqlite" BOARD_DB="$work/sqlite/board.sqlite" "$BOARD_FAIR_TEST" || fail "fair play on SQLite"

pg_cluster_start "$work/pg" || fail "no PostgreSQL cluster"
echo "== PostgreSQL $("$pgBin/postgres" --version | awk '{ print $3 }')"
BOARD_WORK="$work/pgtest" BOARD_DB="$pgUrl" "$BOARD_FAIR_TEST" || fail "fair play on PostgreSQL"
echo "board: fair play holds on SQLite and on PostgreSQL"
