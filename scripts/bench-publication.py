#!/usr/bin/env python3
"""The whole publication, timed as users run it:
    scripts/bench.sh publication [--runs N] [--window] [--autocommit] [--rtt-ms MS] [--no-library] [SIZES...]

For each size (articles of the sample ERP; 2,000, 20,000 and 100,000 unless told) it makes the sample
ERP once. Then it runs N rounds (3 unless told). In each round every size gets, one right after the
other, so that a change of the machine's load between them moves all of them alike:
  - the built EM_Tavelin publishing catalogue 1, unattended and without a display, against the private
    MariaDB and FTP server (scripts/servers.sh, started by bench.sh) and tests/support/http_fake.py as
    the link service over https;
  - with --window, the same publication from the program's window: the program started on a display of
    its own (Xvfb), "PUBLICAR" pressed with the keyboard (xdotool), the window closed with "Salir" once
    the run has ended. The window composes its link itself (web catalogue mode off: in that mode the
    window has no "PUBLICAR"), so the two are compared up to the link step;
  - its peers, on the same servers and the same rows and files: the mariadb client loading the web rows
    the program wrote (mariadb-dump of them: multi-row INSERTs, one transaction per table); LOAD DATA
    LOCAL INFILE of the same rows, the mariadb client sending them as one file a table over TCP as the
    program's login; the server's own LOAD DATA INFILE of them, reading the files itself, the floor of any
    load (it runs as the servers' admin account: the test login has no FILE right, which a load from the
    server's own disk needs); with --autocommit, the same rows as one autocommit INSERT per row (which
    measures the disk's syncs rather than any program); libcurl sending the files the program uploaded over
    one connection (bench_curl_peer, as the curl tool does, without the tool's 1 s waits that libcurl 7.88's
    unstarted data connections cause on loopback; bench/BenchCurlPeer.cpp says more).

With --rtt-ms MS the FTP server is MS milliseconds of round trip away from the program and its FTP peer:
a second FTP server on the same folder and login listens in a network namespace of the bench's own, joined
to this one by two TUN devices, and bench_delay_link holds every packet MS/2 ms each way (the kernel here
has no netem), so the control and the data connections, and every TCP round trip in them, meet the same
delay. The web database and the link service stay on loopback; the library-level table too. Needs root
(or sudo without a password) for the namespace and the devices; the namespace and the devices go when the
bench ends. The measured round trip (TCP connects) is printed first.

Every program run starts from a fresh copy of the sample's folder, an empty web database and an empty
FTP root, so each does the same work. Ratios pair each program run with its peers of the same round and
give the median over the rounds (and their range).

The run's phases come from its own trace (EM_TAVELIN_TRACE, docs/settings.md): the program's FTP time is
the sum of its FTP jobs ("ftp job" spans), without the local checks around them. The whole run's wall
time is measured here, from just before the start to the process's end, and its peak resident size from
the kernel's account of the ended process (wait4). Last, bench_publication, the same publication driven
from the libraries, gives a second table.

Needs the EM_TAVELIN_TEST_* variables of scripts/servers.sh; --window also needs Xvfb and xdotool.

To compare FTP alone with a 50 ms round trip (the FTP jobs against libcurl's one connection):
    BENCH_JOBS=4 bash scripts/bench.sh publication --rtt-ms 50 --no-library 2000 20000
"""

import argparse
import json
import os
import shutil
import socket
import sqlite3
import statistics
import subprocess
import sys
import time
import urllib.parse

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WEB_DB = "em_tavelin_bench_program"
COPY_DB = "em_tavelin_bench_program_copy"
WEB_TABLES = ["cuentas", "catalogos", "rubros", "vendedores", "clientes", "articulos", "precios"]

