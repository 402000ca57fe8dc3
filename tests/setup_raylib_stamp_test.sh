#!/usr/bin/env bash
# When the setup, the browser build and the Windows build build raylib into their
# prefix: a prefix without raylib, one built before the build flags were recorded, and
# one built with other flags are built again; one built with the same flags is left
# alone, whichever checkout built it. cmake, emcmake and the tarball are stand-ins that
# record what they were asked; the stamp the build leaves must name raylib's defines,
# its F12 capture built out among them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
deps="$scratch/deps"
depsTag=stamp-test
source "$root/scripts/lib/deps.sh"
failures=0

# The stand-ins: cmake logs each call and, asked to install, leaves a library in the
# prefix its configuration named; emcmake runs what follows it.
mkdir -p "$scratch/bin" "$deps/src"
cat >"$scratch/bin/cmake" <<'EOF'
#!/usr/bin/env bash
echo "cmake $*" >>"$STAMP_TEST_LOG"
for a in "$@"; do
  case "$a" in -DCMAKE_INSTALL_PREFIX=*) echo "${a#*=}" >"$STAMP_TEST_LOG.prefix" ;; esac
done
if [ "$1" = --install ]; then
  p=$(cat "$STAMP_TEST_LOG.prefix")
  mkdir -p "$p/lib" && echo built >"$p/lib/libraylib.a"
fi
EOF
printf '#!/usr/bin/env bash\necho "emcmake" >>"$STAMP_TEST_LOG"\nexec "$@"\n' >"$scratch/bin/emcmake"
chmod +x "$scratch/bin/cmake" "$scratch/bin/emcmake"
export PATH="$scratch/bin:$PATH" STAMP_TEST_LOG="$scratch/calls.log"
mkdir -p "$scratch/tree/raylib-6.0"
echo 'not raylib' >"$scratch/tree/raylib-6.0/README"
tar -czf "$deps/src/$raylibOrig" -C "$scratch/tree" raylib-6.0
raylibSha=$(sha256sum "$deps/src/$raylibOrig" | cut -d' ' -f1)

# build KIND PREFIX: the desktop's, Windows' (its arguments name the checkout) or the
# browser's raylib build into PREFIX, as the scripts call it; prints the calls made.
build() {
  : >"$STAMP_TEST_LOG"
  case "$1" in
    desktop) build_raylib "$deps/src" "$2" "$scratch/work" desktop >/dev/null ;;
    windows) build_raylib "$deps/src" "$2" "$scratch/work" Windows \
               -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null ;;
    web) build_raylib_web "$deps/src" "$2" "$scratch/work" >/dev/null ;;
  esac
  cat "$STAMP_TEST_LOG"
}

# check NAME KIND PREFIX WANT: WANT is "built" or "kept".
check() {
  local calls got
  calls=$(build "$2" "$3")
  got=kept
  grep -q -- '--install' <<<"$calls" && got=built
  if [ "$got" != "$4" ]; then
    echo "FAIL: $1: raylib was $got, expected $4"
    failures=$((failures + 1))
    return
  fi
  if [ "$got" = built ]; then
    if ! grep -q -- "-DCMAKE_C_FLAGS=.*-DSUPPORT_SCREEN_CAPTURE=0" <<<"$calls"; then
      echo "FAIL: $1: raylib was configured without its capture built out: $calls"
      failures=$((failures + 1))
      return
    fi
    if ! grep -q -- '-DSUPPORT_SCREEN_CAPTURE=0' "$3/raylib.stamp" 2>/dev/null; then
      echo "FAIL: $1: the stamp does not name the defines: $(cat "$3/raylib.stamp" 2>&1)"
      failures=$((failures + 1))
      return
    fi
  fi
  echo "ok: $1: $got"
}

for kind in desktop windows web; do
  p="$scratch/$kind-prefix"
  check "$kind, an empty prefix" "$kind" "$p" built
  check "$kind, built with the same flags" "$kind" "$p" kept
  rm "$p/raylib.stamp"
  check "$kind, a prefix from before the stamp" "$kind" "$p" built
  sed -i 's/SUPPORT_SCREEN_CAPTURE=0/SUPPORT_SCREEN_CAPTURE=1/' "$p/raylib.stamp"
  check "$kind, a stamp of other flags" "$kind" "$p" built
  check "$kind, built again with the same flags" "$kind" "$p" kept
done
# The kinds' stamps differ, so a prefix of one is not taken for another's.
if cmp -s "$scratch/desktop-prefix/raylib.stamp" "$scratch/web-prefix/raylib.stamp"; then
  echo "FAIL: the desktop's and the browser's stamps are the same"
  failures=$((failures + 1))
fi
# The same build from another checkout (the Windows arguments name it) is the same build.
realRoot=$root
root=/elsewhere/checkout
check "windows, the same flags from another checkout" windows "$scratch/windows-prefix" kept
root=$realRoot

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
echo "raylib stamp: every prefix rebuilt or kept as its flags ask"
