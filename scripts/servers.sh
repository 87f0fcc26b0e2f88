#!/usr/bin/env bash
# Starts and stops the private servers the tests and the demo use. Sourced, not run.
#
# servers_start DIR starts a private MariaDB on 127.0.0.1 (data, socket and log under DIR/mariadb; see
# scripts/mariadb-ctl.sh), creates the test database and a test user with a password, and exports:
#   EM_TAVELIN_TEST_MYSQL_HOST      127.0.0.1
#   EM_TAVELIN_TEST_MYSQL_PORT      the server's port
#   EM_TAVELIN_TEST_MYSQL_USER      test login (all rights on the test database and on em_tavelin_* ones)
#   EM_TAVELIN_TEST_MYSQL_PASSWORD  its password (random, kept in DIR/mariadb/test-password, mode 0600)
#   EM_TAVELIN_TEST_MYSQL_DB        the test database
#   EM_TAVELIN_TEST_MYSQL_ADMIN_SOCKET  socket for admin work as the OS user (no password)
#   EM_TAVELIN_TEST_MYSQL_ADMIN_USER    that admin login (the OS user name)
#   EM_TAVELIN_TEST_MYSQL_CTL       the control script; stop and start the server with
#                                   bash "$EM_TAVELIN_TEST_MYSQL_CTL" stop|start "$EM_TAVELIN_TEST_SERVERS_DIR"
#                                   (it comes back on the same port)
#   EM_TAVELIN_TEST_SERVERS_DIR     DIR
# and a private FTP server (scripts/ftp-server.py, Debian's pyftpdlib) on 127.0.0.1 (files under DIR/ftp):
#   EM_TAVELIN_TEST_FTP_HOST        127.0.0.1
#   EM_TAVELIN_TEST_FTP_PORT        its port
#   EM_TAVELIN_TEST_FTP_USER        its one user (every right inside the root)
#   EM_TAVELIN_TEST_FTP_PASSWORD    its password (random, kept in DIR/ftp/password, mode 0600)
#   EM_TAVELIN_TEST_FTP_ROOT        the folder the server shows as "/"
# servers_stop stops everything servers_start started; safe to call twice or when nothing started.

_servers_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
_servers_dir=""

servers_start() {
  local dir="$1"
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  _servers_dir="$dir"

  # ---- MariaDB ----
  local ctl="$_servers_root/scripts/mariadb-ctl.sh"
  bash "$ctl" start "$dir"
  local pwfile="$dir/mariadb/test-password"
  if [ ! -s "$pwfile" ]; then
    (umask 077; head -c 18 /dev/urandom | base64 | tr -d '/+=' >"$pwfile")
  fi
  local pw db user
  pw=$(cat "$pwfile")
  db="em_tavelin_test"
  user="tavelin_test"
  bash "$ctl" client "$dir" <<SQL
CREATE DATABASE IF NOT EXISTS \`$db\` CHARACTER SET utf8mb4;
CREATE USER IF NOT EXISTS '$user'@'127.0.0.1' IDENTIFIED BY '$pw';
CREATE USER IF NOT EXISTS '$user'@'localhost' IDENTIFIED BY '$pw';
ALTER USER '$user'@'127.0.0.1' IDENTIFIED BY '$pw';
ALTER USER '$user'@'localhost' IDENTIFIED BY '$pw';
GRANT ALL PRIVILEGES ON \`em\\_tavelin\\_%\`.* TO '$user'@'127.0.0.1';
GRANT ALL PRIVILEGES ON \`em\\_tavelin\\_%\`.* TO '$user'@'localhost';
FLUSH PRIVILEGES;
SQL
  export EM_TAVELIN_TEST_MYSQL_HOST=127.0.0.1
  EM_TAVELIN_TEST_MYSQL_PORT=$(cat "$dir/mariadb/port")
  export EM_TAVELIN_TEST_MYSQL_PORT
  export EM_TAVELIN_TEST_MYSQL_USER="$user"
  export EM_TAVELIN_TEST_MYSQL_PASSWORD="$pw"
  export EM_TAVELIN_TEST_MYSQL_DB="$db"
  export EM_TAVELIN_TEST_MYSQL_ADMIN_SOCKET="$dir/mariadb/mariadb.sock"
  EM_TAVELIN_TEST_MYSQL_ADMIN_USER=$(id -un)
  export EM_TAVELIN_TEST_MYSQL_ADMIN_USER
  export EM_TAVELIN_TEST_MYSQL_CTL="$ctl"
  export EM_TAVELIN_TEST_SERVERS_DIR="$dir"
  echo "servers: MariaDB on 127.0.0.1:$EM_TAVELIN_TEST_MYSQL_PORT"

  # ---- FTP server ----
  _servers_ftp_start "$dir" || return 1
}

_servers_ftp_start() {
  local ftp="$1/ftp"
  mkdir -p "$ftp/root"
  _servers_ftp_stop "$1"
  local pwfile="$ftp/password"
  if [ ! -s "$pwfile" ]; then
    (umask 077; head -c 18 /dev/urandom | base64 | tr -d '/+=' >"$pwfile")
  fi
  chmod 600 "$pwfile"
  rm -f "$ftp/port"
  # The password goes by its file, never on the command line.
  /usr/bin/python3 "$_servers_root/scripts/ftp-server.py" --root "$ftp/root" --user tavelin_ftp \
    --password-file "$pwfile" --port-file "$ftp/port" --log "$ftp/server.log" >"$ftp/output" 2>&1 </dev/null &
  echo $! >"$ftp/pid"
  local waited=0
  while [ ! -s "$ftp/port" ]; do
    if ! kill -0 "$(cat "$ftp/pid")" 2>/dev/null || [ "$waited" -ge 200 ]; then
      echo "servers: the FTP server did not start:" >&2
      cat "$ftp/output" >&2
      return 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  export EM_TAVELIN_TEST_FTP_HOST=127.0.0.1
  EM_TAVELIN_TEST_FTP_PORT=$(cat "$ftp/port")
  export EM_TAVELIN_TEST_FTP_PORT
  export EM_TAVELIN_TEST_FTP_USER=tavelin_ftp
  EM_TAVELIN_TEST_FTP_PASSWORD=$(cat "$pwfile")
  export EM_TAVELIN_TEST_FTP_PASSWORD
  export EM_TAVELIN_TEST_FTP_ROOT="$ftp/root"
  echo "servers: FTP on 127.0.0.1:$EM_TAVELIN_TEST_FTP_PORT"
}

_servers_ftp_stop() {
  local pidfile="$1/ftp/pid"
  if [ -s "$pidfile" ]; then
    local pid
    pid=$(cat "$pidfile")
    if kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      local waited=0
      while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt 50 ]; do
        sleep 0.1
        waited=$((waited + 1))
      done
      kill -9 "$pid" 2>/dev/null || true
    fi
    rm -f "$pidfile"
  fi
}

servers_stop() {
  if [ -z "$_servers_dir" ]; then return 0; fi
  # ---- FTP server ----
  _servers_ftp_stop "$_servers_dir"

  # ---- MariaDB ----
  bash "$_servers_root/scripts/mariadb-ctl.sh" stop "$_servers_dir" || true
  _servers_dir=""
}
