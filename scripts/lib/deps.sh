# GLFW 3.4 and raylib 6.0: the source tarballs we trust, how they are fetched
# through a private apt configuration and checked, and how both are built from
# them, statically, into a prefix (sourced by setup.sh, web.sh and windows.sh).
# Before sourcing, set root (the checkout), deps (where the sources go) and
# depsTag (the script's name in messages); after, the caller's own steps use say,
# die and these functions.

# The upstream tarballs we trust, by checksum. Any Debian revision that ships the
# same tarball is taken (scripts/lib/pick_source.sh).
glfwOrig=glfw3_3.4.orig.tar.gz
glfwSha=c038d34200234d071fae9345bc455e4a8f2f544ab60150765d7704e08f3dac01
raylibOrig=raylib_6.0+ds.orig.tar.gz
raylibSha=48063be6305afd417a7f44fc588b2f266354cb30c0073ba8fb503d5a0429688e

depsJobs=$(nproc 2>/dev/null || echo 2)

say() { printf '[%s] %s\n' "${depsTag:-deps}" "$*"; }
die() { printf '[%s] error: %s\n' "${depsTag:-deps}" "$*" >&2; exit 1; }

sudo_if_needed() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# install_packages NAME...: installs those of Debian's packages that are missing.
install_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  say "installing packages: ${missing[*]}"
  sudo_if_needed apt-get update -qq
  sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The Debian mirror this machine already uses; the private apt setup below reads
# source packages from the same place without touching the machine's own lists.
debian_mirror() {
  local uri=""
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    uri=$(awk '/^URIs:/ { for (i = 2; i <= NF; i++) if ($i !~ /security/) { print $i; exit } }' \
      /etc/apt/sources.list.d/debian.sources)
  fi
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    uri=$(awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /:\/\//) { print $i; exit } }' \
      /etc/apt/sources.list)
  fi
  [ -n "$uri" ] || die "cannot find the Debian mirror in this machine's apt sources"
  printf '%s\n' "$uri"
}

# private_apt TOOL ARGS...: apt-get or apt-cache on the private lists.
private_apt() {
  local a="$deps/apt" tool=$1
  shift
  "$tool" -q \
    -o Dir::Etc::sourcelist="$a/sources.list" -o Dir::Etc::sourceparts=- \
    -o Dir::State="$a/state" -o Dir::State::status=/var/lib/dpkg/status \
    -o Dir::Cache="$a/cache" -o Debug::NoLocking=1 \
    -o APT::Sandbox::User=root "$@"
}

fetch_sources() {
  local a="$deps/apt" src="$deps/src"
  if [ -f "$src/$glfwOrig" ] && [ -f "$src/$raylibOrig" ]; then return 0; fi
  mkdir -p "$a/state/lists/partial" "$a/cache/archives/partial" "$src"
  local mirror; mirror=$(debian_mirror)
  cat > "$a/sources.list" <<LIST
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror trixie main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror sid main
LIST
  say "reading source package lists (trixie, sid)"
  private_apt apt-get update >/dev/null
  local glfwVersion raylibVersion
  glfwVersion=$(private_apt apt-cache showsrc glfw3 2>/dev/null | bash "$root/scripts/lib/pick_source.sh" glfw3 "$glfwOrig" "$glfwSha") \
    || die "cannot get GLFW's source (see above)"
  raylibVersion=$(private_apt apt-cache showsrc raylib 2>/dev/null | bash "$root/scripts/lib/pick_source.sh" raylib "$raylibOrig" "$raylibSha") \
    || die "cannot get raylib's source (see above)"
  say "downloading glfw3 $glfwVersion and raylib $raylibVersion"
  (cd "$src" && private_apt apt-get source --download-only "glfw3=$glfwVersion" "raylib=$raylibVersion" >/dev/null 2>&1) \
    || die "downloading glfw3 $glfwVersion and raylib $raylibVersion failed"
}

# verify_tarball PATH SHA256: refuses a tarball whose checksum is not the trusted one.
verify_tarball() {
  local file=$1 want=$2 got
  got=$(sha256sum "$file" | cut -d' ' -f1)
  [ "$got" = "$want" ] || die "$(basename "$file") has SHA-256 $got, expected $want; refusing to build it"
}

# unpack_fresh TARBALL WORK_DIR NAME: the tarball's tree in WORK_DIR/NAME-src, with no
# earlier source or build tree (WORK_DIR/NAME-build) of NAME left there.
unpack_fresh() {
  local tarball=$1 work=$2 name=$3
  rm -rf "$work/$name-src" "$work/$name-build"
  mkdir -p "$work/$name-src"
  tar -xzf "$tarball" -C "$work/$name-src" --strip-components=1
}

