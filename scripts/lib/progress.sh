# A script's few lines of progress, with everything else in a log: sourced by the
# scripts that a player starts by hand (run.sh, board.sh). Set progressName (the
# prefix of each line) and progressLog (where the commands' output goes) first.

say() { printf '%s: %s\n' "$progressName" "$*" >&2; }
# step WHAT COMMAND...: one line of progress, the command's output in the log, and
# the log's end if it fails.
step() {
  local what=$1
  shift
  say "$what"
  if ! "$@" >>"$progressLog" 2>&1; then
    tail -n 30 "$progressLog" >&2
    say "failed: $what (the whole output is in $progressLog)"
    exit 1
  fi
}
