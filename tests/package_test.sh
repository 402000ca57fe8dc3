#!/usr/bin/env bash
# The Debian package as a player gets it: scripts/package.sh builds it from the
# built game, lintian finds no error, the desktop entry validates and the files
# sit where Debian's games keep them. Unpacked into a scratch root, the installed
# launcher answers --version, --help and a bad argument with their exit statuses,
# and under X it starts the game in the player's data directory: a save through
# the setup screen and an F12 screenshot land there and nowhere else, whatever the
# working directory, with XDG_DATA_HOME set and unset. The window's icon is the
# installed 64-pixel icon; it and every installed size are copied into
# $DAZO_BINARY_DIR/screenshots/package_*.png to be looked at.
set -euo pipefail
source "$(dirname "$0")/lib/gui.sh"
source "$(dirname "$0")/lib/robustness.sh"

s=$(mktemp -d)
gamePid=""
trap '[ -n "$gamePid" ] && kill -9 "$gamePid" 2>/dev/null; rm -rf "$s"' EXIT
shots="$DAZO_BINARY_DIR/screenshots"
mkdir -p "$shots" "$s/logs"
f="$s/logs/frame.png"

# --- The package file -------------------------------------------------------
version=$(cat "$DAZO_BINARY_DIR/version")
# The game's package is the first line; the board's the second (board_package_test).
debs=$(bash "$DAZO_SOURCE_DIR/scripts/package.sh" "$DAZO_BINARY_DIR" "$s/out")
deb=$(head -n 1 <<<"$debs")
[ "$deb" = "$s/out/dazo_${version}_amd64.deb" ] || fail "package.sh built $deb"
[ -f "$deb" ] || fail "no package at $deb"

lintian --fail-on error "$deb" >"$s/logs/lintian.log" 2>&1 \
  || fail "lintian reports errors: $(cat "$s/logs/lintian.log")"
grep -E '^[EW]: ' "$s/logs/lintian.log" || true

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = dazo ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), the build is $version"
[ "$(field Section)" = games ] || fail "Section: $(field Section)"
depends=$(field Depends)
echo "Depends: $depends"
for lib in libc6 libx11-6 libgl1 libasound2 libcurl4; do
  grep -qE "(^|, )$lib( |,|$)" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
! grep -qiE 'raylib|glfw' <<<"$depends" || fail "raylib and GLFW are linked in, yet Depends names them: $depends"

root="$s/root"
dpkg-deb -x "$deb" "$root"
for path in usr/games/dazo usr/lib/games/dazo/dazo usr/share/applications/dazo.desktop \
    usr/share/metainfo/example.dazo.game.metainfo.xml \
    usr/share/man/man6/dazo.6.gz usr/share/doc/dazo/copyright usr/share/doc/dazo/changelog.gz; do
  [ -f "$root/$path" ] || fail "the package lacks /$path"
done
[ -x "$root/usr/games/dazo" ] && [ -x "$root/usr/lib/games/dazo/dazo" ] || fail "the launcher or the game is not executable"
# The licence: the game's own files are under the zlib licence of LICENSE, whose
# text the copyright file carries in Debian's format.
copyright="$root/usr/share/doc/dazo/copyright"
awk '/^Files: \*$/ { f = 1; next } f && /^License:/ { print $2; exit }' "$copyright" | grep -qx Zlib \
  || fail "the copyright file does not give the zlib licence for Dazo's own files"
! grep -qi 'all rights' "$copyright" || fail "the copyright file still reserves all rights"
sed -n '/^This software/,$p' "$DAZO_SOURCE_DIR/LICENSE" | sed 's/^$/./; s/^/ /' >"$s/logs/license-as-copyright"
grep -qzF "$(cat "$s/logs/license-as-copyright")" "$copyright" || fail "the copyright file lacks the text of LICENSE"
desktop-file-validate "$root/usr/share/applications/dazo.desktop" || fail "desktop-file-validate rejects the desktop entry"
grep -qx 'Categories=Game;ArcadeGame;' "$root/usr/share/applications/dazo.desktop" || fail "desktop entry categories"
# AppStream: software centres list the game from its metainfo, which must validate
# offline; its release is the changelog's latest entry.
metainfo="$root/usr/share/metainfo/example.dazo.game.metainfo.xml"
[ -f "$metainfo" ] || fail "the package lacks its AppStream metainfo"
appstreamcli validate --no-net --explain "$metainfo" >"$s/logs/appstream.log" 2>&1 \
  || fail "appstreamcli rejects the metainfo: $(cat "$s/logs/appstream.log")"
grep -E '^[EWI]: ' "$s/logs/appstream.log" || true
changelogDate=$(date -u -d "$(sed -n 's/^ -- .*>  \(.*\)$/\1/p' "$DAZO_SOURCE_DIR/packaging/changelog" | head -n 1)" +%Y-%m-%d)
grep -q "<release version=\"$version\" date=\"$changelogDate\"/>" "$metainfo" \
  || fail "the metainfo's release is not $version of $changelogDate: $(grep '<release' "$metainfo")"