# build_glfw TARBALL_DIR PREFIX WORK_DIR LABEL CMAKE_ARG...: GLFW, static, into
# PREFIX, unless it is there already; WORK_DIR holds its source and build trees.
build_glfw() {
  local src=$1 prefix=$2 work=$3 label=$4
  shift 4
  [ -f "$prefix/lib/libglfw3.a" ] && return 0
  verify_tarball "$src/$glfwOrig" "$glfwSha"
  say "building GLFW 3.4 (static, $label)"
  local start=$SECONDS
  unpack_fresh "$src/$glfwOrig" "$work" glfw
  cmake -S "$work/glfw-src" -B "$work/glfw-build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_SHARED_LIBS=OFF \
    -DGLFW_BUILD_DOCS=OFF -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_EXAMPLES=OFF "$@" >/dev/null
  cmake --build "$work/glfw-build" -j "$depsJobs" >/dev/null
  cmake --install "$work/glfw-build" >/dev/null
  say "GLFW built in $((SECONDS - start)) s"
}

# raylib's own C defines on every platform. Its F12 capture is off: the game takes its
# own screenshots (src/app/game.cpp), since raylib's sees only a press read inside
# EndDrawing, and a waiting screen's frame without a present reads the input itself.
# With CUSTOMIZE_BUILD off raylib's config.h keeps a value defined before it.
raylibDefines="-DSUPPORT_SCREEN_CAPTURE=0"

# raylib_stamp_text LABEL CMAKE_ARG...: what a prefix's raylib was built from, with the
# checkout's path taken out (the same build from another checkout is the same build).
raylib_stamp_text() {
  local args="$*"
  printf 'raylib %s\n%s\n' "$raylibSha" "${args//"$root"/<root>}"
}

# raylib_is_current PREFIX STAMP_TEXT: whether PREFIX holds a raylib built as
# STAMP_TEXT says; a prefix built before the stamp, or with other flags, is not.
raylib_is_current() {
  [ -f "$1/lib/libraylib.a" ] && [ -f "$1/raylib.stamp" ] && [ "$(cat "$1/raylib.stamp")" = "$2" ]
}

# build_raylib TARBALL_DIR PREFIX WORK_DIR LABEL CMAKE_ARG...: raylib, static,
# desktop, OpenGL 3.3, on the GLFW in PREFIX, unless it is there already, built
# with the same flags (PREFIX/raylib.stamp records them).
build_raylib() {
  local src=$1 prefix=$2 work=$3 label=$4
  shift 4
  local stamp
  stamp=$(raylib_stamp_text "$label" "$@" "$raylibDefines")
  raylib_is_current "$prefix" "$stamp" && return 0
  verify_tarball "$src/$raylibOrig" "$raylibSha"
  say "building raylib 6.0 (static, $label, OpenGL 3.3)"
  local start=$SECONDS
  unpack_fresh "$src/$raylibOrig" "$work" raylib
  cmake -S "$work/raylib-src" -B "$work/raylib-build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DPLATFORM=Desktop -DUSE_EXTERNAL_GLFW=ON -DOPENGL_VERSION=3.3 \
    -DBUILD_EXAMPLES=OFF -DCUSTOMIZE_BUILD=OFF -DCMAKE_C_FLAGS="$raylibDefines" "$@" >/dev/null
  cmake --build "$work/raylib-build" -j "$depsJobs" >/dev/null
  cmake --install "$work/raylib-build" >/dev/null
  printf '%s\n' "$stamp" >"$prefix/raylib.stamp"
  say "raylib built in $((SECONDS - start)) s"
}

# build_raylib_web TARBALL_DIR PREFIX WORK_DIR: raylib for the browser (OpenGL ES 3.0 on
# WebGL 2, through emscripten's CMake wrapper) into PREFIX, unless it is there already,
# built with the same flags (PREFIX/raylib.stamp).
build_raylib_web() {
  local src=$1 prefix=$2 work=$3
  local stamp
  stamp=$(raylib_stamp_text web "$raylibDefines")
  raylib_is_current "$prefix" "$stamp" && return 0
  verify_tarball "$src/$raylibOrig" "$raylibSha"
  say "building raylib 6.0 for the web (OpenGL ES 3.0 on WebGL 2)"
  local start=$SECONDS
  unpack_fresh "$src/$raylibOrig" "$work" raylib
  # emscripten's GLFW is 3.2: web/glfw33.h declares the two 3.3 functions raylib
  # calls (the game's web build defines them), without touching raylib's sources.
  emcmake cmake -S "$work/raylib-src" -B "$work/raylib-build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib -DBUILD_SHARED_LIBS=OFF \
    -DPLATFORM=Web -DGRAPHICS=GRAPHICS_API_OPENGL_ES3 -DBUILD_EXAMPLES=OFF \
    -DCMAKE_C_FLAGS="-include $root/web/glfw33.h $raylibDefines" >/dev/null
  cmake --build "$work/raylib-build" -j 2 >/dev/null
  cmake --install "$work/raylib-build" >/dev/null
  printf '%s\n' "$stamp" >"$prefix/raylib.stamp"
  say "raylib for the web built in $((SECONDS - start)) s"
}
