# The dependency steps that scripts/setup.sh (the desktop build) and scripts/web.sh
# (the browser build) share: Debian packages, and the source tarballs of GLFW and
# raylib fetched through a private apt configuration and checked against their pins.
# Sourced; expects root (the checkout) and deps (where the sources go) to be set,
# and logTag for the messages' prefix.
logTag=${logTag:-setup}

# The upstream tarballs we trust, by checksum. Any Debian revision that ships the
# same tarball is taken (scripts/lib/pick_source.sh).
glfwOrig=glfw3_3.4.orig.tar.gz
glfwSha=c038d34200234d071fae9345bc455e4a8f2f544ab60150765d7704e08f3dac01
raylibOrig=raylib_6.0+ds.orig.tar.gz
raylibSha=48063be6305afd417a7f44fc588b2f266354cb30c0073ba8fb503d5a0429688e

say() { printf '[%s] %s\n' "$logTag" "$*"; }
die() { printf '[%s] error: %s\n' "$logTag" "$*" >&2; exit 1; }

sudo_if_needed() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# install_packages NAME...: installs those of the Debian packages that are missing.
install_packages() {
  local missing=()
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

verify() {
  local file=$1 want=$2 got
  got=$(sha256sum "$deps/src/$file" | cut -d' ' -f1)
  [ "$got" = "$want" ] || die "$file has SHA-256 $got, expected $want; refusing to build it"
}
