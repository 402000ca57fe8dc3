#!/usr/bin/env bash
# The layers of src/ (docs/code-layout.md) depend only downward:
# platform, sim, render, screens, app. This reads the sources and fails on
#  - an include of a higher layer, or a project header named without its layer;
#  - drawing, rlgl, GL, a wall clock or raylib's random generator in sim/;
#  - a device read (keys, mouse, gamepad, touch, the window's focus) outside
#    app/input.cpp and platform/: the game reads its devices once a frame, there;
#  - a run's state taken to write (a RunState& or RunState* not const) in render/ or
#    screens/: drawing and the screens only read the run.
# It first plants one fault of each kind in a scratch tree, to show it sees them.
set -euo pipefail
src=${DAZO_SOURCE_DIR:-$(cd "$(dirname "$0")/.." && pwd)}/src

layers=(platform sim render screens app)
declare -A rankOf=([platform]=0 [sim]=1 [render]=2 [screens]=3 [app]=4)

# raylib's reads of the keyboard, mouse, gamepad, touch and the window's focus.
deviceReads='(^|[^A-Za-z_])(IsKey[A-Za-z]*|IsMouseButton[A-Za-z]*|GetMouse[A-Za-z]*|IsGamepad[A-Za-z]*|GetGamepad[A-Za-z]*|GetKeyPressed|GetCharPressed|GetTouch[A-Za-z]*|IsGestureDetected|GetGesture[A-Za-z]*|IsWindowFocused|IsWindowMinimized|IsCursorHidden|IsCursorOnScreen)[[:space:]]*\('

# Source lines with their comments cut away: "file:line:text".
code_lines() { # DIR
  find "$1" -name '*.cpp' -o -name '*.h' | sort | while read -r f; do
    sed -e 's://.*$::' "$f" | grep -n '' | sed "s|^|$f:|"
  done
}

# check_tree DIR: prints one line per fault found under DIR (a copy of src/).
check_tree() {
  local root=$1 layer file rest target
  for layer in "${layers[@]}"; do
    [ -d "$root/$layer" ] || continue
    while IFS= read -r line; do
      file=${line%%:*}
      rest=${line#*:}
      rest=${rest#*:}
      [[ "$rest" =~ ^#include\ *\"([^\"]*)\" ]] || continue
      target=${BASH_REMATCH[1]}
      case "$target" in
        raylib.h|raymath.h|rlgl.h) continue ;;
        */*)
          local to=${target%%/*}
          if [ -z "${rankOf[$to]:-}" ]; then
            echo "unknown layer: $file includes $target"
          elif [ "${rankOf[$to]}" -gt "${rankOf[$layer]}" ]; then
            echo "upward include: $file ($layer) includes $target"
          fi
          ;;
        *) echo "no layer in the path: $file includes \"$target\"" ;;
      esac
    done < <(code_lines "$root/$layer" | grep '#include')
  done
  if [ -d "$root/sim" ]; then
    code_lines "$root/sim" | grep -E '#include *[<"](rlgl\.h|GL/|GLES|GLFW/)' | sed 's/^/graphics in the rules: /' || true
    code_lines "$root/sim" | grep -E '(^|[^A-Za-z_])(Draw[A-Z][A-Za-z0-9]*|Begin[A-Z][A-Za-z]*Mode|BeginDrawing|rl[A-Z][A-Za-z0-9]*|ClearBackground|UploadMesh|LoadShader[A-Za-z]*|SetShaderValue[A-Za-z]*)[[:space:]]*\(' \
      | sed 's/^/drawing in the rules: /' || true
    code_lines "$root/sim" | grep -E '(^|[^A-Za-z_])(GetTime|GetFrameTime|GetRandomValue|SetRandomSeed)[[:space:]]*\(' \
      | sed 's/^/wall clock or raylib random in the rules: /' || true
  fi
  for layer in sim render screens app; do
    [ -d "$root/$layer" ] || continue
    code_lines "$root/$layer" | grep -v "^$root/app/input\.cpp:" | grep -E "$deviceReads" \
      | sed 's/^/device read outside app\/input.cpp and platform: /' || true
  done
  for layer in render screens; do
    [ -d "$root/$layer" ] || continue
    code_lines "$root/$layer" | grep -E '(^|[^A-Za-z_])RunState[[:space:]]*[&*]' | grep -vE 'const[[:space:]]+RunState[[:space:]]*[&*]' \
      | sed 's/^/run state written outside the rules and the app: /' || true
  done
}

fail() { echo "FAIL: $*" >&2; exit 1; }

# The check itself, on a tree with one planted fault of each kind.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch"/{platform,sim,render,screens,app}
cat >"$scratch/sim/bad.cpp" <<'CPP'
#include "sim/run.h"
#include "render/tunnel.h"
#include "rlgl.h"
#include "gate.h"
// DrawCube(a) in a comment is no fault
void F() { DrawCube(a); float t = GetTime(); int r = GetRandomValue(0, 1); }
CPP
cat >"$scratch/render/bad.cpp" <<'CPP'
#include "screens/boot_menu.h"
bool G() { return IsKeyDown(KEY_A); }
CPP
cat >"$scratch/screens/bad.cpp" <<'CPP'
#include "sim/run.h"
void Fly(RunState& run) { run.steps++; }
void Look(const RunState& run, const RunState* other) {}
bool Focus() { return IsWindowFocused(); }
CPP
cat >"$scratch/app/bad.cpp" <<'CPP'
#include "app/input.h"
Vector2 P() { return GetMousePosition(); }
CPP
cat >"$scratch/app/fine.cpp" <<'CPP'
#include "screens/boot_menu.h"
void H(RunState& run) { run.steps++; }
CPP
cat >"$scratch/app/input.cpp" <<'CPP'
#include "app/input.h"
bool K() { return IsKeyDown(KEY_A) || GetGamepadButtonPressed() > 0; }
CPP
found=$(check_tree "$scratch")
for expected in "upward include: $scratch/sim/bad.cpp (sim) includes render/tunnel.h" \
                "no layer in the path: $scratch/sim/bad.cpp includes \"gate.h\"" \
                "graphics in the rules: $scratch/sim/bad.cpp:3:" \
                "drawing in the rules: $scratch/sim/bad.cpp:6:" \
                "wall clock or raylib random in the rules: $scratch/sim/bad.cpp:6:" \
                "upward include: $scratch/render/bad.cpp (render) includes screens/boot_menu.h" \
                "device read outside app/input.cpp and platform: $scratch/render/bad.cpp:2:" \
                "device read outside app/input.cpp and platform: $scratch/screens/bad.cpp:4:" \
                "device read outside app/input.cpp and platform: $scratch/app/bad.cpp:2:" \
                "run state written outside the rules and the app: $scratch/screens/bad.cpp:2:"; do
  grep -qF -- "$expected" <<<"$found" || fail "the check missed a planted fault: $expected
it found:
$found"
done
[ "$(grep -c 'bad.cpp:5:' <<<"$found" || true)" -eq 0 ] || fail "the check took a comment for code"
grep -qF -e "$scratch/app/fine.cpp" -e "$scratch/app/input.cpp" <<<"$found" && fail "the check faulted the app layer for what it may do: $found"
grep -q "screens/bad.cpp:3:" <<<"$found" && fail "the check took a const run state for one written: $found"

# The game's own sources.
faults=$(check_tree "$src")
[ -z "$faults" ] || fail "the layers are crossed:
$faults"
echo "layering: $(find "$src" -name '*.cpp' -o -name '*.h' | wc -l) files in ${#layers[@]} layers, every dependency downward"
