#!/usr/bin/env bash
# scripts/run.sh builds the game alone, in a few lines of progress: run into a build
# directory of its own, it must print at most six lines of its own before the game's,
# leave no test or benchmark built, and start the game it built (asked for its
# version here, which opens no window).
set -euo pipefail
root=${DAZO_SOURCE_DIR:-$(cd "$(dirname "$0")/.." && pwd)}
fail() { echo "FAIL: $*" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

status=0
DAZO_BUILD_DIR="$dir/build" bash "$root/scripts/run.sh" --version >"$dir/out" 2>"$dir/err" || status=$?
[ "$status" -eq 0 ] || fail "run.sh failed ($status): $(tail -n 20 "$dir/err")"
own=$(grep -c '^dazo: ' "$dir/err" || true)
other=$(grep -vc '^dazo: ' "$dir/err" || true)
[ "$own" -ge 3 ] && [ "$own" -le 6 ] || fail "run.sh said $own lines of progress: $(cat "$dir/err")"
[ "$other" -eq 0 ] || fail "run.sh let $other other lines through: $(head -n 20 "$dir/err")"
version=$(cat "$root/CMakeLists.txt" | sed -n 's/^project(dazo VERSION \([0-9.]*\).*/\1/p')
[ "$(cat "$dir/out")" = "dazo $version" ] || fail "the game said '$(cat "$dir/out")', not 'dazo $version'"
[ -x "$dir/build/dazo" ] || fail "no game in the build directory"
built=$(find "$dir/build" -maxdepth 1 -type f -perm -u+x \( -name '*_test' -o -name '*_bench' \) | head -n 5)
[ -z "$built" ] || fail "run.sh built more than the game: $built"
echo "run.sh: $own lines, the game alone built"
