#!/usr/bin/env bash
# The board's Debian package as an operator gets it: scripts/package.sh builds
# dazo-board_<version>_<arch>.deb beside the game's, lintian finds no error, and it
# holds the server, a systemd unit that runs it as a dynamic user with its state in
# /var/lib/dazo-board and that nothing enables, the options file (a conffile), the
# manual page, copyright and changelog. Unpacked into a scratch root, the server
# answers --version and --help and serves its health on loopback.
set -euo pipefail
: "${DAZO_BINARY_DIR:?}" "${DAZO_SOURCE_DIR:?}" "${BOARD_CLIENT:?}"
fail() { echo "FAIL: $*" >&2; exit 1; }
s=$(mktemp -d)
boardPid=""
trap '[ -n "$boardPid" ] && kill "$boardPid" 2>/dev/null; rm -rf "$s"' EXIT

version=$(cat "$DAZO_BINARY_DIR/version")
debs=$(bash "$DAZO_SOURCE_DIR/scripts/package.sh" "$DAZO_BINARY_DIR" "$s/out")
deb=$(sed -n 2p <<<"$debs")
[ "$deb" = "$s/out/dazo-board_${version}_amd64.deb" ] || fail "package.sh built: $debs"
lintian --fail-on error,warning "$deb" >"$s/lintian.log" 2>&1 || fail "lintian: $(cat "$s/lintian.log")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = dazo-board ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
depends=$(field Depends)
echo "Depends: $depends"
# Beast is header-only: no HTTP library among them.
for lib in libc6 libpq5 libsqlite3-0 libssl3; do
  grep -qE "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
root=$s/root
dpkg-deb -x "$deb" "$root"
dpkg-deb -e "$deb" "$s/control"
for path in usr/bin/dazo-board lib/systemd/system/dazo-board.service etc/default/dazo-board \
    usr/share/man/man1/dazo-board.1.gz usr/share/doc/dazo-board/copyright usr/share/doc/dazo-board/changelog.gz; do
  [ -f "$root/$path" ] || fail "the package lacks /$path"
done
grep -qx /etc/default/dazo-board "$s/control/conffiles" || fail "the options file is not a conffile"
# Not enabled: no maintainer script and no link into a target's wants.
for script in preinst postinst prerm postrm; do
  [ ! -e "$s/control/$script" ] || fail "the package has a $script"
done
[ -z "$(find "$root" -path '*wants*')" ] || fail "the package enables the unit"
unit=$root/lib/systemd/system/dazo-board.service
for line in DynamicUser=yes StateDirectory=dazo-board WorkingDirectory=/var/lib/dazo-board \
    'ExecStart=/usr/bin/dazo-board $DAZO_BOARD_OPTIONS' EnvironmentFile=-/etc/default/dazo-board \
    MemoryMax=512M TasksMax=128 LimitNOFILE=16384; do
  grep -qxF "$line" "$unit" || fail "the unit lacks $line"
done
zcat "$root/usr/share/man/man1/dazo-board.1.gz" | grep -q "dazo-board $version" || fail "the manual page's version"

# The packaged program.
bin=$root/usr/bin/dazo-board
[ "$("$bin" --version)" = "dazo-board $version" ] || fail "--version: $("$bin" --version)"
"$bin" --help | grep -q -- '--listen HOST:PORT' || fail "--help lacks --listen"
status=0
"$bin" --bogus 2>/dev/null || status=$?
[ "$status" -eq 2 ] || fail "a bad argument: status $status"
port=""
for _ in $(seq 1 50); do
  candidate=$((20000 + RANDOM % 12000))
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then port=$candidate; break; fi
done
(cd "$s" && exec "$bin" --listen "127.0.0.1:$port" 2>"$s/board.log") &
boardPid=$!
for _ in $(seq 1 300); do
  "$BOARD_CLIENT" "http://127.0.0.1:$port" get /api/v1/health >"$s/health" 2>&1 && break
  kill -0 "$boardPid" 2>/dev/null || fail "the packaged server exited: $(cat "$s/board.log")"
  sleep 0.1
done
grep -q '"ok":true' "$s/health" || fail "health: $(cat "$s/health")"
[ -f "$s/board.sqlite" ] || fail "no board.sqlite in the working directory by default"
kill "$boardPid"
wait "$boardPid" || fail "the server did not end cleanly on SIGTERM"
boardPid=""
echo "package: $(basename "$deb") is lintian clean and serves"
