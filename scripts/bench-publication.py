#!/usr/bin/env python3
"""The whole unattended publication, timed as users run it: scripts/bench.sh publication [--runs N] [SIZES...]

For each size (articles of the sample ERP; 2,000, 20,000 and 100,000 unless told) it makes the sample
ERP once, then runs the built EM_Tavelin N times (3 unless told), unattended and without a display,
against the private MariaDB and FTP server (scripts/servers.sh, started by bench.sh) and
tests/support/http_fake.py as the link service over https. Every run starts from a fresh copy of the
sample's folder, an empty web database and an empty FTP root, so each does the same work.

The run's phases come from its own trace (EM_TAVELIN_TRACE, docs/settings.md); the whole run's wall
time is measured here, from just before the start to the process's end, and its peak resident size
from the kernel's account of the ended process (wait4).

Beside the run, on the same servers and the same rows:
  - the mariadb client loading the web rows the run wrote (mariadb-dump of them: multi-row INSERTs in
    one transaction per table) into the emptied tables;
  - the same rows as one autocommit INSERT per row, through the client;
  - curl sending the files the run uploaded, in one invocation (one connection).
Each is timed as many times as the run; ratios take the best times (other work on the machine only adds
time), the tables show every run. Last, bench_publication, the same
publication driven from the libraries, gives the second table.

Needs the EM_TAVELIN_TEST_* variables of scripts/servers.sh.
"""

import argparse
import json
import os
import shutil
import sqlite3
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WEB_DB = "em_tavelin_bench_program"
COPY_DB = "em_tavelin_bench_program_copy"
WEB_TABLES = ["cuentas", "catalogos", "rubros", "vendedores", "clientes", "articulos", "precios"]

# The table's rows: a label and how the time is taken from a run's trace ("span" a step's begin to its
# end; "between" the begin of one step to the end of another). "launch" and "exit" are this script's.
PHASES = [
    ("whole run (wall)", ("between", "launch", "exit")),
    ("start-up and login", ("between", "launch", "begin publication")),
    ("row build (V_MV_INSERT)", ("span", "row build")),
    ("web connect (paso 1)", ("span", "web connect")),
    ("web rows (paso 2)", ("span", "web rows")),
    ("  cuentas (and logo upload)", ("span", "web cuentas")),
    ("  catalogos delete", ("span", "web catalogos delete")),
    ("  catalogos lines", ("span", "web catalogos lines")),
    ("  commit", ("span", "web commit")),
    ("batch finished (FINALIZADO)", ("span", "batch finished")),
    ("image list (paso 3 to paso 4)", ("between", "begin image list", "end category list")),
    ("  article images (paso 3)", ("span", "image list")),
    ("  categories (paso 4)", ("span", "category list")),
    ("thumbnails (check and FTP)", ("span", "thumbnails")),
    ("  FTP upload", ("span", "thumbnail upload")),
    ("category images (FTP)", ("span", "category images")),
    ("link", ("span", "link")),
    ("end (window closed, exit)", ("between", "end publication", "exit")),
]


def fail(message):
    print("bench publication: " + message, file=sys.stderr)
    sys.exit(1)


def env(name):
    value = os.environ.get(name)
    if not value:
        fail(name + " is not set: run scripts/bench.sh publication")
    return value


