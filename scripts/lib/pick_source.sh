#!/usr/bin/env bash
# Picks the source package revision to download from Debian's Sources paragraphs
# (as `apt-get showsrc` prints them) on standard input:
#   pick_source.sh PACKAGE ORIG_TARBALL SHA256
# Any revision will do as long as it carries the pinned upstream tarball with the
# pinned checksum: Debian bumps revisions for packaging changes that leave the
# upstream source alone, and the checksum is what we trust, not the revision.
# Prints the newest such version and exits 0; otherwise says why on stderr and exits 1.
set -euo pipefail
package=$1 orig=$2 want=$3

# One line per paragraph of PACKAGE: "<version> <sha of ORIG, or - when it has none>".
found=$(awk -v pkg="$package" -v orig="$orig" '
  function flush() { if (p == pkg && v != "") print v, (s == "" ? "-" : s); p = v = s = ""; sums = 0 }
  /^$/ { flush(); next }
  /^Package:/ { p = $2 }
  /^Version:/ { v = $2 }
  /^[^ ]/ { sums = ($1 == "Checksums-Sha256:") }
  /^ / && sums && $3 == orig { s = $1 }
  END { flush() }')

if [ -z "$found" ]; then
  echo "$package is not served by the suites searched" >&2
  exit 1
fi
best=""
while read -r version sha; do
  [ "$sha" = "$want" ] || continue
  if [ -z "$best" ] || dpkg --compare-versions "$version" gt "$best"; then best=$version; fi
done <<<"$found"
if [ -n "$best" ]; then
  printf '%s\n' "$best"
  exit 0
fi

changed=$(awk '$2 != "-" { print $1 " (SHA-256 " $2 ")" }' <<<"$found" | sort -u | paste -sd ' ' -)
if [ -n "$changed" ]; then
  echo "$orig changed upstream: served as $changed, expected SHA-256 $want;" \
    "check the new tarball before updating the pinned checksum in scripts/setup.sh" >&2
else
  echo "$orig is no longer served; $package comes as $(cut -d' ' -f1 <<<"$found" | sort -u | paste -sd ' ' -);" \
    "check the new upstream version before updating the pin in scripts/setup.sh" >&2
fi
exit 1
