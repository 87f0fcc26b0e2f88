#!/usr/bin/env bash
# Starts, stops and reports a private MariaDB server kept in DIR/mariadb (data, socket, pid, log).
# It listens on 127.0.0.1 only, on a free port chosen at the first start and kept in DIR/mariadb/port,
# so a restart comes back on the same port (tests that stop and start the server rely on it).
# Admin access: the OS user through the socket (unix_socket authentication), no password over TCP.
#   mariadb-ctl.sh start DIR | stop DIR | status DIR | client DIR [mariadb args...]
set -euo pipefail

cmd="${1:-}"
dir="${2:-}"
if [ -z "$cmd" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|stop|status|client DIR" >&2
  exit 2
fi
mkdir -p "$dir"
base="$(cd "$dir" && pwd)/mariadb"
data="$base/data"
sock="$base/mariadb.sock"
pidf="$base/mariadb.pid"
portf="$base/port"
log="$base/error.log"

running() { [ -f "$pidf" ] && kill -0 "$(cat "$pidf")" 2>/dev/null; }

port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

pick_port() {
  local p tries=0
  while [ $tries -lt 200 ]; do
    p=$(( 20000 + RANDOM % 30000 ))
    if port_free "$p"; then echo "$p"; return 0; fi
    tries=$((tries + 1))
  done
  echo "mariadb-ctl: no free port found" >&2
  return 1
}

client() { mariadb --no-defaults --socket="$sock" -u"$(id -un)" "$@"; }

case "$cmd" in
  start)
    if running; then exit 0; fi
    mkdir -p "$base"
    if [ ! -d "$data/mysql" ]; then
      rm -rf "$data"
      user_opt=()
      if [ "$(id -u)" -eq 0 ]; then user_opt=(--user=root); fi
      mariadb-install-db --no-defaults --datadir="$data" "${user_opt[@]}" --skip-test-db \
        --auth-root-authentication-method=socket >"$base/install.log" 2>&1 || {
        echo "mariadb-ctl: mariadb-install-db failed, see $base/install.log" >&2
        exit 1
      }
    fi
    [ -s "$portf" ] || pick_port >"$portf"
    # A folder of its own for temporary tables: a restart from a test must not inherit the test's TMPDIR,
    # which is gone once the test ends.
    mkdir -p "$base/tmp"
    port=$(cat "$portf")
    user_opt=()
    if [ "$(id -u)" -eq 0 ]; then user_opt=(--user=root); fi
    setsid mariadbd --no-defaults --datadir="$data" --socket="$sock" --pid-file="$pidf" --port="$port" \
      --bind-address=127.0.0.1 --skip-name-resolve --log-error="$log" --tmpdir="$base/tmp" "${user_opt[@]}" \
      --innodb-buffer-pool-size=128M --innodb-use-native-aio=0 --skip-log-bin \
      --max-connections=300 --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
      </dev/null >/dev/null 2>&1 &
    for _ in $(seq 1 600); do
      if mariadb-admin --no-defaults --socket="$sock" -u"$(id -un)" ping >/dev/null 2>&1; then
        exit 0
      fi
      sleep 0.1
    done
    echo "mariadb-ctl: the server did not answer within 60 s, see $log" >&2
    tail -n 20 "$log" >&2 || true
    exit 1
    ;;
  stop)
    if ! running; then exit 0; fi
    pid=$(cat "$pidf")
    mariadb-admin --no-defaults --socket="$sock" -u"$(id -un)" shutdown >/dev/null 2>&1 || kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 300); do
      kill -0 "$pid" 2>/dev/null || exit 0
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
    ;;
  status)
    if running; then echo "running on 127.0.0.1:$(cat "$portf") socket $sock"; else echo "stopped"; exit 1; fi
    ;;
  client)
    shift 2
    client "$@"
    ;;
  *)
    echo "usage: $0 start|stop|status|client DIR" >&2
    exit 2
    ;;
esac
