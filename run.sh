#!/usr/bin/env bash
# The demo: installs what is missing, builds the client and what the demo
# needs, starts the test exchange on loopback (quote, trade and bank
# authentication services) and the client pointed at it. Everything runs in a
# fresh demo directory under build/demo; nothing is written beside the
# sources. Extra arguments go to the exchange.
#   JOBS=N   parallel build jobs (default: all cores)
set -euo pipefail
cd "$(dirname "$0")"

# The client is a desktop program: without a display Qt can only abort.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
  cat >&2 <<'EOF'
./run.sh needs a display: neither DISPLAY nor WAYLAND_DISPLAY is set.
Run it from a desktop session, with ssh -X, or on a virtual display:
  xvfb-run -a ./run.sh
EOF
  command -v xvfb-run >/dev/null ||
    echo "xvfb-run is in the package xvfb: bash scripts/deps.sh installs it (or: sudo apt-get install xvfb xauth)." >&2
  exit 1
fi

bash scripts/deps.sh

bin=build/default
log=build/run-build.log
mkdir -p build
echo "Building the client, the test exchange and the demo setup (log: $log) ..."
if ! { cmake --preset default &&
       cmake --build --preset default -j "${JOBS:-$(nproc)}" \
         --target velmora exchange-sim velmora-demo-setup banksafe httpdll; } >"$log" 2>&1; then
  cat "$log" >&2
  echo "The build failed; its output is above and in $log." >&2
  exit 1
fi

sim="$bin/tools/exchange-sim/exchange-sim"
setup="$bin/tools/demo-setup/velmora-demo-setup"
client="$bin/src/app/velmora"
demo=build/demo

rm -rf "$demo"
mkdir -p "$demo"
bash scripts/make-demo-certs.sh "$demo" >/dev/null
# The client loads the bank's two libraries from its program directory.
cp "$bin/src/banksafe/libbanksafe.so" "$bin/src/httpdll/libhttpdll.so" "$demo/"

# Qt wants a private runtime directory; a session without one gets its own.
runtime=""
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  runtime=$(mktemp -d "${TMPDIR:-/tmp}/velmora-runtime-XXXXXX")
  chmod 700 "$runtime"
  export XDG_RUNTIME_DIR="$runtime"
fi

# The demo's own frame key: client.ini gets a fresh one before the exchange
# starts, and the exchange and the client both read it from there.
"$setup" --dir "$demo" --new-frame-key

# The exchange runs in the background for as long as the client does; its
# first lines name its ports. It keeps quoting outside trading hours so the
# demo is alive at any time.
out="$demo/exchange-sim.out"
"$sim" --always-open --settings "$demo/client.ini" --bank-certs "$demo" "$@" >"$out" 2>"$demo/exchange-sim.log" &
sim_pid=$!
cleanup() {
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
  [ -n "$runtime" ] && rm -rf "$runtime"
  return 0
}
trap cleanup EXIT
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

cat <<EOF

Test exchange on 127.0.0.1: quote port $quote, trade port $trade, bank service port $bank
  (its log: $demo/exchange-sim.log)
Demo accounts:
$(sed -n 's/^demo account /  /p' "$out")
Log in with account 10000001 (remembered) and password 888888; 10000002 first shows the user agreement.
The captcha ignores letter case; a click on it draws a new one.
After the login and the bank step the main window opens; close it to end the client.

EOF

# Its standard error is shown and kept, to explain an abort below.
set +e
{ "$client" --program-dir "$demo" 2>&1 1>&3 | tee "$demo/client.err" >&2; } 3>&1
status=${PIPESTATUS[0]}
set -e
case "$status" in
  0) echo "The main window was closed; the client released its connections and ended." ;;
  3) echo "The login was cancelled (status 3)." ;;
  *) echo "The client ended with status $status." ;;
esac
# A display variable that names no reachable display makes Qt abort.
if grep -q 'could not connect to display' "$demo/client.err" 2>/dev/null; then
  echo "The display ${DISPLAY:-$WAYLAND_DISPLAY} cannot be reached; without a desktop, run: xvfb-run -a ./run.sh" >&2
fi
exit "$status"
