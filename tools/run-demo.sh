#!/bin/bash
# README's "make run": installs the demo station into demo/ (ignored by git) the first time,
# then starts TALVO on it in this terminal.
set -euo pipefail
build="${1:-build}"
root="$(cd "$(dirname "$0")/.." && pwd)"
demo="$root/demo"
call="W3DEMO"
if [ ! -f "$demo/DEM.MEM" ]; then
  echo "Installing the demo station $call in $demo ..."
  "$root/$build/tools/talvo_make_demo" "$demo" "$call"
fi
cd "$demo"
export TALVO_CALL="$call"
exec "$root/$build/bin/talvo" "${@:2}"