# The web rows without the shop logo's FTP upload, which the account's row waits for: what the row loads are
# compared with (with --rtt-ms the logo's upload crosses the delayed link, the loads do not).
WEB_ROWS = "web rows, its logo's FTP job left out"
# The table's rows: a label and how the time is taken from a run's trace ("span" a step's begin to its
# end; "span-without" that less the spans of another step inside it; "between" the begin of one step to the end
# of another; "sum" every span of a step that repeats). "launch" and "exit" are this script's.
PHASES = [
    ("whole run (wall)", ("between", "launch", "exit")),
    ("start-up and login", ("between", "launch", "begin publication")),
    ("publication", ("span", "publication")),
    ("publication up to the link", ("between", "begin publication", "begin link")),
    ("row build (V_MV_INSERT)", ("span", "row build")),
    ("web connect (paso 1)", ("span", "web connect")),
    ("web rows (paso 2, logo upload included)", ("span", "web rows")),
    (WEB_ROWS, ("span-without", "web rows", "ftp job")),
    ("  cuentas (and logo upload)", ("span", "web cuentas")),
    ("  catalogos delete", ("span", "web catalogos delete")),
    ("  catalogos lines", ("span", "web catalogos lines")),
    ("  commit", ("span", "web commit")),
    ("batch finished (FINALIZADO)", ("span", "batch finished")),
    ("image list (paso 3 to paso 4)", ("between", "begin image list", "end category list")),
    ("  article images (paso 3)", ("span", "image list")),
    ("  categories (paso 4)", ("span", "category list")),
    ("thumbnails (checks and FTP)", ("span", "thumbnails")),
    ("  their FTP upload", ("span", "thumbnail upload")),
    ("category images (checks and FTP)", ("span", "category images")),
    ("FTP jobs, all (logo, thumbnails, categories)", ("sum", "ftp job")),
    ("link", ("span", "link")),
    ("end (window closed, exit)", ("between", "end publication", "exit")),
]
# What a window run is compared on: its wall time holds the wait for the key press, and its link is made
# another way.
UP_TO_LINK = "publication up to the link"
FTP_JOBS = "FTP jobs, all (logo, thumbnails, categories)"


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
        self.admin_socket = env("EM_TAVELIN_TEST_MYSQL_ADMIN_SOCKET")
        self.admin_user = env("EM_TAVELIN_TEST_MYSQL_ADMIN_USER")
        self.ftp_host = os.environ.get("EM_TAVELIN_TEST_FTP_HOST", "127.0.0.1")
        self.ftp_port = env("EM_TAVELIN_TEST_FTP_PORT")
        self.ftp_user = env("EM_TAVELIN_TEST_FTP_USER")
        self.ftp_password = env("EM_TAVELIN_TEST_FTP_PASSWORD")
        self.ftp_root = env("EM_TAVELIN_TEST_FTP_ROOT")
        self.ftp_rtt_ms = None  # measured, when the FTP server is behind the delayed link
        # The FTP server's log, a line per login: how many connections the program's FTP jobs opened.
        self.ftp_log = os.path.join(env("EM_TAVELIN_TEST_SERVERS_DIR"), "ftp", "server.log")

    def ftp_logins(self):
        if not os.path.exists(self.ftp_log):
            return 0
        with open(self.ftp_log, errors="replace") as f:
            return sum(1 for line in f if " logged in." in line)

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

    def admin(self, args):
        """Runs the mariadb client as the servers' admin account (all rights, through the socket); returns
        its wall time."""
        start = time.monotonic()
        cmd = ["mariadb", "--no-defaults", "--socket=" + self.admin_socket, "-u", self.admin_user] + args
        p = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        took = time.monotonic() - start
        if p.returncode != 0:
            fail("mariadb (admin) failed: %s" % p.stderr.decode(errors="replace").strip())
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


def sql_text(value):
    """A MariaDB string literal of the value."""
    return "'" + value.replace("\\", "\\\\").replace("'", "''") + "'"


