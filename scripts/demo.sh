#!/usr/bin/env bash
# Builds the program and runs one whole publication, unattended, against the bundled sample ERP and local
# servers: a private MariaDB as the web shop's database, a private FTP server as the web shop's image
# server, and tests/support/http_fake.py standing in for the maker's link service (OrvoCore), over https
# with a certificate of a CA made for the demo (the program sends the service's key over https only). Prints
# the public link, the web tables' row counts and the uploaded images' folder, then stops the servers.
#
#   bash scripts/demo.sh           publish, print, stop the servers
#   bash scripts/demo.sh --keep    publish, print, and leave the servers running so the program can be
#                                  opened with its window on the same sample (it prints the command)
#   bash scripts/demo.sh --stop    stop the servers a --keep left running
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="${BUILD_DIR:-$root/build}"
work="$build/demo"
keep=0
case "${1:-}" in
  --keep) keep=1 ;;
  --stop)
    # shellcheck source=servers.sh
    source "$root/scripts/servers.sh"
    if [ -s "$work/fake-pid" ]; then kill "$(cat "$work/fake-pid")" 2>/dev/null || true; rm -f "$work/fake-pid"; fi
    _servers_dir="$work/servers"
    servers_stop
    echo "demo: servers stopped"
    exit 0 ;;
  "") ;;
  *) echo "usage: bash scripts/demo.sh [--keep | --stop]" >&2; exit 2 ;;
esac

bash "$root/scripts/install.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target EM_Tavelin sample_erp

if [ -s "$work/fake-pid" ]; then bash "$root/scripts/demo.sh" --stop >/dev/null; fi
rm -rf "$work"
mkdir -p "$work/erp"
fake_pid=""
# shellcheck source=servers.sh
source "$root/scripts/servers.sh"
cleanup() {
  if [ -n "$fake_pid" ]; then kill "$fake_pid" 2>/dev/null || true; rm -f "$work/fake-pid"; fi
  servers_stop
}
trap cleanup EXIT
servers_start "$work/servers"

# The sample ERP; the program folder is its own, so the settings find its images.
export EM_TAVELIN_HOME="$work/erp"
BUILD_DIR="$build" bash "$root/scripts/sample-erp.sh" "$work/erp/ERP.sqlite" "${DEMO_ARTICLES:-300}"

