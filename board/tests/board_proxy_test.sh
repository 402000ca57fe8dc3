#!/usr/bin/env bash
# The board behind the two reverse proxies docs/board.md shows, each real, on
# loopback: nginx (X-Forwarded-For as one joined line, the browser build served by
# nginx itself, board reads micro-cached for a second) and HAProxy (option
# forwardfor, which adds a line of its own). Through either, a client that sends
# its own X-Forwarded-For, a new address each time, is still its one address: the
# 31st submission within a minute is refused with 429.
set -euo pipefail
: "${DAZO_BOARD_BIN:?}" "${DAZO_SOURCE_DIR:?}"
fail() { echo "FAIL: $*" >&2; exit 1; }
source "$DAZO_SOURCE_DIR/tests/lib/board.sh"
for tool in nginx haproxy curl; do
  command -v "$tool" >/dev/null || PATH=$PATH:/usr/sbin
  command -v "$tool" >/dev/null || fail "no $tool (scripts/setup.sh test installs it)"
done

work=$(mktemp -d)
nginxPid=""
haproxyPid=""
cleanup() {
  local p
  for p in $nginxPid $haproxyPid; do
    kill "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  stop_board
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/site" "$work/nginx"
echo '<!doctype html><title>Dazo</title>' >"$work/site/index.html"
chmod -R a+rX "$work"
start_board "$work" --trust-proxy 127.0.0.1

nginxPort=$(free_port)
haproxyPort=$(free_port)
# The nginx of docs/board.md, with its paths in the scratch directory.
cat >"$work/nginx/nginx.conf" <<CONF
$( [ "$(id -u)" = 0 ] && echo "user root;" )
worker_processes 1;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 256; }
http {
    access_log off;
    client_body_temp_path $work/nginx/body;
    proxy_temp_path $work/nginx/proxy;
    fastcgi_temp_path $work/nginx/fastcgi;
    uwsgi_temp_path $work/nginx/uwsgi;
    scgi_temp_path $work/nginx/scgi;
    types { text/html html; application/wasm wasm; text/javascript js; }
    proxy_cache_path $work/nginx/cache keys_zone=dazo_board:1m max_size=16m;
    upstream dazo_board { server 127.0.0.1:$boardPort; keepalive 16; keepalive_timeout 10s; }
    server {
        listen 127.0.0.1:$nginxPort;
        client_max_body_size 256k;
        root $work/site;
        location / { try_files \$uri \$uri/ =404; }
        location /api/ {
            proxy_pass http://dazo_board;
            proxy_http_version 1.1;
            proxy_set_header Connection "";
            proxy_set_header Host \$host;
            proxy_set_header X-Forwarded-For \$proxy_add_x_forwarded_for;
        }
        location /api/v1/boards/ {
            proxy_pass http://dazo_board;
            proxy_http_version 1.1;
            proxy_set_header Connection "";
            proxy_set_header Host \$host;
            proxy_set_header X-Forwarded-For \$proxy_add_x_forwarded_for;
            proxy_cache dazo_board;
            proxy_cache_valid 200 1s;
            proxy_cache_lock on;
            proxy_cache_bypass \$http_x_player_key;
            proxy_no_cache \$http_x_player_key;
            add_header X-Cache-Status \$upstream_cache_status;
        }
    }
}
CONF
nginx -c "$work/nginx/nginx.conf" -e "$work/nginx/error.log" >"$work/nginx/out.log" 2>&1 &
nginxPid=$!

cat >"$work/haproxy.cfg" <<CONF
global
    maxconn 256
defaults
    mode http
    timeout connect 5s
    timeout client 30s
    timeout server 30s
    option http-keep-alive
    option forwardfor
frontend board
    bind 127.0.0.1:$haproxyPort
    default_backend instances
backend instances
    server one 127.0.0.1:$boardPort
CONF
haproxy -f "$work/haproxy.cfg" -db >"$work/haproxy.log" 2>&1 &
haproxyPid=$!

wait_for() {  # wait_for URL: until the proxy answers the board's health
  for _ in $(seq 1 200); do
    curl -sf --max-time 5 "$1/api/v1/health" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  fail "no answer through $1: $(cat "$work/nginx/error.log" "$work/haproxy.log" 2>/dev/null | tail -n 5)"
}
wait_for "http://127.0.0.1:$nginxPort"
wait_for "http://127.0.0.1:$haproxyPort"

# submissions PROXY FROM: 31 submissions from the loopback address FROM through the
# proxy, each claiming another client; prints their statuses.
submissions() {
  local i
  for i in $(seq 1 31); do
    curl -s -o /dev/null -w '%{http_code} ' --max-time 10 --interface "$2" -H "X-Forwarded-For: 198.51.100.$i" \
      -H 'Content-Type: application/json' --data '{}' "$1/api/v1/runs"
  done
}
expected="$(printf '400 %.0s' $(seq 1 30))429 "
got=$(submissions "http://127.0.0.1:$nginxPort" 127.0.0.2)
[ "$got" = "$expected" ] || fail "through nginx, a spoofed X-Forwarded-For: $got"
echo "nginx: the 31st submission with a spoofed X-Forwarded-For is refused (429)"
got=$(submissions "http://127.0.0.1:$haproxyPort" 127.0.0.3)
[ "$got" = "$expected" ] || fail "through HAProxy, a spoofed first X-Forwarded-For line: $got"
echo "HAProxy: the 31st submission with a spoofed first X-Forwarded-For line is refused (429)"

# nginx serves the page itself, and keeps a board read for a second: reads in a row
# find it cached, and fewer of them reach the board.
[ "$(curl -s --max-time 10 "http://127.0.0.1:$nginxPort/")" = '<!doctype html><title>Dazo</title>' ] \
  || fail "nginx does not serve the page"
grep -q ' GET / ' "$work/board.log" && fail "the page was asked of the board"
hits=0
for i in $(seq 1 20); do
  status=$(curl -s -o /dev/null -D - --max-time 10 "http://127.0.0.1:$nginxPort/api/v1/boards/seed/4242?limit=10" \
    | tr -d '\r' | sed -n 's/^X-Cache-Status: //Ip')
  [ "$status" = HIT ] && hits=$((hits + 1))
done
reads=$(grep -c ' GET /api/v1/boards/seed/4242 ' "$work/board.log" || true)
[ "$hits" -gt 0 ] || fail "no board read came from nginx's cache"
[ "$reads" -lt 20 ] || fail "every board read reached the board"
# A read that names its player passes by the cache.
curl -s -o /dev/null --max-time 10 -H "X-Player-Key: $(printf 'k%.0s' $(seq 1 32))" \
  "http://127.0.0.1:$nginxPort/api/v1/boards/seed/4242?limit=10"
curl -s -o /dev/null --max-time 10 -H "X-Player-Key: $(printf 'k%.0s' $(seq 1 32))" \
  "http://127.0.0.1:$nginxPort/api/v1/boards/seed/4242?limit=10"
[ "$(grep -c ' GET /api/v1/boards/seed/4242 ' "$work/board.log")" -eq $((reads + 2)) ] \
  || fail "a read with X-Player-Key was answered from the cache"
echo "nginx: $hits of 20 board reads from its cache, $reads reached the board; reads with a player key all did"
echo "proxies: nginx and HAProxy name the client the board limits"
