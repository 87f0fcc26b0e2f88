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
  # (a private FTP server on 127.0.0.1 is started here by a later change)
}

servers_stop() {
  if [ -z "$_servers_dir" ]; then return 0; fi
  # ---- FTP server ----
  # (stopped here by a later change)

  # ---- MariaDB ----
  bash "$_servers_root/scripts/mariadb-ctl.sh" stop "$_servers_dir" || true
  _servers_dir=""
}