class Servers:
    def __init__(self):
        self.host = os.environ.get("EM_TAVELIN_TEST_MYSQL_HOST", "127.0.0.1")
        self.port = env("EM_TAVELIN_TEST_MYSQL_PORT")
        self.user = env("EM_TAVELIN_TEST_MYSQL_USER")
        self.password = env("EM_TAVELIN_TEST_MYSQL_PASSWORD")
        self.ftp_host = os.environ.get("EM_TAVELIN_TEST_FTP_HOST", "127.0.0.1")
        self.ftp_port = env("EM_TAVELIN_TEST_FTP_PORT")
        self.ftp_user = env("EM_TAVELIN_TEST_FTP_USER")
        self.ftp_password = env("EM_TAVELIN_TEST_FTP_PASSWORD")
        self.ftp_root = env("EM_TAVELIN_TEST_FTP_ROOT")

    def client(self, program, args, stdin=None, stdout=None):
        """Runs the mariadb client or mariadb-dump over TCP as the test user (the password in the
        environment, not on the command line); returns its wall time."""
        e = dict(os.environ, MYSQL_PWD=self.password)
        cmd = [program, "--no-defaults", "-h", self.host, "-P", self.port, "-u", self.user] + args
        start = time.monotonic()
        p = subprocess.run(cmd, stdin=stdin, stdout=stdout or subprocess.DEVNULL, stderr=subprocess.PIPE, env=e)
        took = time.monotonic() - start
        if p.returncode != 0:
            fail("%s failed: %s" % (program, p.stderr.decode(errors="replace").strip()))
        return took

    def sql(self, text, database=None):
        args = ["-N", "-B", "-e", text] + ([database] if database else [])
        e = dict(os.environ, MYSQL_PWD=self.password)
        p = subprocess.run(["mariadb", "--no-defaults", "-h", self.host, "-P", self.port, "-u", self.user] + args,
                           capture_output=True, env=e)
        if p.returncode != 0:
            fail("mariadb failed: %s" % p.stderr.decode(errors="replace").strip())
        return p.stdout.decode()

    def fresh_database(self, name):
        self.sql("DROP DATABASE IF EXISTS `%s`; CREATE DATABASE `%s` CHARACTER SET utf8mb4" % (name, name))
        with open(os.path.join(ROOT, "scripts", "web-schema.sql"), "rb") as schema:
            self.client("mariadb", [name], stdin=schema)

    def row_counts(self, name):
        counts = {}
        for t in WEB_TABLES:
            counts[t] = int(self.sql("SELECT COUNT(*) FROM `%s`" % t, name).strip())
        return counts


def empty_folder(folder):
    for entry in os.listdir(folder):
        path = os.path.join(folder, entry)
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path)
        else:
            os.remove(path)


def make_sample(build, folder, articles, web_db, fake_port, certs, servers):
    """The sample ERP of that size in folder, pointed at the private servers as the demo does."""
    if os.path.exists(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)
    e = dict(os.environ, EM_TAVELIN_HOME=folder)
    start = time.monotonic()
    subprocess.run([os.path.join(build, "tools", "sample-erp", "sample_erp"), os.path.join(folder, "ERP.sqlite"),
                    str(articles)], env=e, check=True, stdout=subprocess.DEVNULL)
    made = time.monotonic() - start
    db = sqlite3.connect(os.path.join(folder, "ERP.sqlite"))

    # The ERP's text columns compare as SQL Server's default does: letter case and trailing blanks ignored.
    def ci(a, b):
        a, b = a.rstrip(" ").lower(), b.rstrip(" ").lower()
        return (a > b) - (a < b)

    db.create_collation("SQLSERVER_CI", ci)
    db.execute("UPDATE V_TA_TPV SET Server = ?, Dbname = ?, Usuario = ?, Password = ? WHERE LTRIM(Puerto) = '3306'",
               ("127.0.0.1", web_db, servers.user, servers.password))
    settings = {"SHOPCART_SERVER": "127.0.0.1", "SHOPCART_USER": servers.ftp_user,
                "SHOPCART_PASS": servers.ftp_password, "CATALOGOS-ConfigurarWeb": "SI",
                "CATALOGOS-RutaWeb": "https://127.0.0.1:%s/tienda/bench/45/" % fake_port}
    for key, value in settings.items():
        db.execute("DELETE FROM TA_CONFIGURACION WHERE CLAVE = ?", (key,))
        db.execute("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', ?, ?)", (key, value))
    db.commit()
    db.close()
    with open(os.path.join(folder, "EM_Tavelin.conf"), "a") as conf:
        conf.write('OrvoCorePublicHost="catalogos.example"\nOrvoCoreCaFile="%s"\n' % os.path.join(certs, "ca.pem"))
    return made


def read_trace(path):
    """The trace's events: name -> (monotonic seconds, peak RSS in KiB at that moment); a repeated begin
    keeps its first time, a repeated end its last."""
    events = {}
    if not os.path.exists(path):
        return events
    with open(path) as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) != 4:
                continue
            event = parts[3]
            if event.startswith("begin ") and event in events:
                continue
            events[event] = (float(parts[0]), int(parts[2]))
    return events


def phase_times(events):
    """Seconds by phase label, and the peak RSS (KiB) the process had reached when each phase ended."""
    times, rss = {}, {}
    for label, how in PHASES:
        if how[0] == "span":
            a, b = "begin " + how[1], "end " + how[1]
        else:
            a, b = how[1], how[2]
        if a in events and b in events:
            times[label] = events[b][0] - events[a][0]
            if events[b][1]:
                rss[label] = events[b][1]
    return times, rss


