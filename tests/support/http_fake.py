#!/usr/bin/env python3
"""A scripted HTTP(S) server on 127.0.0.1 that stands in for the maker's web service in tests and in
the demo. Python standard library only; openssl only for --make-certs.

Run it:

    python3 http_fake.py --script SCRIPT.json --log REQUESTS.jsonl [--port N] [--port-file FILE]
                         [--cert CERT.pem --key KEY.pem]
    python3 http_fake.py --make-certs DIR

It listens on 127.0.0.1 only, on --port or else on a free port, and when ready prints one line
"listening 127.0.0.1 PORT" on standard output (and writes the port to --port-file, when given, by
writing a file beside it and renaming it into place). It runs until it gets SIGTERM or SIGINT.
With --cert and --key it speaks https. --make-certs writes a test CA ("ca.pem") and a certificate
for 127.0.0.1 and localhost signed by it ("server.pem", "server.key") into DIR and exits; the CA's
own key is deleted once it has signed, and nothing of it is meant to be kept.

The script is a JSON list of rules (or {"rules": [...]}). It is read again whenever the file
changes, so a test may replace it between requests (write it beside and rename it into place).
Each request takes the first rule that matches and is still in use:

    "method"      the request method ("GET", "POST"); absent: any
    "path"        the whole request target, query included ("/api/x?a=1"); absent: any
    "path_prefix" the start of the request target
    "times"       the rule answers this many requests, then no more (counted since the script was read)
    "status"      the status code (200)
    "reason"      the reason phrase (the standard one)
    "headers"     [[name, value], ...] or {name: value}; "Content-Length" is added unless given
    "body"        the body as text (UTF-8), or "body_base64" for bytes
    "delay"       seconds to wait before sending anything
    "cut_after"   send only this many bytes of the body, then close the connection
    "silent"      true: answer nothing at all, and keep the connection open until the client leaves
    "trickle"     seconds between bytes: the whole answer (status line, headers, body) goes one byte
                  at a time, until it is out or the client leaves
    "flood"       this many filler bytes ("flood_byte", "x" unless given) follow the body as fast as
                  the client takes them, then "tail" (text); "Content-Length" counts them all unless
                  "unsized" is true, when the answer has none and its end is the closed connection

A request no rule matches gets 404 with the body "no rule for METHOD TARGET".

Every request is appended to the log before its answer is sent, as one JSON object per line:
{"method": ..., "path": <the request target>, "headers": [[name, value], ...] in the order received,
"body_base64": ...}. Each answer closes its connection.
"""

import argparse
import base64
import http.server
import json
import os
import select
import signal
import ssl
import subprocess
import sys
import tempfile
import threading
import time


class Script:
    """The rules of the script file, read again when the file changes."""

    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()
        self.stamp = None
        self.rules = []
        self.used = []

    def _reload(self):
        try:
            st = os.stat(self.path)
            stamp = (st.st_mtime_ns, st.st_size, st.st_ino)
        except FileNotFoundError:
            stamp = None
        if stamp == self.stamp:
            return
        self.stamp = stamp
        rules = []
        if stamp is not None:
            with open(self.path, encoding="utf-8") as f:
                text = f.read()
            data = json.loads(text) if text.strip() else []
            rules = data.get("rules", []) if isinstance(data, dict) else data
        self.rules = rules
        self.used = [0] * len(rules)

    def take(self, method, target):
        with self.lock:
            self._reload()
            for i, rule in enumerate(self.rules):
                if "method" in rule and rule["method"].upper() != method.upper():
                    continue
                if "path" in rule and rule["path"] != target:
                    continue
                if "path_prefix" in rule and not target.startswith(rule["path_prefix"]):
                    continue
                if "times" in rule and self.used[i] >= rule["times"]:
                    continue
                self.used[i] += 1
                return rule
        return None


