#!/usr/bin/env bash
# Builds Dazo and starts it. settings.cfg and campaign_save.cfg live in the
# directory you start it from.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(bash "$root/scripts/build.sh")
exec "$build/dazo"
