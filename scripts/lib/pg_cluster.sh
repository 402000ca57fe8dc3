# A throwaway PostgreSQL cluster for the board's tests and benchmark (sourced):
# Debian's postgresql server, initialised in a scratch directory, listening on a
# free loopback port only, trusting local connections, and removed after.
#   pg_cluster_start DIR   makes and starts it; sets pgUrl (postgresql://...),
#                          pgStartScript and pgStopScript (sh scripts that start and
#                          stop it again)
#   pg_cluster_remove      stops it at once and deletes DIR
# initdb refuses root: as root the cluster runs as the postgres user.

pg_cluster_start() {
  pgDir=$1
  pgBin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  [ -x "$pgBin/initdb" ] || { echo "no PostgreSQL server (Debian's postgresql) under /usr/lib/postgresql" >&2; return 1; }
  local runAs="" port="" candidate
  mkdir -p "$pgDir"
  if [ "$(id -u)" -eq 0 ]; then
    runAs="runuser -u postgres --"
    chown postgres: "$pgDir"
    chmod 755 "$(dirname "$pgDir")"
  fi
  $runAs "$pgBin/initdb" -D "$pgDir/data" -A trust -U board --no-sync >"$pgDir/initdb.log" 2>&1 \
    || { cat "$pgDir/initdb.log" >&2; return 1; }
  # A port below the kernel's ephemeral range, where clients' own ports never land;
  # another cluster may still take it first, so a failed start tries another.
  local attempt
  pgStartScript=$pgDir/start.sh
  pgStopScript=$pgDir/stop.sh
  for attempt in 1 2 3 4 5; do
    port=""
    for _ in $(seq 1 50); do
      candidate=$((20000 + RANDOM % 12000))
      if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then port=$candidate; break; fi
    done
    [ -n "$port" ] || { echo "no free port for PostgreSQL" >&2; return 1; }
    local options="-c listen_addresses=127.0.0.1 -c port=$port -c unix_socket_directories=$pgDir"
    printf '#!/bin/sh\nexec %s %q -D %q -o %q -l %q start -w -t 60 >/dev/null\n' "$runAs" "$pgBin/pg_ctl" \
      "$pgDir/data" "$options" "$pgDir/server.log" >"$pgStartScript"
    printf '#!/bin/sh\nexec %s %q -D %q stop -m fast -w -t 60 >/dev/null\n' "$runAs" "$pgBin/pg_ctl" "$pgDir/data" \
      >"$pgStopScript"
    sh "$pgStartScript" 2>/dev/null && break
    [ "$attempt" -lt 5 ] || { tail -n 20 "$pgDir/server.log" >&2; return 1; }
  done
  $runAs "$pgBin/createdb" -h 127.0.0.1 -p "$port" -U board board || return 1
  pgUrl="postgresql://board@127.0.0.1:$port/board"
  pgRunAs=$runAs
}

pg_cluster_remove() {
  [ -n "${pgDir:-}" ] || return 0
  if [ -f "$pgDir/data/postmaster.pid" ]; then
    $pgRunAs "$pgBin/pg_ctl" -D "$pgDir/data" stop -m immediate -w >/dev/null 2>&1 || true
  fi
  rm -rf "$pgDir"
  pgDir=""
}
