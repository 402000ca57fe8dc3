#!/usr/bin/env bash
# The real game over the files a player arranges by hand: settings.cfg and
# campaign_save.cfg as links into a dotfiles folder, private modes, and backups
# beside them whose names look like a save's leftovers. A save through the setup
# screen must replace the linked file, keep the links and the mode; the start-up
# sweep must remove only a temporary of the game's own.
set -euo pipefail
source "$(dirname "$0")/lib/gui.sh"
source "$(dirname "$0")/lib/robustness.sh"

scratch_dir
mkdir -p "$dir/run" "$dir/dotfiles"
printf 'fullscreen=0\ninvertMouseY=0\nmouseSensitivity=1.25\n' >"$dir/dotfiles/settings.cfg"
chmod 600 "$dir/dotfiles/settings.cfg"
printf 'best_sectors=12\n' >"$dir/dotfiles/campaign_save.cfg"
chmod 640 "$dir/dotfiles/campaign_save.cfg"
ln -s ../dotfiles/settings.cfg "$dir/run/settings.cfg"
ln -s "$dir/dotfiles/campaign_save.cfg" "$dir/run/campaign_save.cfg"
# The player's backups, two minutes old, and one stale temporary of a killed save
# beside the real file.
backups="settings.cfg.backup settings.cfg.bak001 settings.cfg.Ab12Z9 campaign_save.cfg.old001"
for name in $backups; do
  printf 'keep me\n' >"$dir/run/$name"
  touch -d '2 minutes ago' "$dir/run/$name"
done
stale="$dir/dotfiles/.settings.cfg.dazo-save-q1W2e3"
printf 'fullscreen=1\n' >"$stale"
touch -d '2 minutes ago' "$stale"

launch_game "$dir/game.log" sh -c 'cd "$1" && exec "$2"' sh "$dir/run" "$DAZO_BIN"
xdotool mousemove --window "$gameWindow" 5 5
sleep 0.5
[ -e "$stale" ] && fail "the stale temporary beside the linked settings.cfg was not removed at start-up"

# The setup screen: invert the mouse axis and leave with Escape, which saves.
tap Down
tap Return
sleep 0.3
tap Down
tap Right
tap Escape
sleep 0.3
close_game

[ -L "$dir/run/settings.cfg" ] || fail "settings.cfg is no longer a link"
[ -L "$dir/run/campaign_save.cfg" ] || fail "campaign_save.cfg is no longer a link"
saved=$(cat "$dir/dotfiles/settings.cfg")
[ "$saved" = $'fullscreen=0\ninvertMouseY=1\nmouseSensitivity=1.25\nmusicVolume=100\neffectsVolume=100\nreducedFlashing=0\nrenderScale=0\nghost=1\naimGuide=0\nboard=0\nboardUrl=\nplayerName=PILOT' ] \
  || fail "the linked settings.cfg holds $(printf '%q' "$saved")"
[ "$(stat -c %a "$dir/dotfiles/settings.cfg")" = 600 ] \
  || fail "settings.cfg's mode became $(stat -c %a "$dir/dotfiles/settings.cfg")"
[ "$(cat "$dir/dotfiles/campaign_save.cfg")" = "best_sectors=12" ] || fail "campaign_save.cfg changed"
for name in $backups; do
  [ "$(cat "$dir/run/$name" 2>/dev/null)" = "keep me" ] || fail "the player's $name was removed or changed"
done
left=$(cd "$dir" && find . -name '*dazo-save*')
[ -z "$left" ] || fail "temporaries left: $left"
errors=$(game_log "$dir/game.log" | grep -E 'ERROR|runtime error|Sanitizer|not saved' || true)
[ -z "$errors" ] || fail "errors in the game's log: $errors"
echo "linked settings.cfg saved through the link with its mode kept; backups kept, the stale temporary removed"
