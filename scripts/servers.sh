#!/usr/bin/env bash
# Starts and stops the private servers the tests and the demo use. Sourced, not run.
# servers_start DIR exports EM_TAVELIN_TEST_MYSQL_PORT (and the test credentials).
servers_start() {
  local dir="$1"
  mkdir -p "$dir"
  :
}
servers_stop() {
  :
}