grep -q '<binary>dazo</binary>' "$metainfo" || fail "the metainfo does not provide the dazo binary"
grep -q '<launchable type="desktop-id">dazo.desktop</launchable>' "$metainfo" || fail "the metainfo names no launchable"
for size in 48 64 128 256; do
  icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/dazo.png"
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "the ${size}x${size} icon is $(identify -format '%wx%h' "$icon")"
  [ "$(identify -format '%[channels]' "$icon")" = srgba ] || fail "the ${size}x${size} icon has no alpha"
  cp "$icon" "$shots/package_icon_$size.png"
done
zcat "$root/usr/share/man/man6/dazo.6.gz" | grep -q "dazo $version" || fail "the manual page does not name version $version"
zcat "$root/usr/share/man/man6/dazo.6.gz" | grep -q 'screenshot000' || fail "the manual page does not name the F12 screenshots"
zcat "$root/usr/share/man/man6/dazo.6.gz" | grep -q 'P pauses' || fail "the manual page does not name P for pause"
zcat "$root/usr/share/man/man6/dazo.6.gz" | grep -q '^\.B F3$' || fail "the manual page does not name F3"

# --- The command line through the installed launcher --------------------------
home="$s/home"
elsewhere="$s/elsewhere"
mkdir -p "$home" "$elsewhere"
data="$home/.local/share/dazo"
launcher="$root/usr/games/dazo"
run_launcher() { # OUT ERR ARGS...: the launcher from $elsewhere with the scratch HOME; prints its status
  local out=$1 err=$2 status=0
  shift 2
  (cd "$elsewhere" && env -u XDG_DATA_HOME HOME="$home" "$launcher" "$@") >"$out" 2>"$err" || status=$?
  echo "$status"
}
[ "$(run_launcher "$s/logs/out" "$s/logs/err" --version)" = 0 ] || fail "--version did not exit 0: $(cat "$s/logs/err")"
[ "$(cat "$s/logs/out")" = "dazo $version" ] || fail "--version printed: $(cat "$s/logs/out")"
[ ! -s "$s/logs/err" ] || fail "--version wrote to stderr: $(cat "$s/logs/err")"
[ "$(run_launcher "$s/logs/out" "$s/logs/err" --help)" = 0 ] || fail "--help did not exit 0"
head -n 1 "$s/logs/out" | grep -q '^Usage: dazo' || fail "--help printed: $(head -n 3 "$s/logs/out")"
grep -q 'F12' "$s/logs/out" && grep -q 'local/share}/dazo' "$s/logs/out" || fail "--help names neither F12 nor the data directory"
[ ! -s "$s/logs/err" ] || fail "--help wrote to stderr"
[ "$(run_launcher "$s/logs/out" "$s/logs/err" --frobnicate)" = 2 ] || fail "an unknown argument did not exit 2"
[ ! -s "$s/logs/out" ] || fail "an unknown argument printed to stdout: $(cat "$s/logs/out")"
grep -q "unknown argument '--frobnicate'" "$s/logs/err" && grep -q '^Usage: dazo' "$s/logs/err" \
  || fail "an unknown argument's stderr: $(cat "$s/logs/err")"
# The launcher made the data directory, private to the player, and nothing else.
[ "$(stat -c %a "$data")" = 700 ] || fail "the data directory has mode $(stat -c %a "$data")"
[ -z "$(ls -A "$elsewhere")" ] || fail "files appeared in the working directory: $(ls -A "$elsewhere")"
# A relative XDG_DATA_HOME is ignored for HOME's default, never made in the working directory.
(cd "$elsewhere" && HOME="$home" XDG_DATA_HOME=relative "$launcher" --version) >/dev/null \
  || fail "--version with a relative XDG_DATA_HOME failed"
[ -z "$(ls -A "$elsewhere")" ] || fail "a relative XDG_DATA_HOME was used: $(ls -A "$elsewhere")"
# The launcher refuses a HOME it cannot use, with status 1 and a message.
status=0
(cd "$elsewhere" && env -u XDG_DATA_HOME HOME=/proc/no-such-home "$launcher" --version) >/dev/null 2>"$s/logs/err" || status=$?
[ "$status" = 1 ] && grep -q 'cannot use the data directory' "$s/logs/err" \
  || fail "an unusable HOME gave status $status: $(cat "$s/logs/err")"

# wait_for_screenshot FILE: until FILE is a whole 800 x 450 PNG; raylib creates the
# file before it has written it.
wait_for_screenshot() {
  for _ in $(seq 1 100); do
    [ "$(identify -format '%wx%h' "$1" 2>/dev/null)" = 800x450 ] && return 0
    sleep 0.1
  done
  fail "$1 is not an 800 x 450 picture of the window: $(identify "$1" 2>&1)"
}

# wait_for_frame WHAT TEST [ARGS...]: window shots until TEST FRAME ARGS... holds.
wait_for_frame() {
  local what=$1
  shift
  for _ in $(seq 1 100); do
    shot "$f"
    "$1" "$f" "${@:2}" && return 0
    sleep 0.1
  done
  fail "$what"
}

