#!/bin/sh
# Installed as /usr/games/dazo: starts the game in the player's data directory, so
# that settings.cfg, campaign_save.cfg and the F12 screenshots land there whatever
# directory the game was started from.
set -eu

# The binary sits beside this script's tree, found before the cd below: $0 may
# be a relative path.
game=$(readlink -f "$(dirname "$(readlink -f "$0")")/../lib/games/dazo/dazo")

# A relative XDG_DATA_HOME is invalid and ignored, as the XDG base directory rules say.
case "${XDG_DATA_HOME:-}" in
  /*) data=$XDG_DATA_HOME ;;
  *)
    if [ -z "${HOME:-}" ]; then
      echo "dazo: HOME is not set, so there is no data directory" >&2
      exit 1
    fi
    data=$HOME/.local/share ;;
esac
dir=$data/dazo

if ! (umask 077 && mkdir -p "$dir") || ! cd "$dir"; then
  echo "dazo: cannot use the data directory $dir" >&2
  exit 1
fi
exec "$game" "$@"
