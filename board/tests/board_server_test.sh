#!/usr/bin/env bash
# The board's server end to end (board_server_test.cpp) twice: on an SQLite file,
# then on a PostgreSQL cluster of its own, made with Debian's postgresql in a
# scratch directory on a free loopback port, stopped and started by the test, and
# removed after. As root the cluster runs as the postgres user.
set -euo pipefail
: "${BOARD_SERVER_TEST:?}" "${DAZO_BOARD_BIN:?}"
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
pgData="$work/pg/data"
pgBin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$pgBin/initdb" ] || fail "no PostgreSQL server (Debian's postgresql package) under /usr/lib/postgresql"
# initdb refuses root; the cluster then belongs to the postgres user.
if [ "$(id -u)" -eq 0 ]; then
  asPg() { runuser -u postgres -- "$@"; }
else
  asPg() { "$@"; }
fi
cleanup() {
  [ -f "$pgData/postmaster.pid" ] && asPg "$pgBin/pg_ctl" -D "$pgData" stop -m immediate -w >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "== SQLite"
mkdir -p "$work/sqlite"
BOARD_WORK="$work/sqlite" BOARD_DB="$work/sqlite/board.sqlite" "$BOARD_SERVER_TEST" \
  || fail "the board on SQLite (logs: see above)"

echo "== PostgreSQL $("$pgBin/postgres" --version | awk '{ print $3 }')"
mkdir -p "$work/pg"
[ "$(id -u)" -eq 0 ] && chown postgres: "$work/pg" && chmod 755 "$work"
asPg "$pgBin/initdb" -D "$pgData" -A trust -U board --no-sync >"$work/initdb.log" 2>&1 \
  || fail "initdb: $(cat "$work/initdb.log")"
# A port nobody listens on.
port=""
for _ in $(seq 1 50); do
  candidate=$((20000 + RANDOM % 30000))
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then port=$candidate; break; fi
done
[ -n "$port" ] || fail "no free port for PostgreSQL"
pgOptions="-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$work/pg -c fsync=off"
# The test stops and starts the cluster with these two scripts.
if [ "$(id -u)" -eq 0 ]; then runAs="runuser -u postgres --"; else runAs=""; fi
printf '#!/bin/sh\nexec %s %q -D %q -o %q -l %q start -w -t 60 >/dev/null\n' "$runAs" "$pgBin/pg_ctl" "$pgData" \
  "$pgOptions" "$work/pg/server.log" >"$work/pg_start.sh"
printf '#!/bin/sh\nexec %s %q -D %q stop -m fast -w -t 60 >/dev/null\n' "$runAs" "$pgBin/pg_ctl" "$pgData" \
  >"$work/pg_stop.sh"
sh "$work/pg_start.sh" || fail "PostgreSQL did not start: $(tail -n 20 "$work/pg/server.log")"
asPg "$pgBin/createdb" -h 127.0.0.1 -p "$port" -U board board || fail "createdb failed"
BOARD_WORK="$work/pgtest" BOARD_DB="postgresql://board@127.0.0.1:$port/board" \
  BOARD_DB_STOP="sh $work/pg_stop.sh" BOARD_DB_START="sh $work/pg_start.sh" "$BOARD_SERVER_TEST" \
  || fail "the board on PostgreSQL"
echo "board: the same tests pass on SQLite and on PostgreSQL"