# Every file under the scratch directory outside the package and the logs.
player_files() { (cd "$s" && find . -path ./root -prune -o -path ./logs -prune -o -path ./out -prune -o -type f -print | LC_ALL=C sort); }

# --- A session with XDG_DATA_HOME set ------------------------------------------
# XDG_DATA_HOME points where HOME's default would, so the second session, without
# it, finds the same directory.
launch_game "$s/logs/game1.log" env HOME="$home" XDG_DATA_HOME="$home/.local/share" \
  sh -c 'cd "$1" && exec "$2"' sh "$elsewhere" "$launcher"
xdotool mousemove --window "$gameWindow" 5 440
sleep 1
expect_menu 0 "$f" "the installed game starts on the boot menu"

# The window's icon, as the window manager reads it: width, height, then ARGB pixels.
xprop -id "$gameWindow" -notype -f _NET_WM_ICON 32c _NET_WM_ICON >"$s/logs/wm_icon.txt"
convert "$root/usr/share/icons/hicolor/64x64/apps/dazo.png" -depth 8 txt:- \
  | awk -F'[(),: ]+' 'NR > 1 { printf "%.0f\n", (($6 * 256 + $3) * 256 + $4) * 256 + $5 }' >"$s/logs/icon_argb.txt"
sed 's/^_NET_WM_ICON = //; s/, /\n/g' "$s/logs/wm_icon.txt" >"$s/logs/wm_argb.txt"
[ "$(head -n 2 "$s/logs/wm_argb.txt" | tr '\n' ' ')" = "64 64 " ] \
  || fail "the window icon is not 64 x 64: $(head -c 80 "$s/logs/wm_icon.txt")"
tail -n +3 "$s/logs/wm_argb.txt" | cmp -s - "$s/logs/icon_argb.txt" \
  || fail "the window's icon differs from the installed 64-pixel icon"
# The same pixels as a picture, to be looked at.
{ echo '# ImageMagick pixel enumeration: 64,64,255,srgba'
  tail -n +3 "$s/logs/wm_argb.txt" | awk '{ v = $1; a = int(v / 16777216); r = int(v / 65536) % 256;
    g = int(v / 256) % 256; b = v % 256; printf "%d,%d: (%d,%d,%d,%d)\n", (NR - 1) % 64, int((NR - 1) / 64), r, g, b, a }'
} >"$s/logs/wm_icon_pixels.txt"
convert "txt:$s/logs/wm_icon_pixels.txt" "$shots/package_window_icon.png"

# Settings: SETTINGS, the inverted mouse axis on, Escape saves.
tap Down
tap Return
wait_for_frame "Enter on SETTINGS did not open the setup screen" setup_shown
tap Down
tap Return
wait_for_frame "Enter did not switch the inverted mouse axis on" setup_row_on 1
tap Escape
for _ in $(seq 1 200); do [ -f "$data/settings.cfg" ] && break; sleep 0.1; done
grep -qx 'invertMouseY=1' "$data/settings.cfg" 2>/dev/null \
  || fail "settings.cfg in the data directory: $(cat "$data/settings.cfg" 2>&1)"
# F12: the game's capture, into the working directory, that is the data directory.
tap F12
for _ in $(seq 1 200); do [ -f "$data/screenshot000.png" ] && break; sleep 0.1; done
[ -f "$data/screenshot000.png" ] || fail "F12 wrote no screenshot000.png in the data directory: $(player_files)"
wait_for_screenshot "$data/screenshot000.png"
cp "$data/screenshot000.png" "$shots/package_f12_menu.png"
firstShot=$(md5sum <"$data/screenshot000.png")
close_game
expected="./home/.local/share/dazo/screenshot000.png
./home/.local/share/dazo/settings.cfg"
[ "$(player_files)" = "$expected" ] || fail "files after the first session: $(player_files)"

# --- A session without XDG_DATA_HOME, started through a relative path ----------
mkdir -p "$s/elsewhere2"
launch_game "$s/logs/game2.log" env -u XDG_DATA_HOME HOME="$home" \
  sh -c 'cd "$1" && exec ../root/usr/games/dazo' sh "$s/elsewhere2"
xdotool mousemove --window "$gameWindow" 5 440
sleep 1
tap Down
tap Return
wait_for_frame "the second session did not open the setup screen" setup_shown
setup_row_on "$f" 1 || fail "the second session did not read settings.cfg from the data directory"
# Each start counts screenshots from 000 again: this one replaces the first.
tap F12
for _ in $(seq 1 200); do [ "$(md5sum <"$data/screenshot000.png")" != "$firstShot" ] && break; sleep 0.1; done
[ "$(md5sum <"$data/screenshot000.png")" != "$firstShot" ] || fail "the second session's F12 did not replace screenshot000.png"
wait_for_screenshot "$data/screenshot000.png"
cp "$data/screenshot000.png" "$shots/package_f12_setup.png"
close_game
[ "$(player_files)" = "$expected" ] || fail "files after the second session: $(player_files)"

echo "package: lintian and desktop entry clean, launcher runs the game in the data directory"
