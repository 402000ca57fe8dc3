#!/usr/bin/env bash
# The setup's choice of source revision, on small Sources lists: a new Debian
# revision of the same upstream tarball is taken, while a changed tarball, a new
# upstream version or a missing package stops the setup with a message saying so.
set -euo pipefail
pick="$(dirname "$0")/../scripts/lib/pick_source.sh"
orig=glfw3_3.4.orig.tar.gz
good=c038d34200234d071fae9345bc455e4a8f2f544ab60150765d7704e08f3dac01
other=e4c2bf308ff9a26ab76c698e71c93c4570ae28afc90817e45a517fb39b019a32
failures=0

# paragraph PACKAGE VERSION TARBALL SHA: one source paragraph as apt-cache showsrc prints it.
paragraph() {
  cat <<P
Package: $1
Binary: lib$1-dev
Version: $2
Format: 3.0 (quilt)
Files:
 7470db601fcf36f0604d32b537281a70 936948 $3
 d2b6c6bbd1d1f0e5e25c4f5e6ed6c0f1 9504 $1_$2.debian.tar.xz
Checksums-Sha256:
 $4 936948 $3
 0e5b8d9ad3b3e9b1e0e12f5bb0ad6c1b7e0a7a9c1b6b3d1e8e0bb2d4a0f3c1d2 9504 $1_$2.debian.tar.xz
Package-List:
 lib$1-dev deb libdevel optional arch=any

P
}

# check NAME WANT_STATUS WANT_OUTPUT: runs the picker on standard input; WANT_OUTPUT is
# the version printed, or a phrase the message must contain.
check() {
  local name=$1 wantStatus=$2 want=$3 out status=0
  out=$(bash "$pick" glfw3 "$orig" "$good" 2>&1) || status=$?
  if [ "$status" -ne "$wantStatus" ] || [[ "$out" != *"$want"* ]]; then
    echo "FAIL: $name: status $status, output: $out (wanted $wantStatus, '$want')"
    failures=$((failures + 1))
  else
    echo "ok: $name -> $out"
  fi
}

paragraph glfw3 3.4-3 "$orig" "$good" | check "the pinned revision" 0 3.4-3
{ paragraph glfw3 3.4-3 "$orig" "$good"; paragraph glfw3 3.4-4 "$orig" "$good"; } |
  check "a new revision of the same tarball beside the old one" 0 3.4-4
{ paragraph glfw3 3.4-10 "$orig" "$good"; paragraph glfw3 3.4-9 "$orig" "$good"; } |
  check "revisions compare as Debian versions, not as text" 0 3.4-10
{ paragraph glfw3 3.4-4 "$orig" "$good"; paragraph glfw3 3.5.1-1 glfw3_3.5.1.orig.tar.xz "$other"; } |
  check "the same tarball beside a newer upstream version" 0 3.4-4
paragraph glfw3 3.4-4 "$orig" "$other" | check "the same tarball name with another checksum" 1 "changed upstream"
paragraph glfw3 3.5.1-1 glfw3_3.5.1.orig.tar.xz "$other" | check "only a new upstream version" 1 "no longer served"
paragraph raylib 6.0+ds-2 raylib_6.0+ds.orig.tar.gz "$good" | check "the package missing" 1 "not served"
printf '' | check "an empty list" 1 "not served"

[ "$failures" -eq 0 ] || exit 1
