#!/usr/bin/env bash
# Builds the board and prints its figures (board/bench/board_bench.cpp): the
# verification's cost per minute of play; then a baseline dazo-board and this one side
# by side on SQLite (submissions verified per second, top-10 reads and health with
# keep-alive and with Connection: close at 64 connections by wrk, and the server's
# VmHWM under each); then submissions and top-10 reads on SQLite with one instance and
# on a throwaway PostgreSQL cluster (scripts/lib/pg_cluster.sh) with one and two.
#   BASELINE_BOARD=PATH      the dazo-board to compare with; without it, the one of
#                            BASELINE_COMMIT (3ac00a2: the board on cpp-httplib, before its
#                            edge and database time-outs) is built once under build/
#   BOARD_BENCH_SECONDS, BOARD_BENCH_CLIENTS (16): each phase's length and load
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DAZO_BENCH_BUILD:-$(bash "$root/scripts/build.sh" 2>/dev/null)}
source "$root/scripts/lib/pg_cluster.sh"
export DAZO_BOARD_BIN="$build/board/dazo-board"
bench="$build/board/board_bench"
command -v wrk >/dev/null || { echo "board_bench: wrk is missing (scripts/setup.sh test installs it)" >&2; exit 1; }

# The baseline from git, built alone (the board and the simulation it links) with the
# same raylib prefix; kept, and built again only when the commit changes.
baselineCommit=${BASELINE_COMMIT:-3ac00a2}
if [ -z "${BASELINE_BOARD:-}" ]; then
  baseline=$root/build/bench-baseline
  commit=$(git -C "$root" rev-parse --verify "$baselineCommit^{commit}")
  if [ ! -x "$baseline/build/board/dazo-board" ] || [ "$(cat "$baseline/commit" 2>/dev/null)" != "$commit" ]; then
    echo "board_bench: building the baseline dazo-board of ${commit:0:7} under $baseline" >&2
    rm -rf "$baseline"
    mkdir -p "$baseline/src"
    git -C "$root" archive "$commit" | tar -x -C "$baseline/src"
    cmake -S "$baseline/src" -B "$baseline/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DDAZO_DEPS_PREFIX="$root/build/deps/prefix" >"$baseline/configure.log" 2>&1 \
      || { tail -n 20 "$baseline/configure.log" >&2; exit 1; }
    cmake --build "$baseline/build" --target dazo-board -j "$(nproc)" >"$baseline/build.log" 2>&1 \
      || { tail -n 20 "$baseline/build.log" >&2; exit 1; }
    echo "$commit" >"$baseline/commit"
  fi
  BASELINE_BOARD=$baseline/build/board/dazo-board
fi

work=$(mktemp -d)
trap 'pg_cluster_remove; rm -rf "$work"' EXIT
"$bench" verify
"$bench" http "baseline=$BASELINE_BOARD" "current=$DAZO_BOARD_BIN"
"$bench" serve "$work/board.sqlite" 1
pg_cluster_start "$work/pg"
"$bench" serve "$pgUrl" 1
"$bench" serve "$pgUrl" 2