# The web shop's database, loaded with its tables.
web_db=em_tavelin_demo
bash "$EM_TAVELIN_TEST_MYSQL_CTL" client "$EM_TAVELIN_TEST_SERVERS_DIR" <<SQL
DROP DATABASE IF EXISTS \`$web_db\`;
CREATE DATABASE \`$web_db\` CHARACTER SET utf8mb4;
SQL
bash "$EM_TAVELIN_TEST_MYSQL_CTL" client "$EM_TAVELIN_TEST_SERVERS_DIR" "$web_db" <"$root/scripts/web-schema.sql"

# The stand-in for the maker's link service: it answers every catalogue link request with a link, over
# https with a certificate of the demo's own CA, which the program is told to trust (OrvoCoreCaFile).
python3 "$root/tests/support/http_fake.py" --make-certs "$work/certs"
python3 - "$work/fake-script.json" <<'PY'
import json, sys
json.dump([{"method": "GET", "path_prefix": "/api/public-links/catalogo/",
            "headers": {"Content-Type": "application/json"},
            "body": json.dumps({"ok": True, "url": "http://127.0.0.1/c/demo-catalogo-1"})}],
          open(sys.argv[1], "w"))
PY
python3 "$root/tests/support/http_fake.py" --script "$work/fake-script.json" --log "$work/fake-requests.jsonl" \
  --cert "$work/certs/server.pem" --key "$work/certs/server.key" \
  --port-file "$work/fake-port" >"$work/fake-output" 2>&1 &
fake_pid=$!
echo "$fake_pid" >"$work/fake-pid"
for _ in $(seq 100); do [ -s "$work/fake-port" ] && break; sleep 0.1; done
fake_port=$(cat "$work/fake-port")

# Point the sample at the local servers: the web shop's row, the FTP settings, the web catalogue.
python3 - "$work/erp/ERP.sqlite" "$web_db" "$fake_port" <<'PY'
import os, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
# The ERP's text columns compare as SQL Server's default does: letter case and trailing blanks ignored.
def ci(a, b):
    a, b = a.rstrip(" ").lower(), b.rstrip(" ").lower()
    return (a > b) - (a < b)
db.create_collation("SQLSERVER_CI", ci)
e = os.environ
db.execute("UPDATE V_TA_TPV SET Server = ?, Dbname = ?, Usuario = ?, Password = ? WHERE LTRIM(Puerto) = '3306'",
           ("127.0.0.1", sys.argv[2], e["EM_TAVELIN_TEST_MYSQL_USER"], e["EM_TAVELIN_TEST_MYSQL_PASSWORD"]))
settings = {"SHOPCART_SERVER": "127.0.0.1", "SHOPCART_USER": e["EM_TAVELIN_TEST_FTP_USER"],
            "SHOPCART_PASS": e["EM_TAVELIN_TEST_FTP_PASSWORD"], "CATALOGOS-ConfigurarWeb": "SI",
            "CATALOGOS-RutaWeb": "https://127.0.0.1:%s/tienda/demo/45/" % sys.argv[3]}
for key, value in settings.items():
    db.execute("DELETE FROM TA_CONFIGURACION WHERE CLAVE = ?", (key,))
    db.execute("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', ?, ?)", (key, value))
db.commit()
PY
printf 'OrvoCorePublicHost="catalogos.example"\nOrvoCoreCaFile="%s"\n' "$work/certs/ca.pem" >>"$work/erp/EM_Tavelin.conf"

echo "demo: publishing catalogue 1 of the sample ERP, unattended"
set +e
env -u DISPLAY -u WAYLAND_DISPLAY EM_TAVELIN_MYSQL_PORT="$EM_TAVELIN_TEST_MYSQL_PORT" \
  EM_TAVELIN_FTP_PORT="$EM_TAVELIN_TEST_FTP_PORT" \
  "$build/src/app/EM_Tavelin" "@server=sqlite:$work/erp; @dbname=ERP; @usuario=ERP; @Password=ERP;" \
  "@ParametroAdicional=1|AUTOMATICO; orvo@" >"$work/link.txt"
status=$?
set -e
echo "demo: EM_Tavelin ended with status $status"
echo "demo: public link: $(cat "$work/link.txt")"
echo "demo: web shop tables (rows):"
for t in cuentas catalogos articulos rubros vendedores clientes precios; do
  n=$(bash "$EM_TAVELIN_TEST_MYSQL_CTL" client "$EM_TAVELIN_TEST_SERVERS_DIR" "$web_db" -N -e "SELECT COUNT(*) FROM $t")
  printf '  %-11s %s\n' "$t" "$n"
done
echo "demo: images uploaded under $EM_TAVELIN_TEST_FTP_ROOT:"
(cd "$EM_TAVELIN_TEST_FTP_ROOT" && find . -type f | sort | sed 's/^/  /' | head -40)
if [ "$keep" -eq 1 ]; then
  trap - EXIT
  cat <<TXT
demo: the servers keep running. To open the program with its window on the same sample:
  EM_TAVELIN_HOME="$work/erp" EM_TAVELIN_MYSQL_PORT=$EM_TAVELIN_TEST_MYSQL_PORT EM_TAVELIN_FTP_PORT=$EM_TAVELIN_TEST_FTP_PORT \\
    "$build/src/app/EM_Tavelin" "@server=sqlite:$work/erp; @dbname=ERP; @usuario=SUPERVISOR; @Password=Llave-Maestra-7; @ParametroAdicional=1; orvo@"
demo: stop them with: bash scripts/demo.sh --stop
TXT
fi
exit "$status"