def run_program(build, sample, work, servers, run):
    """One unattended publication from a fresh copy of the sample; returns (phase times, peak RSS by phase,
    peak RSS KiB, link)."""
    folder = os.path.join(work, "run")
    if os.path.exists(folder):
        shutil.rmtree(folder)
    shutil.copytree(sample, folder, symlinks=True)
    tmp = os.path.join(work, "tmp-%d" % run)
    if os.path.exists(tmp):
        shutil.rmtree(tmp)
    os.makedirs(tmp, mode=0o700)
    servers.fresh_database(WEB_DB)
    empty_folder(servers.ftp_root)
    trace = os.path.join(work, "trace-%d.tsv" % run)
    if os.path.exists(trace):
        os.remove(trace)
    e = dict(os.environ, EM_TAVELIN_HOME=folder, TMPDIR=tmp, EM_TAVELIN_TRACE=trace,
             EM_TAVELIN_MYSQL_PORT=servers.port, EM_TAVELIN_FTP_PORT=servers.ftp_port)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        e.pop(name, None)
    cmd = [os.path.join(build, "src", "app", "EM_Tavelin"),
           "@server=sqlite:%s; @dbname=ERP; @usuario=ERP; @Password=ERP;" % folder,
           "@ParametroAdicional=1|AUTOMATICO; orvo@"]
    with open(os.path.join(work, "link-%d.txt" % run), "wb") as out, \
            open(os.path.join(work, "stderr-%d.txt" % run), "wb") as err:
        launch = time.monotonic()
        p = subprocess.Popen(cmd, env=e, stdout=out, stderr=err, stdin=subprocess.DEVNULL)
        _, status, usage = os.wait4(p.pid, 0)
        ended = time.monotonic()
        p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        log = os.path.join(tmp, "KXERR.LOG")
        detail = open(log, errors="replace").read()[-3000:] if os.path.exists(log) else ""
        fail("EM_Tavelin ended with status %d (run %d; %s):\n%s%s" % (
            p.returncode, run, os.path.join(work, "stderr-%d.txt" % run),
            open(os.path.join(work, "stderr-%d.txt" % run), errors="replace").read()[-2000:], detail))
    events = read_trace(trace)
    if "begin publication" not in events:
        fail("the run wrote no trace to %s: is the program built with it?" % trace)
    events["launch"] = (launch, 0)
    events["exit"] = (ended, usage.ru_maxrss)
    link = open(os.path.join(work, "link-%d.txt" % run)).read().strip()
    times, rss = phase_times(events)
    return times, rss, usage.ru_maxrss, link


def uploaded_files(root):
    files = []
    for folder, _, names in os.walk(root):
        for name in names:
            files.append(os.path.relpath(os.path.join(folder, name), root))
    return sorted(files)


