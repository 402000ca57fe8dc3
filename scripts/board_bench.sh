#!/usr/bin/env bash
# Builds the board and prints its figures (board/bench/board_bench.cpp): the
# verification's cost per minute of play, then submissions verified per second and
# the latency of submissions and top-10 reads, on SQLite with one instance and on a
# throwaway PostgreSQL cluster (scripts/lib/pg_cluster.sh) with one and two.
#   BOARD_BENCH_SECONDS (10), BOARD_BENCH_CLIENTS (16): each phase's length and load
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DAZO_BENCH_BUILD:-$(bash "$root/scripts/build.sh" 2>/dev/null)}
source "$root/scripts/lib/pg_cluster.sh"
export DAZO_BOARD_BIN="$build/board/dazo-board"
bench="$build/board/board_bench"

work=$(mktemp -d)
trap 'pg_cluster_remove; rm -rf "$work"' EXIT
"$bench" verify
"$bench" serve "$work/board.sqlite" 1
pg_cluster_start "$work/pg"
"$bench" serve "$pgUrl" 1
"$bench" serve "$pgUrl" 2