class Log:
    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()
        open(path, "a").close()

    def write(self, entry):
        line = json.dumps(entry, ensure_ascii=True) + "\n"
        with self.lock:
            with open(self.path, "a", encoding="ascii") as f:
                f.write(line)
                f.flush()
                os.fsync(f.fileno())


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def version_string(self):
        return "http_fake"

    def log_message(self, *args):  # quiet: the log file is the record
        pass

    def _read_body(self):
        if "chunked" in (self.headers.get("Transfer-Encoding") or "").lower():
            body = b""
            while True:
                size = int(self.rfile.readline().split(b";")[0].strip() or b"0", 16)
                if size == 0:
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    return body
                body += self.rfile.read(size)
                self.rfile.readline()
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def _wait_for_client_to_leave(self, limit=3600.0):
        end = time.monotonic() + limit
        while time.monotonic() < end:
            readable, _, _ = select.select([self.connection], [], [], 0.2)
            if readable:
                try:
                    if not self.connection.recv(1):
                        return
                except (OSError, ValueError):
                    return

    def _status_and_headers(self, status, reason, headers):
        if reason is None:
            reason = self.responses.get(status, ("",))[0]
        lines = ["HTTP/1.1 %d %s" % (status, reason), "Server: " + self.version_string()]
        lines += ["%s: %s" % (k, v) for k, v in headers]
        lines += ["Connection: close", "", ""]
        return "\r\n".join(lines).encode("latin-1")

    def _send_trickle(self, status, reason, headers, payload, pause):
        for i, byte in enumerate(self._status_and_headers(status, reason, headers) + payload):
            if i:
                time.sleep(pause)
            self.wfile.write(bytes([byte]))
            self.wfile.flush()

    def _send_flood(self, status, reason, headers, rule, payload):
        size = int(rule["flood"])
        filler = (rule.get("flood_byte") or "x").encode("latin-1")[:1]
        tail = rule.get("tail", "").encode("utf-8")
        if rule.get("unsized"):
            headers = [(k, v) for k, v in headers if k.lower() != "content-length"]
        elif not any(k.lower() == "content-length" for k, _ in headers):
            headers = headers + [("Content-Length", str(len(payload) + size + len(tail)))]
        self.wfile.write(self._status_and_headers(status, reason, headers) + payload)
        block = filler * 65536
        while size > 0:
            self.wfile.write(block[: min(size, len(block))])
            size -= len(block)
        self.wfile.write(tail)
        self.wfile.flush()

    def _handle(self):
        body = self._read_body()
        self.server.log.write({
            "method": self.command,
            "path": self.path,
            "headers": [[k, v] for k, v in self.headers.items()],
            "body_base64": base64.b64encode(body).decode("ascii"),
        })
        rule = self.server.script.take(self.command, self.path)
        if rule is None:
            rule = {"status": 404, "body": "no rule for %s %s" % (self.command, self.path)}
        if rule.get("delay"):
            time.sleep(float(rule["delay"]))
        self.close_connection = True
        if rule.get("silent"):
            self._wait_for_client_to_leave()
            return
        if "body_base64" in rule:
            payload = base64.b64decode(rule["body_base64"])
        else:
            payload = rule.get("body", "").encode("utf-8")
        headers = rule.get("headers", [])
        if isinstance(headers, dict):
            headers = list(headers.items())
        status = int(rule.get("status", 200))
        try:
            if rule.get("flood"):
                self._send_flood(status, rule.get("reason"), headers, rule, payload)
                return
            if rule.get("trickle"):
                if not any(k.lower() == "content-length" for k, _ in headers):
                    headers = headers + [("Content-Length", str(len(payload)))]
                self._send_trickle(status, rule.get("reason"), headers, payload, float(rule["trickle"]))
                return
        except OSError:
            return  # the client left, as a client that gives up does
        self.send_response(int(rule.get("status", 200)), rule.get("reason"))
        if not any(k.lower() == "content-length" for k, _ in headers):
            self.send_header("Content-Length", str(len(payload)))
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Connection", "close")
        self.end_headers()
        if "cut_after" in rule:
            payload = payload[: int(rule["cut_after"])]
        if self.command != "HEAD":
            self.wfile.write(payload)
        self.wfile.flush()

    do_GET = do_POST = do_PUT = do_DELETE = do_PATCH = do_HEAD = _handle


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        pass  # a client that goes away (a time-out test, a refused certificate) is no error here


def make_certs(folder):
    os.makedirs(folder, exist_ok=True)
    os.umask(0o077)
    ca_key = os.path.join(folder, "ca.key")
    ca = os.path.join(folder, "ca.pem")
    key = os.path.join(folder, "server.key")
    csr = os.path.join(folder, "server.csr")
    cert = os.path.join(folder, "server.pem")
    ext = os.path.join(folder, "server.ext")
    curve = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]

    def run(*args):
        subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

    try:
        run("req", "-x509", *curve, "-keyout", ca_key, "-out", ca, "-days", "2",
            "-subj", "/CN=EM_Tavelin test CA",
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
        run("req", "-new", *curve, "-keyout", key, "-out", csr, "-subj", "/CN=127.0.0.1")
        with open(ext, "w") as f:
            f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                    "basicConstraints=CA:FALSE\n"
                    "keyUsage=digitalSignature,keyEncipherment\n"
                    "extendedKeyUsage=serverAuth\n")
        run("x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-set_serial", "1",
            "-out", cert, "-days", "2", "-extfile", ext)
    finally:
        for leftover in (ca_key, csr, ext):
            if os.path.exists(leftover):
                os.remove(leftover)


def write_port_file(path, port):
    folder = os.path.dirname(os.path.abspath(path))
    fd, tmp = tempfile.mkstemp(dir=folder)
    with os.fdopen(fd, "w") as f:
        f.write("%d\n" % port)
    os.replace(tmp, path)


def main():
    parser = argparse.ArgumentParser(description="Scripted HTTP(S) server on 127.0.0.1 for tests.")
    parser.add_argument("--script")
    parser.add_argument("--log")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--port-file")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--make-certs", metavar="DIR")
    args = parser.parse_args()

    if args.make_certs:
        try:
            make_certs(args.make_certs)
        except subprocess.CalledProcessError as e:
            sys.stderr.write("http_fake: openssl failed: %s\n" % e.stderr.decode(errors="replace"))
            return 1
        return 0
    if not args.script or not args.log:
        parser.error("--script and --log are required")

    server = Server(("127.0.0.1", args.port), Handler)
    server.script = Script(args.script)
    server.log = Log(args.log)
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)

    def stop(*_):
        threading.Thread(target=server.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    port = server.server_address[1]
    if args.port_file:
        write_port_file(args.port_file, port)
    print("listening 127.0.0.1 %d" % port, flush=True)
    server.serve_forever(poll_interval=0.1)
    server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