def time_curl(servers, work, files, round_):
    """curl sends the files (copies of what the run uploaded) to a folder tree of their own, in one
    invocation over one connection; returns its wall time."""
    source = os.path.join(work, "curl-files")
    if os.path.exists(source):
        shutil.rmtree(source)
    for rel in files:
        os.makedirs(os.path.dirname(os.path.join(source, rel)), exist_ok=True)
        shutil.copy(os.path.join(servers.ftp_root, rel), os.path.join(source, rel))
    netrc = os.path.join(work, "netrc")
    fd = os.open(netrc, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(fd, "w") as f:
        f.write("machine %s login %s password %s\n" % (servers.ftp_host, servers.ftp_user, servers.ftp_password))
    config = os.path.join(work, "curl.conf")
    remote = "curl-%d" % round_
    with open(config, "w") as f:
        for rel in files:
            path = "/".join(part for part in [remote] + os.path.dirname(rel).split("/") if part)
            url = "ftp://%s:%s/%s/" % (servers.ftp_host, servers.ftp_port, path)
            f.write('upload-file = "%s"\nurl = "%s"\n' % (os.path.join(source, rel), url))
    start = time.monotonic()
    p = subprocess.run(["curl", "-sS", "--netrc-file", netrc, "--ftp-create-dirs", "-K", config],
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    took = time.monotonic() - start
    if p.returncode != 0:
        fail("curl failed: " + p.stderr.decode(errors="replace").strip())
    for rel in files:
        if not os.path.exists(os.path.join(servers.ftp_root, remote, rel)):
            fail("curl did not send " + rel)
    shutil.rmtree(os.path.join(servers.ftp_root, remote))
    return took


def time_clients(servers, work, runs):
    """The web rows the last run wrote, loaded by the mariadb client (multi-row INSERTs, one transaction
    per table) and as one autocommit INSERT per row; returns (rows, client times, autocommit times)."""
    counts = servers.row_counts(WEB_DB)
    tables = [t for t in WEB_TABLES if counts[t] > 0]
    common = ["--no-create-info", "--skip-add-locks", "--skip-disable-keys", "--skip-comments", "--skip-tz-utc",
              "--skip-dump-date", WEB_DB] + tables
    multi = os.path.join(work, "rows.sql")
    single = os.path.join(work, "rows-single.sql")
    with open(multi, "wb") as out:
        servers.client("mariadb-dump", ["--no-autocommit"] + common, stdout=out)
    with open(single, "wb") as out:
        servers.client("mariadb-dump", ["--skip-extended-insert"] + common, stdout=out)
    servers.fresh_database(COPY_DB)
    truncate = "; ".join("TRUNCATE TABLE `%s`" % t for t in tables)
    client, autocommit = [], []
    for _ in range(runs):
        servers.sql(truncate, COPY_DB)
        with open(multi, "rb") as f:
            client.append(servers.client("mariadb", [COPY_DB], stdin=f))
    loaded = servers.row_counts(COPY_DB)
    if loaded != counts:
        fail("the client loaded other rows than the run wrote: %s against %s" % (loaded, counts))
    for _ in range(runs):
        servers.sql(truncate, COPY_DB)
        with open(single, "rb") as f:
            autocommit.append(servers.client("mariadb", [COPY_DB], stdin=f))
    if servers.row_counts(COPY_DB) != counts:
        fail("the one-INSERT-per-row load gave other rows than the run wrote")
    servers.sql("DROP DATABASE `%s`" % COPY_DB)
    return sum(counts.values()), counts, client, autocommit


def fmt(values, form="%.2f"):
    """min-max of the values (one value alone)."""
    if not values:
        return "-"
    low, high = form % min(values), form % max(values)
    return low if low == high else low + "-" + high


def best(s, label):
    return min(t[label] for t in s["runs"] if label in t)


def start_fake(work):
    certs = os.path.join(work, "certs")
    fake = os.path.join(ROOT, "tests", "support", "http_fake.py")
    subprocess.run([sys.executable, fake, "--make-certs", certs], check=True, stdout=subprocess.DEVNULL)
    script = os.path.join(work, "fake-script.json")
    with open(script, "w") as f:
        json.dump([{"method": "GET", "path_prefix": "/api/public-links/catalogo/",
                    "headers": {"Content-Type": "application/json"},
                    "body": json.dumps({"ok": True, "url": "http://127.0.0.1/c/bench-catalogo-1"})}], f)
    port_file = os.path.join(work, "fake-port")
    if os.path.exists(port_file):
        os.remove(port_file)
    proc = subprocess.Popen([sys.executable, fake, "--script", script, "--log", os.path.join(work, "fake-log.jsonl"),
                             "--cert", os.path.join(certs, "server.pem"), "--key", os.path.join(certs, "server.key"),
                             "--port-file", port_file], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(200):
        if os.path.exists(port_file) and open(port_file).read().strip():
            break
        time.sleep(0.05)
    else:
        proc.terminate()
        fail("the link service did not start")
    return proc, open(port_file).read().strip(), certs


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--no-library", action="store_true", help="leave out the library-level table")
    parser.add_argument("sizes", nargs="*", type=int)
    a = parser.parse_args()
    sizes = a.sizes or [2000, 20000, 100000]
    if a.runs < 1 or any(n < 1 for n in sizes):
        fail("runs and sizes must be whole numbers above 0")
    servers = Servers()
    os.makedirs(a.work, exist_ok=True)
    fake, fake_port, certs = start_fake(a.work)
    summary = []
    try:
        for n in sizes:
            work = os.path.join(a.work, str(n))
            os.makedirs(work, exist_ok=True)
            sample = os.path.join(work, "sample")
            made = make_sample(a.build, sample, n, WEB_DB, fake_port, certs, servers)
            runs, rss, phase_rss = [], [], {}
            files = []
            for r in range(1, a.runs + 1):
                times, phase_rss, peak, link = run_program(a.build, sample, work, servers, r)
                if not link:
                    fail("run %d printed no link" % r)
                runs.append(times)
                rss.append(peak)
                files = uploaded_files(servers.ftp_root)
                print("  %d articles, run %d: %.2f s, peak RSS %.0f MB" % (n, r, times["whole run (wall)"],
                                                                          peak / 1024), flush=True)
            rows, counts, client, autocommit = time_clients(servers, work, a.runs)
            curl = [time_curl(servers, work, files, i) for i in range(a.runs)]
            size = sum(os.path.getsize(os.path.join(servers.ftp_root, f)) for f in files)
            ftp = [t.get("  FTP upload", 0) + t.get("category images (FTP)", 0) for t in runs]
            s = {"n": n, "runs": runs, "rss": rss, "client": client, "autocommit": autocommit, "curl": curl,
                 "ftp": ftp}
            summary.append(s)

            print()
            print("EM_Tavelin, unattended publication of catalogue 1: sample ERP of %d articles (made in %.1f s)"
                  % (n, made))
            print("web rows: %d (%s); files uploaded: %d (%.0f KB)" % (
                rows, ", ".join("%s %d" % (t, c) for t, c in counts.items() if c), len(files), size / 1024))
            print("%-32s" % "seconds" + "".join("%9s" % ("run %d" % (i + 1)) for i in range(a.runs)) +
                  "%9s%9s" % ("median", "RSS MB"))
            for label, _ in PHASES:
                values = [t[label] for t in runs if label in t]
                if values:
                    at = phase_rss.get(label)
                    print("%-32s" % label + "".join("%9.2f" % v for v in values) +
                          "%9.2f" % statistics.median(values) + ("%9.0f" % (at / 1024) if at else ""))
            print("%-32s" % "peak RSS (MB)" + "".join("%9.0f" % (v / 1024) for v in rss) +
                  "%9.0f" % (statistics.median(rss) / 1024))
            print("(RSS MB: the peak resident size reached by the end of the step, last run)")
            web, whole = best(s, "web rows (paso 2)"), best(s, "whole run (wall)")
            print("peers, same rows and files (best of %d; other work on the machine only adds time):" % a.runs)
            print("  mariadb client, dump of the web rows   %-13s s   web rows %.2f s / client = %.2fx" % (
                fmt(client), web, web / min(client)))
            print("  one autocommit INSERT per row (client) %-13s s   autocommit / web rows = %.1fx" % (
                fmt(autocommit), min(autocommit) / web))
            print("  curl, the run's %2d files, one call     %-13s s   run's FTP %.2f s / curl = %.1fx" % (
                len(files), fmt(curl), min(ftp), min(ftp) / min(curl)))
            print("  whole run %.2f s / (client + curl) = %.1fx" % (whole, whole / (min(client) + min(curl))))
            print(flush=True)

        print("Summary: seconds as min-max over the runs; ratios of the best times")
        print("%9s %15s %13s %11s %11s %13s %13s %9s %10s %9s" % (
            "articles", "program wall", "web rows", "web/client", "autoc./web", "row build", "image list",
            "FTP/curl", "run/peers", "RSS MB"))
        for s in summary:
            def col(label):
                return fmt([t[label] for t in s["runs"] if label in t])
            web, whole = best(s, "web rows (paso 2)"), best(s, "whole run (wall)")
            client, curl = min(s["client"]), min(s["curl"])
            print("%9d %15s %13s %10.1fx %10.1fx %13s %13s %8.1fx %9.1fx %9s" % (
                s["n"], col("whole run (wall)"), col("web rows (paso 2)"), web / client, min(s["autocommit"]) / web,
                col("row build (V_MV_INSERT)"), col("image list (paso 3 to paso 4)"), min(s["ftp"]) / curl,
                whole / (client + curl), fmt([v / 1024 for v in s["rss"]], "%.0f")))
        by = {s["n"]: best(s, "whole run (wall)") for s in summary}
        if 20000 in by and 100000 in by:
            print("whole run, 100,000 / 20,000 articles: %.2fx (linear: 5x)" % (by[100000] / by[20000]))
        print(flush=True)
    finally:
        fake.terminate()
        fake.wait()

    if not a.no_library:
        print("Library level (bench_publication: the same publication driven from the libraries)")
        for n in sizes:
            print("--- %d articles" % n, flush=True)
            subprocess.run([os.path.join(a.build, "bench", "bench_publication"), str(n)], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
