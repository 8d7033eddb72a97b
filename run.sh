#!/usr/bin/env bash
# The demo: installs what is missing, builds, starts the test exchange on
# loopback and the client pointed at it. Everything runs in a fresh demo
# directory under build/demo; nothing is written beside the sources.
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

bin=build/default
sim="$bin/tools/exchange-sim/exchange-sim"
client="$bin/src/app/velmora"

if [ ! -x "$sim" ]; then
  echo "Nothing runnable yet: the test exchange (tools/exchange-sim) has not been built." >&2
  exit 1
fi

if [ ! -x "$client" ]; then
  echo "The client program is not built yet; starting the test exchange alone (Ctrl+C stops it)."
  exec "$sim" "$@"
fi

exec bash scripts/demo.sh "$sim" "$client" "$@"
