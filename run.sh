#!/usr/bin/env bash
# The demo: installs what is missing, builds, starts the test exchange on
# loopback (quote, trade and bank authentication services) and the client
# pointed at it. Everything runs in a fresh demo directory under build/demo;
# nothing is written beside the sources. Extra arguments go to the exchange.
set -euo pipefail
cd "$(dirname "$0")"

bash scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

bin=build/default
sim="$bin/tools/exchange-sim/exchange-sim"
demo=build/demo

rm -rf "$demo"
mkdir -p "$demo"
bash scripts/make-demo-certs.sh "$demo" >/dev/null

# The client's main window is not part of the build yet, so the demo is the
# test exchange on its own; its first lines give the ports and demo accounts.
echo "The client program is not part of the build yet: starting the test exchange alone (Ctrl+C stops it)."
exec "$sim" --bank-certs "$demo" "$@"
