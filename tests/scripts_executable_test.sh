#!/usr/bin/env bash
# Every script the README and the docs tell a reader to start, and every script in
# scripts/ itself, can be started as it is named (`./scripts/board.sh`): a script
# that lost its execute bit answers "Permission denied" to the README's own command.
# scripts/lib/ holds pieces that are sourced, not started.
set -euo pipefail
root=${DAZO_SOURCE_DIR:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
fail=0
named=$( (ls scripts/*.sh; grep -oh '\./[A-Za-z0-9_./-]*\.sh' README.md docs/*.md | sed 's|^\./||') | sort -u)
count=0
for script in $named; do
  [ -f "$script" ] || { echo "FAIL: $script is named but missing"; fail=1; continue; }
  [ -x "$script" ] || { echo "FAIL: $script is not executable"; fail=1; }
  head -n 1 "$script" | grep -q '^#!' || { echo "FAIL: $script has no #! line"; fail=1; }
  count=$((count + 1))
done
[ "$fail" -eq 0 ] || exit 1
echo "scripts: $count named scripts, each executable with its #! line"
