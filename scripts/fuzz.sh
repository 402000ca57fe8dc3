#!/usr/bin/env bash
# Fuzzes the settings, best-score and replay readers with libFuzzer (clang, with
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

mkdir -p "$out/seeds/settings" "$out/seeds/best" "$out/seeds/replay"
printf 'fullscreen=0\ninvertMouseY=0\nmouseSensitivity=1.00\n' > "$out/seeds/settings/default.cfg"
printf 'fullscreen=1\ninvertMouseY=1\nmouseSensitivity=2.50\n' > "$out/seeds/settings/all_on.cfg"
printf '# hand edited\nmouseSensitivity=nan\nfullscreen=99999999999\n' > "$out/seeds/settings/odd.cfg"
printf 'best_sectors=42\n' > "$out/seeds/best/one.cfg"
printf 'best_sectors=-5\nbest_sectors=2147483647\n' > "$out/seeds/best/two.cfg"

# Replays of both formats: the first format's, a few steps and a run with keys, pad and
# mouse; the current format's, from the reference replays (live and simulated).
cat > "$out/seeds/replay/short.replay" <<'REPLAY'
DAZO-REPLAY 1
game 0.1.0
seed 42
invert 0
sensitivity 0x1p+0
steps 210
sectors 0
input 0gEAAA==
crc32 6990524e
REPLAY
cat > "$out/seeds/replay/mixed.replay" <<'REPLAY'
DAZO-REPLAY 1
game 0.1.0
seed 7
invert 1
sensitivity 0x1.cp+0
steps 9
sectors 1
input AwEAAgIBAwIEAAIgDw==
crc32 7ff5ccdd
REPLAY
for f in live_native_keys live_wine_keys_mouse live_browser_keys_mouse graze_dual_hole_hit graze_shutter_hit hand_mouse pilot_pad; do
  cp "$root/tests/replays/$f.replay" "$out/seeds/replay/"
done

flags=(-std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I"$root/src"
  -I"$root/build/deps/prefix/include")
for target in settings best_score; do
  clang++ "${flags[@]}" "$root/tests/fuzz/${target}_fuzz.cpp" "$root/src/screens/settings.cpp" "$root/src/sim/rulebook.cpp" \
    "$root/src/platform/saves.cpp" "$root/src/platform/platform_posix_files.cpp" "$root/src/platform/platform_linux.cpp" -o "$out/${target}_fuzz"
done
# The replay reader needs raylib's header for the types a step's input is read into.
bash "$root/scripts/setup.sh" test >&2
clang++ "${flags[@]}" -I"$root/build/deps/prefix/include" -DDAZO_VERSION='"fuzz"' \
  "$root/tests/fuzz/replay_fuzz.cpp" "$root/src/sim/replay.cpp" "$root/src/sim/replay_coder.cpp" -o "$out/replay_fuzz"

export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
mkdir -p "$out/corpus/settings" "$out/corpus/best" "$out/corpus/replay"
"$out/settings_fuzz" -runs="$runs" -max_len=4096 -timeout=5 "$out/corpus/settings" "$out/seeds/settings"
"$out/best_score_fuzz" -runs="$runs" -max_len=4096 -timeout=5 "$out/corpus/best" "$out/seeds/best"
"$out/replay_fuzz" -runs="$runs" -max_len=16384 -timeout=5 "$out/corpus/replay" "$out/seeds/replay"
echo "fuzz: $runs inputs each through the settings, best-score and replay readers (both formats), no failure"
