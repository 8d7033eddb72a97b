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
setup="$bin/tools/demo-setup/velmora-demo-setup"
client="$bin/src/app/velmora"
demo=build/demo

rm -rf "$demo"
mkdir -p "$demo"
bash scripts/make-demo-certs.sh "$demo" >/dev/null
# The client loads the bank's two libraries from its program directory.
cp "$bin/src/banksafe/libbanksafe.so" "$bin/src/httpdll/libhttpdll.so" "$demo/"

# The exchange runs in the background for as long as the client does; its
# first lines name its ports. It takes the frame key from the client's
# client.ini (the default key while that file does not exist yet) and keeps
# quoting outside trading hours so the demo is alive at any time.
out="$demo/exchange-sim.out"
"$sim" --always-open --settings "$demo/client.ini" --bank-certs "$demo" "$@" >"$out" 2>"$demo/exchange-sim.log" &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true' EXIT
trap 'exit 130' INT TERM

quote="" trade="" bank=""
for _ in $(seq 100); do
  if ! kill -0 "$sim_pid" 2>/dev/null; then
    echo "The test exchange did not start:" >&2
    cat "$demo/exchange-sim.log" >&2
    exit 1
  fi
  ports=$(sed -n 's/^exchange-sim ports quote=\([0-9]*\) trade=\([0-9]*\)$/\1 \2/p' "$out")
  bank=$(sed -n 's|^bank service https://127\.0\.0\.1:\([0-9]*\)/.*$|\1|p' "$out")
  if [ -n "$ports" ] && [ -n "$bank" ]; then
    read -r quote trade <<<"$ports"
    break
  fi
  sleep 0.1
done
if [ -z "$quote" ]; then
  echo "The test exchange gave no ports." >&2
  exit 1
fi

"$setup" --dir "$demo" --quote-port "$quote" --trade-port "$trade" --bank-port "$bank" --account 10000001

echo "Test exchange: quote port $quote, trade port $trade, bank service port $bank (log: $demo/exchange-sim.log)."
grep '^demo account' "$out" || true
echo "Log in with account 10000001 and password 888888, and type the captcha shown."
echo "After the login and the bank step the main window opens; close it to end the client."

status=0
"$client" --program-dir "$demo" || status=$?
echo "The client ended with status $status."
exit "$status"
