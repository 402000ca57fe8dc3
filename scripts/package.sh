#!/usr/bin/env bash
# Builds the Debian package build/package/dazo_<version>_<arch>.deb from the built
# game: the binary in /usr/lib/games/dazo, the launcher as /usr/games/dazo, the
# desktop entry, the AppStream metainfo, the icons rendered at build time, the manual
# page, copyright and changelog. Depends is computed from the binary by dpkg-shlibdeps.
# Then dazo-board_<version>_<arch>.deb, the board's server from the same build: the
# program, its systemd unit (not enabled), its options in /etc/default, its manual
# page, copyright and changelog.
# Usage: scripts/package.sh [BUILD_DIR [OUT_DIR]]; without BUILD_DIR it builds first.
# Prints the game's package's path, then the board's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-}
[ -n "$build" ] || build=$(bash "$root/scripts/build.sh")
out=${2:-$root/build/package}
pkg=$root/packaging

die() { printf '[package] error: %s\n' "$*" >&2; exit 1; }

build=$(cd "$build" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
version=$(cat "$build/version")
[ -x "$build/dazo" ] || die "no game binary in $build"
[ -f "$build/icons/hicolor/256x256/apps/dazo.png" ] || die "no icons in $build/icons"
# The changelog's latest entry names the version and the maintainer.
changelogVersion=$(sed -n '1s/^dazo (\([^)]*\)).*/\1/p' "$pkg/changelog")
[ "$changelogVersion" = "$version" ] \
  || die "packaging/changelog starts at $changelogVersion but the game is $version: add an entry"
maintainer=$(sed -n 's/^ -- \(.*>\)  .*/\1/p' "$pkg/changelog" | head -n 1)
# The metainfo's release: the latest entry's version and the day of its sign-off.
releaseDate=$(date -u -d "$(sed -n 's/^ -- .*>  \(.*\)$/\1/p' "$pkg/changelog" | head -n 1)" +%Y-%m-%d) \
  || die "cannot read the date of packaging/changelog's latest entry"
arch=$(dpkg --print-architecture)

work=$(mktemp -d "$out/work.XXXXXX")
trap 'rm -rf "$work"' EXIT
stage=$work/root
umask 022

install -d "$stage/DEBIAN" "$stage/usr/games" "$stage/usr/lib/games/dazo" \
  "$stage/usr/share/applications" "$stage/usr/share/metainfo" "$stage/usr/share/man/man6" \
  "$stage/usr/share/doc/dazo"
install -m 0755 "$build/dazo" "$stage/usr/lib/games/dazo/dazo"
strip --strip-unneeded --remove-section=.comment --remove-section=.note \
  "$stage/usr/lib/games/dazo/dazo"
install -m 0755 "$pkg/dazo.sh" "$stage/usr/games/dazo"
install -m 0644 "$pkg/dazo.desktop" "$stage/usr/share/applications/dazo.desktop"
sed -e "s/@VERSION@/$version/" -e "s/@DATE@/$releaseDate/" "$pkg/dazo.metainfo.xml" \
  >"$stage/usr/share/metainfo/example.dazo.game.metainfo.xml"
for icon in "$build"/icons/hicolor/*/apps/dazo.png; do
  size=$(basename "$(dirname "$(dirname "$icon")")")
  install -D -m 0644 "$icon" "$stage/usr/share/icons/hicolor/$size/apps/dazo.png"
done
sed "s/@VERSION@/$version/" "$pkg/dazo.6" | gzip -9n >"$stage/usr/share/man/man6/dazo.6.gz"
install -m 0644 "$pkg/copyright" "$stage/usr/share/doc/dazo/copyright"
gzip -9n <"$pkg/changelog" >"$stage/usr/share/doc/dazo/changelog.gz"
find "$stage/usr" -type f -name '*.gz' -exec chmod 0644 {} +

# dpkg-shlibdeps wants to run in a source tree; an empty control file is enough. Its
# warnings that libGL and libasound are "useless" dependencies are expected: the game
# opens them at run time, and linking them is what brings them into Depends.
mkdir -p "$work/src/debian"
touch "$work/src/debian/control"
depends=$(cd "$work/src" && dpkg-shlibdeps -O "$stage/usr/lib/games/dazo/dazo" 2>"$work/shlibdeps.log" \
  | sed -n 's/^shlibs:Depends=//p') || die "dpkg-shlibdeps failed: $(cat "$work/shlibdeps.log")"
[ -n "$depends" ] || die "dpkg-shlibdeps found no dependencies: $(cat "$work/shlibdeps.log")"
installedSize=$(du -sk --exclude=DEBIAN "$stage" | cut -f1)

cat >"$stage/DEBIAN/control" <<CONTROL
Package: dazo
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $installedSize
Depends: $depends
Section: games
Priority: optional
Description: arcade game: fly down an endless neon tunnel through the gates
 Dazo is a single-player 3D arcade game. You are an encryption program flying
 a small ship down an endless, curving, banking neon tunnel through a disk.
 Gates stand across the tunnel: plates with square or round holes, spinning
 bars, a sweeping beam and a breathing shutter ring. Slip through a gate and
 one more sector is encrypted; touch one and the run is detected. The ship
 speeds up and the gates crowd in as your count of sectors grows.
 .
 Everything you see and hear, from the glyph-covered tube to both music
 tracks, is generated when the game starts. Steer with the mouse, WASD or the
 arrow keys. Settings and the best score are kept in ~/.local/share/dazo.
CONTROL
(cd "$stage" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

deb=$out/dazo_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
printf '%s\n' "$deb"

# --- The board's server ------------------------------------------------------
[ -x "$build/board/dazo-board" ] || die "no dazo-board in $build/board"
board=$work/board
install -d "$board/DEBIAN" "$board/usr/bin" "$board/lib/systemd/system" "$board/etc/default" \
  "$board/usr/share/man/man1" "$board/usr/share/doc/dazo-board"
install -m 0755 "$build/board/dazo-board" "$board/usr/bin/dazo-board"
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$board/usr/bin/dazo-board"
install -m 0644 "$pkg/board/dazo-board.service" "$board/lib/systemd/system/dazo-board.service"
install -m 0644 "$pkg/board/dazo-board.default" "$board/etc/default/dazo-board"
sed "s/@VERSION@/$version/" "$pkg/board/dazo-board.1" | gzip -9n >"$board/usr/share/man/man1/dazo-board.1.gz"
install -m 0644 "$pkg/copyright" "$board/usr/share/doc/dazo-board/copyright"
gzip -9n <"$pkg/changelog" >"$board/usr/share/doc/dazo-board/changelog.gz"
find "$board/usr" -type f -name '*.gz' -exec chmod 0644 {} +
echo /etc/default/dazo-board >"$board/DEBIAN/conffiles"
boardDepends=$(cd "$work/src" && dpkg-shlibdeps -O "$board/usr/bin/dazo-board" 2>"$work/shlibdeps-board.log" \
  | sed -n 's/^shlibs:Depends=//p') || die "dpkg-shlibdeps failed: $(cat "$work/shlibdeps-board.log")"
[ -n "$boardDepends" ] || die "dpkg-shlibdeps found no dependencies of dazo-board"
cat >"$board/DEBIAN/control" <<CONTROL
Package: dazo-board
Source: dazo
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $(du -sk --exclude=DEBIAN "$board" | cut -f1)
Depends: $boardDepends
Section: net
Priority: optional
Description: leaderboard server for Dazo that flies every submitted run again
 dazo-board keeps the daily boards of the arcade game Dazo, and a board for
 every seed. Before it ranks a run it flies the run's replay again with the
 game's own simulation, checks that the replay is in the game's own form and
 from this version, that it is on the seed of the token the board signed when
 the run started, and that the run could have been flown in the time since.
 .
 It serves a small JSON API over plain HTTP on loopback by default, and can
 serve the browser build of the game on the same origin. One instance keeps its
 board in SQLite; any number of instances can share one PostgreSQL database
 behind a TLS-terminating reverse proxy. The systemd unit is not enabled on
 installation.
CONTROL
(cd "$board" && find usr lib etc -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) >"$board/DEBIAN/md5sums"
chmod 0644 "$board/DEBIAN/control" "$board/DEBIAN/md5sums" "$board/DEBIAN/conffiles"
boardDeb=$out/dazo-board_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$board" "$boardDeb" >/dev/null
printf '%s\n' "$boardDeb"
