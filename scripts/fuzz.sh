#!/usr/bin/env bash
# Fuzzes the settings and best-score readers with libFuzzer (clang, with
# AddressSanitizer and UndefinedBehaviorSanitizer), seeded with real files.
# Usage: scripts/fuzz.sh [RUNS]   (default one million inputs per target)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-1000000}
out="$root/build/fuzz"

if ! command -v clang++ >/dev/null || ! [ -d /usr/lib/llvm-14/lib/clang ]; then
  [ "$(id -u)" -eq 0 ] && sudo= || sudo=sudo
  $sudo apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends clang libclang-rt-14-dev
fi

mkdir -p "$out/seeds/settings" "$out/seeds/best"
printf 'fullscreen=0\ninvertMouseY=0\nmouseSensitivity=1.00\n' > "$out/seeds/settings/default.cfg"
printf 'fullscreen=1\ninvertMouseY=1\nmouseSensitivity=2.50\n' > "$out/seeds/settings/all_on.cfg"
printf '# hand edited\nmouseSensitivity=nan\nfullscreen=99999999999\n' > "$out/seeds/settings/odd.cfg"
printf 'best_sectors=42\n' > "$out/seeds/best/one.cfg"
printf 'best_sectors=-5\nbest_sectors=2147483647\n' > "$out/seeds/best/two.cfg"

flags=(-std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I"$root/src")
for target in settings best_score; do
  clang++ "${flags[@]}" "$root/tests/fuzz/${target}_fuzz.cpp" "$root/src/settings.cpp" -o "$out/${target}_fuzz"
done

export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
mkdir -p "$out/corpus/settings" "$out/corpus/best"
"$out/settings_fuzz" -runs="$runs" -max_len=4096 -timeout=5 "$out/corpus/settings" "$out/seeds/settings"
"$out/best_score_fuzz" -runs="$runs" -max_len=4096 -timeout=5 "$out/corpus/best" "$out/seeds/best"
echo "fuzz: $runs inputs each through the settings and best-score readers, no failure"
