#!/bin/bash
# Starts TALVO for README's "make run". The demo station is installed into demo/ (ignored
# by git) once the installation has landed; until then the program starts on demo/ as it is.
set -euo pipefail
build="${1:-build}"
root="$(cd "$(dirname "$0")/.." && pwd)"
demo="$root/demo"
mkdir -p "$demo"
cd "$demo"
export TALVO_CALL="${TALVO_CALL:-W3DEMO}"
exec "$root/$build/bin/talvo" "${@:2}"