class DelayedFtp:
    """A second FTP server on the private one's folder and login, in a network namespace of the bench's own
    that only a delayed link reaches (see --rtt-ms in the usage text). Once started, the servers' FTP host
    and port are its own, so the program's runs and the FTP peer go through the link."""

    def __init__(self, build, work, servers, rtt_ms):
        self.prefix = [] if os.geteuid() == 0 else ["sudo", "-n"]
        self.link = self.server = None
        tag = "emtb%d" % os.getpid()
        self.namespace, host_device, ns_device = tag, tag + "h", tag + "n"
        used = subprocess.run(["ip", "-o", "-4", "addr"], capture_output=True, text=True).stdout
        for n in range(os.getpid() % 250, os.getpid() % 250 + 250):
            net = "10.254.%d." % (n % 250)
            if net not in used:
                break
        else:
            fail("no free address for the delayed link in 10.254.0.0/16")
        self.host_address, self.ns_address = net + "1", net + "2"
        try:
            self.link = subprocess.Popen(self.prefix + [os.path.join(build, "bench", "bench_delay_link"), host_device,
                                                        ns_device, str(rtt_ms / 2)],
                                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            if self.link.stdout.readline().strip() != "ready":
                fail("bench_delay_link did not start: " + self.link.stderr.read().strip())
            self.ip("netns", "add", self.namespace)
            self.ip("link", "set", ns_device, "netns", self.namespace)
            self.ip("addr", "add", self.host_address, "peer", self.ns_address, "dev", host_device)
            self.ip("link", "set", host_device, "txqueuelen", "10000", "up")
            self.ip("-n", self.namespace, "addr", "add", self.ns_address, "peer", self.host_address, "dev", ns_device)
            self.ip("-n", self.namespace, "link", "set", ns_device, "txqueuelen", "10000", "up")
            self.ip("-n", self.namespace, "link", "set", "lo", "up")
            password = os.path.join(work, "delayed-ftp-password")
            fd = os.open(password, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
            with os.fdopen(fd, "w") as f:
                f.write(servers.ftp_password + "\n")
            port_file = os.path.join(work, "delayed-ftp-port")
            if os.path.exists(port_file):
                os.remove(port_file)
            # The server runs as the bench's own user, so that the files it writes are the bench's to remove.
            as_user = [] if os.geteuid() == 0 else ["setpriv", "--reuid=%d" % os.geteuid(), "--regid=%d" % os.getegid(),
                                                    "--init-groups"]
            errors = os.path.join(work, "delayed-ftp.stderr")
            with open(errors, "wb") as err:
                self.server = subprocess.Popen(
                    self.prefix + ["ip", "netns", "exec", self.namespace] + as_user +
                    ["/usr/bin/python3", os.path.join(ROOT, "scripts", "ftp-server.py"), "--address", self.ns_address,
                     "--root", servers.ftp_root, "--user", servers.ftp_user, "--password-file", password,
                     "--port-file", port_file, "--log", os.path.join(work, "delayed-ftp.log")],
                    stdout=subprocess.DEVNULL, stderr=err, stdin=subprocess.DEVNULL)
            for _ in range(200):
                if os.path.exists(port_file) or self.server.poll() is not None:
                    break
                time.sleep(0.05)
            if not os.path.exists(port_file):
                fail("the FTP server behind the delayed link did not start: " +
                     open(errors, errors="replace").read().strip())
            servers.ftp_host, servers.ftp_port = self.ns_address, open(port_file).read().strip()
            servers.ftp_log = os.path.join(work, "delayed-ftp.log")
            servers.ftp_rtt_ms = self.round_trip_ms(int(servers.ftp_port))
        except BaseException:
            self.close()
            raise

    def ip(self, *args):
        p = subprocess.run(self.prefix + ["ip"] + list(args), capture_output=True, text=True)
        if p.returncode != 0:
            fail("ip %s: %s" % (" ".join(args), p.stderr.strip()))

    def round_trip_ms(self, port):
        """The median time of a few TCP connects to the server: one round trip each."""
        times = []
        for _ in range(5):
            start = time.monotonic()
            with socket.create_connection((self.ns_address, port), timeout=10):
                times.append((time.monotonic() - start) * 1000)
        return statistics.median(times)

    def close(self):
        for proc in (self.server, self.link):
            if proc and proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(10)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        subprocess.run(self.prefix + ["ip", "netns", "del", self.namespace], capture_output=True)


def empty_folder(folder):
    for entry in os.listdir(folder):
        path = os.path.join(folder, entry)
        if os.path.isdir(path) and not os.path.islink(path):
            shutil.rmtree(path)
        else:
            os.remove(path)


def erp_settings(erp_file, settings, web_store=None):
    """Writes settings (TA_CONFIGURACION, group DATOS) and, when given, the web shop's row into a sample ERP."""
    db = sqlite3.connect(erp_file)

    # The ERP's text columns compare as SQL Server's default does: letter case and trailing blanks ignored.
    def ci(a, b):
        a, b = a.rstrip(" ").lower(), b.rstrip(" ").lower()
        return (a > b) - (a < b)

    db.create_collation("SQLSERVER_CI", ci)
    if web_store:
        db.execute("UPDATE V_TA_TPV SET Server = ?, Dbname = ?, Usuario = ?, Password = ? "
                   "WHERE LTRIM(Puerto) = '3306'", web_store)
    for key, value in settings.items():
        db.execute("DELETE FROM TA_CONFIGURACION WHERE CLAVE = ?", (key,))
        db.execute("INSERT INTO TA_CONFIGURACION (GRUPO, CLAVE, VALOR) VALUES ('DATOS', ?, ?)", (key, value))
    db.commit()
    db.close()


def make_sample(build, folder, articles, fake_port, certs, servers):
    """The sample ERP of that size in folder, pointed at the private servers as the demo does."""
    if os.path.exists(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)
    e = dict(os.environ, EM_TAVELIN_HOME=folder)
    start = time.monotonic()
    subprocess.run([os.path.join(build, "tools", "sample-erp", "sample_erp"), os.path.join(folder, "ERP.sqlite"),
                    str(articles)], env=e, check=True, stdout=subprocess.DEVNULL)
    made = time.monotonic() - start
    erp_settings(os.path.join(folder, "ERP.sqlite"),
                 {"SHOPCART_SERVER": servers.ftp_host, "SHOPCART_USER": servers.ftp_user,
                  "SHOPCART_PASS": servers.ftp_password, "CATALOGOS-ConfigurarWeb": "SI",
                  "CATALOGOS-RutaWeb": "https://127.0.0.1:%s/tienda/bench/45/" % fake_port},
                 ("127.0.0.1", WEB_DB, servers.user, servers.password))
    with open(os.path.join(folder, "EM_Tavelin.conf"), "a") as conf:
        conf.write('OrvoCorePublicHost="catalogos.example"\nOrvoCoreCaFile="%s"\n' % os.path.join(certs, "ca.pem"))
    return made


def read_trace(path):
    """The trace's events: name -> (monotonic seconds, peak RSS in KiB at that moment), a repeated begin
    keeping its first time and a repeated end its last; and every line as (name, seconds), in order."""
    events, lines = {}, []
    if not os.path.exists(path):
        return events, lines
    with open(path) as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) != 4:
                continue
            event, at = parts[3], float(parts[0])
            lines.append((event, at))
            if event.startswith("begin ") and event in events:
                continue
            events[event] = (at, int(parts[2]))
    return events, lines


def summed_spans(lines, step):
    """The time spent in every span of a step (its begin to its next end), and how many there were."""
    total, count, began = 0.0, 0, None
    for event, at in lines:
        if event == "begin " + step:
            began = at
        elif event == "end " + step and began is not None:
            total += at - began
            count += 1
            began = None
    return total, count


def spans_inside(lines, step, outer):
    """The time spent in every span of a step that lies inside the first span of another."""
    total, inside, began = 0.0, False, None
    for event, at in lines:
        if event == "begin " + outer:
            inside = True
        elif event == "end " + outer:
            break
        elif inside and event == "begin " + step:
            began = at
        elif inside and event == "end " + step and began is not None:
            total += at - began
            began = None
    return total


def phase_times(events, lines):
    """Seconds by phase label, the peak RSS (KiB) the process had reached when each phase ended, and how
    many FTP jobs the run made."""
    times, rss, jobs = {}, {}, 0
    for label, how in PHASES:
        if how[0] == "sum":
            total, jobs = summed_spans(lines, how[1])
            if jobs:
                times[label] = total
            continue
        if how[0] == "span-without":
            a, b = "begin " + how[1], "end " + how[1]
            if a in events and b in events:
                times[label] = events[b][0] - events[a][0] - spans_inside(lines, how[2], how[1])
            continue
        if how[0] == "span":
            a, b = "begin " + how[1], "end " + how[1]
        else:
            a, b = how[1], how[2]
        if a in events and b in events:
            times[label] = events[b][0] - events[a][0]
            if events[b][1]:
                rss[label] = events[b][1]
    return times, rss, jobs


class Display:
    """An X display of the bench's own (Xvfb on a free display number), so the window runs do not depend
    on the desktop the bench is started from, and a stand-in for the URL handler that opens the link."""

    def __init__(self, work):
        for tool in ("Xvfb", "xdotool"):
            if not shutil.which(tool):
                fail("--window needs %s (apt-get install xvfb xdotool)" % tool)
        read, write = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24",
                                      "-nolisten", "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        with os.fdopen(read, "rb") as r:
            while not number.endswith(b"\n"):
                chunk = r.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            self.proc.terminate()
            fail("Xvfb did not start")
        self.name = ":" + number.decode().strip()
        # The window opens the link it gets: here the handler only notes it.
        self.bin = os.path.join(work, "url-handler")
        os.makedirs(self.bin, exist_ok=True)
        handler = os.path.join(self.bin, "xdg-open")
        with open(handler, "w") as f:
            f.write('#!/bin/sh\necho "$@" >>"%s"\n' % os.path.join(self.bin, "opened"))
        os.chmod(handler, 0o755)

    def xdotool(self, args, timeout=60):
        p = subprocess.run(["xdotool"] + args, env=dict(os.environ, DISPLAY=self.name), capture_output=True,
                           timeout=timeout)
        if p.returncode != 0:
            raise RuntimeError("xdotool %s: %s" % (" ".join(args), p.stderr.decode(errors="replace").strip()))
        return p.stdout.decode()

    def close(self):
        self.proc.terminate()
        self.proc.wait()


class Child:
    """A started program, reaped here (wait4) for its peak resident size."""

    def __init__(self, cmd, **kwargs):
        self.proc = subprocess.Popen(cmd, **kwargs)
        self.pid = self.proc.pid
        self.ended = None  # (wait status, resource usage, when)

    def _reaped(self, flags):
        pid, status, usage = os.wait4(self.pid, flags)
        if pid:
            self.ended = (status, usage, time.monotonic())
            self.proc.returncode = os.waitstatus_to_exitcode(status)

    def running(self):
        if self.ended is None:
            self._reaped(os.WNOHANG)
        return self.ended is None

    def wait(self, seconds=None):
        """Waits for the end, at most that long when given; whether it ended."""
        if seconds is None and self.ended is None:
            self._reaped(0)
        deadline = time.monotonic() + (seconds or 0)
        while self.running() and time.monotonic() < deadline:
            time.sleep(0.05)
        return self.ended is not None


def wait_for_event(trace, event, child, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if event in read_trace(trace)[0]:
            return True
        if not child.running():
            return False
        time.sleep(0.05)
    return False


def drive_window(display, proc, trace):
    """Presses "PUBLICAR" once the window is up, waits for the publication's end and closes the window with
    "Salir". The window comes up with the focus on its tab bar: Tab takes it to "PUBLICAR"."""
    # The window, not the busy banner of the start-up.
    windows = display.xdotool(["search", "--sync", "--all", "--onlyvisible", "--pid", str(proc.pid), "--name",
                               "^Publicar Catalogo"], timeout=120).split()
    if not windows:
        raise RuntimeError("the window did not show")
    window = windows[0]
    display.xdotool(["windowfocus", "--sync", window])
    display.xdotool(["key", "Tab", "space"])
    if not wait_for_event(trace, "begin publication", proc, 30):
        raise RuntimeError("the key press did not start a publication (is \"PUBLICAR\" no longer the first "
                           "control after the tabs?)")
    if not wait_for_event(trace, "end publication", proc, 3600):
        raise RuntimeError("the publication did not end")
    display.xdotool(["windowfocus", "--sync", window])
    display.xdotool(["key", "alt+s"])


def run_program(build, sample, work, servers, run, display=None):
    """One publication from a fresh copy of the sample, unattended or (with a display) from the window;
    returns (phase times, peak RSS by phase, peak RSS KiB, printed link, FTP jobs, FTP connections)."""
    kind = "window" if display else "unattended"
    folder = os.path.join(work, "run")
    if os.path.exists(folder):
        shutil.rmtree(folder)
    shutil.copytree(sample, folder, symlinks=True)
    if display:
        erp_settings(os.path.join(folder, "ERP.sqlite"), {"CATALOGOS-ConfigurarWeb": "NO"})
    tmp = os.path.join(work, "tmp-%s-%d" % (kind, run))
    if os.path.exists(tmp):
        shutil.rmtree(tmp)
    os.makedirs(tmp, mode=0o700)
    servers.fresh_database(WEB_DB)
    empty_folder(servers.ftp_root)
    trace = os.path.join(work, "trace-%s-%d.tsv" % (kind, run))
    if os.path.exists(trace):
        os.remove(trace)
    e = dict(os.environ, EM_TAVELIN_HOME=folder, TMPDIR=tmp, EM_TAVELIN_TRACE=trace,
             EM_TAVELIN_MYSQL_PORT=servers.port, EM_TAVELIN_FTP_PORT=servers.ftp_port)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        e.pop(name, None)
    flags = "1|AUTOMATICO"
    if display:
        e["DISPLAY"] = display.name
        e["PATH"] = display.bin + os.pathsep + e.get("PATH", "")
        flags = "1"
    cmd = [os.path.join(build, "src", "app", "EM_Tavelin"),
           "@server=sqlite:%s; @dbname=ERP; @usuario=ERP; @Password=ERP;" % folder,
           "@ParametroAdicional=%s; orvo@" % flags]
    out_file = os.path.join(work, "link-%s-%d.txt" % (kind, run))
    err_file = os.path.join(work, "stderr-%s-%d.txt" % (kind, run))
    trouble = None
    logins = servers.ftp_logins()
    with open(out_file, "wb") as out, open(err_file, "wb") as err:
        launch = time.monotonic()
        p = Child(cmd, env=e, stdout=out, stderr=err, stdin=subprocess.DEVNULL)
        if display:
            try:
                drive_window(display, p, trace)
            except (RuntimeError, subprocess.TimeoutExpired) as problem:
                trouble = str(problem)
            if not p.wait(60):
                p.proc.terminate()
                trouble = trouble or "the window did not close with \"Salir\""
        p.wait()
        _, usage, ended = p.ended
    if p.proc.returncode != 0 or trouble:
        log = os.path.join(tmp, "KXERR.LOG")
        detail = open(log, errors="replace").read()[-3000:] if os.path.exists(log) else ""
        fail("EM_Tavelin (%s, run %d) %s (%s):\n%s%s" % (
            kind, run, trouble or "ended with status %d" % p.proc.returncode, err_file,
            open(err_file, errors="replace").read()[-2000:], detail))
    events, lines = read_trace(trace)
    if "begin publication" not in events:
        fail("the run wrote no trace to %s: is the program built with it?" % trace)
    events["launch"] = (launch, 0)
    events["exit"] = (ended, usage.ru_maxrss)
    link = open(out_file).read().strip()
    times, rss, jobs = phase_times(events, lines)
    if display:
        for label in ("whole run (wall)", "start-up and login", "end (window closed, exit)"):
            times.pop(label, None)  # they hold the bench's own waits around the key presses
    return times, rss, usage.ru_maxrss, link, jobs, servers.ftp_logins() - logins


def uploaded_files(root):
    files = []
    for folder, _, names in os.walk(root):
        for name in names:
            files.append(os.path.relpath(os.path.join(folder, name), root))
    return sorted(files)


class Peers:
    """What the program's peers load and send for one size: the web rows and the files of its first
    unattended run, kept for every round."""

    def __init__(self, servers, work, autocommit, build):
        self.servers = servers
        self.work = work
        self.peer = os.path.join(build, "bench", "bench_curl_peer")
        self.counts = servers.row_counts(WEB_DB)
        self.tables = [t for t in WEB_TABLES if self.counts[t] > 0]
        common = ["--no-create-info", "--skip-add-locks", "--skip-disable-keys", "--skip-comments",
                  "--skip-tz-utc", "--skip-dump-date", WEB_DB] + self.tables
        self.multi = os.path.join(work, "rows.sql")
        with open(self.multi, "wb") as out:
            servers.client("mariadb-dump", ["--no-autocommit"] + common, stdout=out)
        self.single = None
        if autocommit:
            self.single = os.path.join(work, "rows-single.sql")
            with open(self.single, "wb") as out:
                servers.client("mariadb-dump", ["--skip-extended-insert"] + common, stdout=out)
        # The rows as LOAD DATA reads them: one line a row, tab between fields, \N for NULL, backslash
        # escapes. Written through the client, by the bench's own user: the private server runs as that
        # user, so it can read them itself too.
        self.datafiles = os.path.join(os.path.abspath(work), "load-data")
        if os.path.exists(self.datafiles):
            shutil.rmtree(self.datafiles)
        os.makedirs(self.datafiles)
        for t in self.tables:
            columns = servers.sql("SELECT COLUMN_NAME FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '%s' "
                                  "AND TABLE_NAME = '%s' ORDER BY ORDINAL_POSITION" % (WEB_DB, t)).split()
            fields = ", ".join("IFNULL(REPLACE(REPLACE(REPLACE(`%s`, '\\\\', '\\\\\\\\'), CHAR(9), "
                               "'\\\\t'), CHAR(10), '\\\\n'), '\\\\N')" % c for c in columns)
            with open(self.datafile(t), "wb") as out:
                servers.client("mariadb", ["--default-character-set=utf8mb4", "-B", "-N", "--raw", "-e",
                                           "SELECT CONCAT_WS(CHAR(9), %s) FROM `%s`" % (fields, t), WEB_DB],
                               stdout=out)
        # The files the run uploaded, copied where the FTP peer sends them from.
        self.files = uploaded_files(servers.ftp_root)
        self.size = sum(os.path.getsize(os.path.join(servers.ftp_root, f)) for f in self.files)
        self.source = os.path.join(work, "peer-files")
        if os.path.exists(self.source):
            shutil.rmtree(self.source)
        for rel in self.files:
            os.makedirs(os.path.dirname(os.path.join(self.source, rel)), exist_ok=True)
            shutil.copy(os.path.join(servers.ftp_root, rel), os.path.join(self.source, rel))
        self.rows = sum(self.counts.values())

    def datafile(self, table):
        return os.path.join(self.datafiles, table + ".txt")

    def _empty_copy(self):
        self.servers.fresh_database(COPY_DB)

    def _check(self, what):
        loaded = self.servers.row_counts(COPY_DB)
        if loaded != self.counts:
            fail("%s gave other rows than the run wrote: %s against %s" % (what, loaded, self.counts))

    def client(self):
        """The mariadb client loads the dump (multi-row INSERTs, one transaction per table)."""
        self._empty_copy()
        with open(self.multi, "rb") as f:
            took = self.servers.client("mariadb", [COPY_DB], stdin=f)
        self._check("the mariadb client")
        return took

    def load_local(self):
        """LOAD DATA LOCAL INFILE, one statement per table: the client reads each file and sends it over its
        TCP connection, as the program's login."""
        self._empty_copy()
        took = self.servers.client("mariadb", ["--local-infile=1", "-e", "; ".join(
            "LOAD DATA LOCAL INFILE %s INTO TABLE `%s` CHARACTER SET utf8mb4" % (sql_text(self.datafile(t)), t)
            for t in self.tables), COPY_DB])
        self._check("LOAD DATA LOCAL")
        return took

    def load_server(self):
        """The server's own bulk load: LOAD DATA INFILE, one statement per table, the server reading each file
        from its disk; nothing but the statements crosses the connection. It needs the FILE right, which the
        test login has not (its rights are on the em_tavelin_* databases only), so it runs as the servers'
        admin account."""
        self._empty_copy()
        took = self.servers.admin(["-e", "; ".join(
            "LOAD DATA INFILE %s INTO TABLE `%s` CHARACTER SET utf8mb4" % (sql_text(self.datafile(t)), t)
            for t in self.tables), COPY_DB])
        self._check("LOAD DATA INFILE")
        return took

    def autocommit(self):
        """The same rows as one autocommit INSERT per row: each waits for the disk's sync."""
        self._empty_copy()
        with open(self.single, "rb") as f:
            took = self.servers.client("mariadb", [COPY_DB], stdin=f)
        self._check("the one-INSERT-per-row load")
        return took

    def ftp(self, round_):
        """libcurl sends the files to a folder tree of their own over one connection (bench_curl_peer)."""
        s = self.servers
        netrc = os.path.join(self.work, "netrc")
        fd = os.open(netrc, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
        with os.fdopen(fd, "w") as f:
            f.write("machine %s login %s password %s\n" % (s.ftp_host, s.ftp_user, s.ftp_password))
        listing = os.path.join(self.work, "peer-list")
        remote = "peer-%d" % round_
        with open(listing, "w") as f:
            for rel in self.files:
                url = "ftp://%s:%s/%s" % (s.ftp_host, s.ftp_port, urllib.parse.quote(remote + "/" + rel))
                f.write("%s\t%s\n" % (os.path.join(self.source, rel), url))
        start = time.monotonic()
        p = subprocess.run([self.peer, netrc, listing], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        took = time.monotonic() - start
        if p.returncode != 0:
            fail("the FTP peer failed: " + p.stderr.decode(errors="replace").strip())
        for rel in self.files:
            if not os.path.exists(os.path.join(s.ftp_root, remote, rel)):
                fail("the FTP peer did not send " + rel)
        shutil.rmtree(os.path.join(s.ftp_root, remote))
        return took

    def close(self):
        self.servers.sql("DROP DATABASE IF EXISTS `%s`" % COPY_DB)


def fmt(values, form="%.2f"):
    """min-max of the values (one value alone)."""
    if not values:
        return "-"
    low, high = form % min(values), form % max(values)
    return low if low == high else low + "-" + high


def paired(a, b):
    """The ratios a/b of the same rounds (rounds where either is missing are left out)."""
    return [x / y for x, y in zip(a, b) if x is not None and y]


def ratio_text(ratios, form="%.2f"):
    """The median of the rounds' ratios, with their range when there are several."""
    if not ratios:
        return "-"
    median = (form % statistics.median(ratios)) + "x"
    return median if len(ratios) == 1 else "%s (%s)" % (median, fmt(ratios, form))


def column(runs, label):
    return [t.get(label) for t in runs]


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


def print_phases(title, runs, phase_rss):
    print(title)
    print("%-46s" % "seconds" + "".join("%9s" % ("run %d" % (i + 1)) for i in range(len(runs))) +
          "%9s%9s" % ("median", "RSS MB"))
    for label, _ in PHASES:
        values = [t[label] for t in runs if label in t]
        if values:
            at = phase_rss.get(label)
            print("%-46s" % label + "".join("%9.2f" % v for v in values) +
                  "%9.2f" % statistics.median(values) + ("%9.0f" % (at / 1024) if at else ""))


def report_size(s, runs_wanted):
    n, peers = s["n"], s["peers"]
    print()
    print("EM_Tavelin publishing catalogue 1: sample ERP of %d articles (made in %.1f s)" % (n, s["made"]))
    print("web rows: %d (%s); files uploaded: %d (%.0f KB) in %d FTP jobs" % (
        peers.rows, ", ".join("%s %d" % (t, c) for t, c in peers.counts.items() if c), len(peers.files),
        peers.size / 1024, s["jobs"]))
    print_phases("unattended, no display:", s["runs"], s["phase_rss"])
    print("%-46s" % "peak RSS (MB)" + "".join("%9.0f" % (v / 1024) for v in s["rss"]) +
          "%9.0f" % (statistics.median(s["rss"]) / 1024))
    print("(RSS MB: the peak resident size reached by the end of the step, last run)")
    if s["window"]:
        print_phases("from the window (Xvfb), \"PUBLICAR\" pressed:", s["window"], s["window_rss"])
    print("peers, same rows and files, run by run in the same rounds:")
    print("%-46s" % "seconds" + "".join("%9s" % ("run %d" % (i + 1)) for i in range(runs_wanted)))
    rows = [("mariadb client, dump of the web rows", s["client"]),
            ("LOAD DATA LOCAL, the client sends the rows", s["load_local"]),
            ("LOAD DATA INFILE, the server's own (floor)", s["load"])]
    if s["autocommit"]:
        rows.append(("one autocommit INSERT per row (disk syncs)", s["autocommit"]))
    rows.append(("libcurl, the files over one connection", s["ftp"]))
    for label, values in rows:
        print("%-46s" % label + "".join("%9.2f" % v for v in values))
    web = column(s["runs"], WEB_ROWS)
    print("ratios, each run against its own round's peers (median, range; the web rows without the logo's upload):")
    print("  web rows / mariadb client                  %s" % ratio_text(paired(web, s["client"])))
    print("  web rows / LOAD DATA LOCAL                 %s" % ratio_text(paired(web, s["load_local"])))
    print("  web rows / LOAD DATA INFILE                %s" % ratio_text(paired(web, s["load"])))
    if s["autocommit"]:
        print("  one autocommit INSERT per row / web rows   %s   (the disk's syncs, not the program)" %
              ratio_text(paired(s["autocommit"], web), "%.1f"))
    print("  the program's FTP jobs / libcurl           %s   (%d jobs on %d connections, against libcurl's one)" % (
        ratio_text(paired(column(s["runs"], FTP_JOBS), s["ftp"]), "%.1f"), s["jobs"], s["connections"]))
    if s["window"]:
        print("  window / unattended, up to the link        %s" % ratio_text(
            paired(column(s["window"], UP_TO_LINK), column(s["runs"], UP_TO_LINK))))
    print(flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--window", action="store_true",
                        help="also publish from the program's window on a display of the bench's own (Xvfb)")
    parser.add_argument("--autocommit", action="store_true",
                        help="also load the rows as one autocommit INSERT per row (the disk's syncs)")
    parser.add_argument("--rtt-ms", type=float, default=0,
                        help="put the FTP server this many milliseconds of round trip away from the program and "
                             "its FTP peer (a network namespace behind a delayed link; needs root)")
    parser.add_argument("--no-library", action="store_true", help="leave out the library-level table")
    parser.add_argument("sizes", nargs="*", type=int)
    a = parser.parse_args()
    sizes = a.sizes or [2000, 20000, 100000]
    if a.runs < 1 or any(n < 1 for n in sizes):
        fail("runs and sizes must be whole numbers above 0")
    if a.rtt_ms < 0:
        fail("--rtt-ms must not be negative")
    servers = Servers()
    os.makedirs(a.work, exist_ok=True)
    fake, fake_port, certs = start_fake(a.work)
    display = delayed = None
    summary = []
    try:
        if a.rtt_ms:
            delayed = DelayedFtp(a.build, a.work, servers, a.rtt_ms)
            print("FTP server behind a delayed link: %s:%s, round trip %.1f ms (TCP connects, median of 5; asked "
                  "%g ms)" % (servers.ftp_host, servers.ftp_port, servers.ftp_rtt_ms, a.rtt_ms), flush=True)
        if a.window:
            display = Display(a.work)
        for n in sizes:
            work = os.path.join(a.work, str(n))
            os.makedirs(work, exist_ok=True)
            sample = os.path.join(work, "sample")
            made = make_sample(a.build, sample, n, fake_port, certs, servers)
            summary.append({"n": n, "work": work, "sample": sample, "made": made, "runs": [], "rss": [],
                            "phase_rss": {}, "window": [], "window_rss": {}, "client": [], "load_local": [],
                            "load": [], "autocommit": [], "ftp": [], "peers": None, "jobs": 0,
                            "connections": 0})
        # Round by round, every size and every peer in turn: a change of the machine's load between
        # rounds then moves a program run and the peers it is compared with alike.
        for r in range(1, a.runs + 1):
            for s in summary:
                n, work = s["n"], s["work"]
                times, s["phase_rss"], peak, link, s["jobs"], s["connections"] = run_program(
                    a.build, s["sample"], work, servers, r)
                if not link:
                    fail("run %d printed no link" % r)
                s["runs"].append(times)
                s["rss"].append(peak)
                if s["peers"] is None:
                    s["peers"] = Peers(servers, work, a.autocommit, a.build)
                line = "  round %d, %d articles: unattended %.2f s" % (r, n, times["whole run (wall)"])
                if display:
                    w, s["window_rss"], _, _, _, _ = run_program(a.build, s["sample"], work, servers, r, display)
                    if servers.row_counts(WEB_DB) != s["peers"].counts:
                        fail("the publication from the window wrote other rows than the unattended one: %s against "
                             "%s" % (servers.row_counts(WEB_DB), s["peers"].counts))
                    s["window"].append(w)
                    line += ", from the window %.2f s (publication)" % w["publication"]
                peers = s["peers"]
                s["client"].append(peers.client())
                s["load_local"].append(peers.load_local())
                s["load"].append(peers.load_server())
                if a.autocommit:
                    s["autocommit"].append(peers.autocommit())
                s["ftp"].append(peers.ftp(r))
                print(line + "; peers done", flush=True)
        for s in summary:
            report_size(s, a.runs)

        print("Summary: seconds as min-max over the rounds; ratios as the median of the rounds' own")
        head = "%9s %15s %13s %11s %11s %11s %13s %13s %13s" % (
            "articles", "program wall", "web rows", "web/client", "web/LOCAL", "web/INFILE", "row build",
            "image list", "FTP/libcurl")
        if display:
            head += " %13s" % "window/unatt."
        print(head + " %9s" % "RSS MB")
        for s in summary:
            def col(label, runs=s["runs"]):
                return fmt([t[label] for t in runs if label in t])
            web = column(s["runs"], WEB_ROWS)
            line = "%9d %15s %13s %10.2fx %10.2fx %10.2fx %13s %13s %12.1fx" % (
                s["n"], col("whole run (wall)"), col(WEB_ROWS),
                statistics.median(paired(web, s["client"])), statistics.median(paired(web, s["load_local"])),
                statistics.median(paired(web, s["load"])), col("row build (V_MV_INSERT)"),
                col("image list (paso 3 to paso 4)"),
                statistics.median(paired(column(s["runs"], FTP_JOBS), s["ftp"]) or [0]))
            if display:
                line += " %12.2fx" % statistics.median(
                    paired(column(s["window"], UP_TO_LINK), column(s["runs"], UP_TO_LINK)))
            print(line + " %9s" % fmt([v / 1024 for v in s["rss"]], "%.0f"))
        print("(web rows: paso 2 without the logo's FTP upload; web/LOCAL: against LOAD DATA LOCAL INFILE of the same "
              "rows, the client sending them; web/INFILE: against the server's own LOAD DATA INFILE of them, the "
              "floor; FTP/libcurl: the program's FTP jobs alone, on the connections counted above (a job of more "
              "than one file renames on a second), against libcurl's one%s)" % (
                  ", both %.0f ms of round trip from the FTP server" % servers.ftp_rtt_ms if delayed else ""))
        by = {s["n"]: column(s["runs"], "whole run (wall)") for s in summary}
        if 20000 in by and 100000 in by:
            print("whole run, 100,000 / 20,000 articles: %s (linear: 5x)" % ratio_text(paired(by[100000], by[20000])))
        print(flush=True)
        for s in summary:
            if s["peers"]:
                s["peers"].close()
    finally:
        fake.terminate()
        fake.wait()
        if display:
            display.close()
        if delayed:
            delayed.close()

    if not a.no_library:
        print("Library level (bench_publication: the same publication driven from the libraries)")
        for n in sizes:
            print("--- %d articles" % n, flush=True)
            subprocess.run([os.path.join(a.build, "bench", "bench_publication"), str(n)], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
