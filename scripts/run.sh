#!/usr/bin/env bash
# Installs what is missing, builds, and runs the application's main job.
# Arguments go to the application (for example --once, --home DIR).
#
# Unless the arguments name an access server (--access HOST:PORT), the test
# IM server is started on loopback with its demo organisation and the
# application logs its demo user in; unless they name a portal (--portal
# URL), the test portal server is started on loopback too, and --console
# opens the portal on it; its login answers for the IM's demo user, so
# "demo" with the password "demo" logs in to both. The servers stop with
# the application.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/build.sh" >/dev/null

for arg in "$@"; do
  if [[ $arg == --access ]]; then
    exec "$build/src/app/tormi" "$@"
  fi
done

portal_given=
for arg in "$@"; do
  [[ $arg == --portal ]] && portal_given=1
done

work=$(mktemp -d)
server_pid=
portal_pid=
cleanup() {
  for pid in $server_pid $portal_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# The demo user's password, in a file only we can read.
(umask 077 && printf 'demo' >"$work/password")

# The servers run in sessions of their own: a Ctrl-C in the terminal
# reaches the application alone, whose logout they still answer; they stop
# with the script.
setsid "$build/tools/imserver/imserver" --access-port 0 --im-port 0 --key-file "$work/server.key" --check-passwords --quiet >"$work/server.out" 2>&1 &
server_pid=$!
access_port=
for _ in $(seq 1 100); do
  access_port=$(sed -n 's/^imserver: access port \([0-9]*\), im port [0-9]*$/\1/p' "$work/server.out")
  [[ -n $access_port ]] && break
  if ! kill -0 "$server_pid" 2>/dev/null; then
    cat "$work/server.out" >&2
    echo "run: the test IM server did not start" >&2
    exit 1
  fi
  sleep 0.1
done
if [[ -z $access_port ]]; then
  echo "run: the test IM server did not report its ports" >&2
  exit 1
fi
file_port=$(sed -n 's/^imserver: file port \([0-9]*\)$/\1/p' "$work/server.out")
echo "run: test IM server on 127.0.0.1:$access_port (demo organisation)"

portal_args=()
if [[ -z $portal_given ]]; then
  setsid "$build/tools/portal-server/portal-server" --port 0 --user demo --password-file "$work/password" >"$work/portal.out" 2>&1 &
  portal_pid=$!
  portal_url=
  for _ in $(seq 1 100); do
    portal_url=$(sed -n 's|^portal-server listening on \(http://127\.0\.0\.1:[0-9]*\)$|\1|p' "$work/portal.out")
    [[ -n $portal_url ]] && break
    if ! kill -0 "$portal_pid" 2>/dev/null; then
      cat "$work/portal.out" >&2
      echo "run: the test portal server did not start" >&2
      exit 1
    fi
    sleep 0.1
  done
  if [[ -z $portal_url ]]; then
    echo "run: the test portal server did not report its address" >&2
    exit 1
  fi
  echo "run: test portal server on $portal_url (user demo, password demo)"
  portal_args=(--portal "$portal_url")
  devices_url=$(sed -n 's|^device networks listening on \(http://127\.0\.0\.1:[0-9]*\)$|\1|p' "$work/portal.out")
  if [[ -n $devices_url ]]; then
    echo "run: captive Wi-Fi portal and indoor position server on $devices_url"
    portal_args+=(--device-networks "$devices_url")
  fi
fi

status=0
"$build/src/app/tormi" --access "127.0.0.1:$access_port" --account demo \
  --password-file "$work/password" --server-key "$work/server.key" ${file_port:+--file-port "$file_port"} \
  "${portal_args[@]}" "$@" || status=$?
exit $status
