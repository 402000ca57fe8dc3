#!/usr/bin/env bash
# The board's edge measured with wrk on loopback (figures only, never asserted):
# for each dazo-board given (by default this tree's), on an SQLite board of twelve
# runs, the top-10 read and the health at 64 connections for 10 s, kept alive and
# with `Connection: close`: requests a second, p50 and p99, and the server's peak
# resident memory after each. Giving main's binary too compares them in one run:
#   bash scripts/board_edge_bench.sh build/main/board/dazo-board /path/to/old/dazo-board
# BENCH_SERVER_CPUS=0,1 pins the servers to those cores (taskset), as on a 2-core
# machine, with wrk on the others.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DAZO_BUILD_DIR:-$root/build/main}
client=$build/board/board_client
connections=${BENCH_CONNECTIONS:-64}
seconds=${BENCH_SECONDS:-10}
wrkThreads=${BENCH_WRK_THREADS:-4}
pin=()
[ -n "${BENCH_SERVER_CPUS:-}" ] && pin=(taskset -c "$BENCH_SERVER_CPUS")
[ $# -gt 0 ] || set -- "$build/board/dazo-board"
command -v wrk >/dev/null || { echo "no wrk: bash scripts/setup.sh test" >&2; exit 1; }
[ -x "$client" ] || { echo "no $client: bash scripts/build.sh" >&2; exit 1; }
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
seed=4242
"$client" idle "$seed" "$work/idle.replay"

peak() { sed -n 's/^VmHWM:[[:space:]]*//p' "/proc/$1/status"; }

for binary in "$@"; do
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  rm -f "$work/board.sqlite"*
  # As behind a proxy on this machine: wrk's 64 connections come from one address.
  "${pin[@]}" "$binary" --listen "127.0.0.1:$port" --db "$work/board.sqlite" --trust-proxy 127.0.0.1 2>"$work/board.log" &
  pid=$!
  url="http://127.0.0.1:$port"
  for _ in $(seq 1 100); do "$client" "$url" get /api/v1/health >/dev/null 2>&1 && break; sleep 0.1; done
  tokens=()
  for i in $(seq 1 12); do tokens+=("$("$client" "$url" start "$seed" | sed -n 2p | python3 -c 'import json,sys; print(json.load(sys.stdin)["token"])')"); done
  sleep 8  # the idle run's few seconds of play, which a submission may not beat
  for i in $(seq 1 12); do
    "$client" "$url" submit "${tokens[$((i - 1))]}" "BENCH $i" "benchkey$(printf '%024d' "$i")" "$work/idle.replay" >/dev/null
  done
  echo "== $binary"
  for target in "/api/v1/boards/seed/$seed?limit=10" /api/v1/health; do
    for mode in keep-alive close; do
      header=()
      [ "$mode" = close ] && header=(-H "Connection: close")
      wrk -t "$wrkThreads" -c "$connections" -d "${seconds}s" --latency "${header[@]}" "$url$target" >"$work/wrk.txt" 2>&1
      rate=$(awk '/Requests\/sec/ { print $2 }' "$work/wrk.txt")
      p50=$(awk '$1 == "50%" { print $2 }' "$work/wrk.txt")
      p99=$(awk '$1 == "99%" { print $2 }' "$work/wrk.txt")
      errors=$(grep -E 'Socket errors|Non-2xx' "$work/wrk.txt" | tr -s ' ' | tr '\n' ' ' || true)
      printf '%-34s %-10s %10s/s  p50 %8s  p99 %8s  VmHWM %s %s\n' "$target" "$mode" "$rate" "$p50" "$p99" \
        "$(peak "$pid")" "$errors"
    done
  done
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
done
