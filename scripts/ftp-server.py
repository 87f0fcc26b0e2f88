#!/usr/bin/python3
"""A private FTP server on 127.0.0.1 for the tests, the demo and the benchmarks (Debian's pyftpdlib).

    /usr/bin/python3 scripts/ftp-server.py --root DIR --user NAME --password-file FILE
        [--address IP] [--port N] [--port-file FILE] [--log FILE] [--no-mlsd] [--no-rename-over]
        [--no-rename] [--no-delete] [--no-dot-names] [--max-cons-per-ip N] [--rename-delay MS] [--rnfr-delay MS]
        [--throttle BYTES] [--listing endless|trickle]
        [--busy-once CMD[:CODE[-CODE]][@N],...]
        [--refuse-names NAME[:CODE][~MS],...]
        [--stop-after BYTES]
        [--no-size]
        [--refuse-first-logins N] [--refuse-every-login N]
        [--drop-rename-connection N] [--vanish-before-rename N]

One user, whose password is read from FILE (never given on the command line), with every right
inside DIR. It listens on 127.0.0.1 (or the --address given: the publication benchmark's server
behind a delayed link), on port N or else on a free port, and writes the port to
--port-file (placed atomically) once it accepts connections. Names are UTF-8. --no-mlsd takes the
MLSD and MLST commands away, for a server that only lists with LIST. --no-rename-over refuses to rename
onto an existing name, as IIS and other Windows servers do. --no-rename takes the right to rename away from
the user, as shop hosting accounts often do (RNFR is refused), and --no-delete the right to delete. --no-dot-names
refuses to store a file whose name begins with a dot (553), as many hosts' FTP daemons are set up. --max-cons-per-ip
takes at most N control connections from one address ("421 Too many connections" to the next). --rename-delay
answers each RNTO MS milliseconds late, as over a distant link, and --rnfr-delay each RNFR. --throttle moves data at
most BYTES a second each way, at a steady pace (never a rest longer than a sixteenth of a second), as a server on a
poor link trickles, and takes in about a second of an upload ahead of what it has read, as such a link leaves the rest
queued on the sender's side.
--listing makes every MLSD and LIST a listing that never ends: "endless" sends it as fast as it can, "trickle" one byte
at a time (at --throttle bytes a second, 16 unless given: a byte every 62 ms, far below any rate a listing is allowed,
and never a pause a loaded machine could take for a stop).
--busy-once answers the first use of each command named (RNFR, RNTO, DELE, STOR, ...), or its N-th use, with "550 The
process cannot access the file because it is being used by another process.", as a Windows host does while its
scanner holds a new file, or with the CODE given (450, say); every other use is taken as usual. Two codes (250-200)
answer it, without carrying it out, with a reply of two lines that begins with the first and ends with the other, as
a server out of step with its own replies.
--refuse-names answers every write onto a file of the NAME given (STOR to it, RNTO onto it, in any folder) with "550
Permission denied.", as a host where the user may not write that file, or with the CODE given; with ~MS only for MS
milliseconds from the first such answer (and to the first three writes, however late they come), as a Windows host
while another process holds the file for a moment. Hidden names written beside it are taken.
--stop-after stops reading an upload's data once BYTES of it have come, and never answers for that file, as a server
that has stopped taking bytes mid-file.
--no-size takes the SIZE command away.
--refuse-first-logins answers "421 Service not available, try later." to the greeting of the first N connections, and
--refuse-every-login to that of every Nth connection (the Nth, the 2Nth, ...), as a host that is busy now and then
does; the connection is closed after it. --drop-rename-connection closes the Nth connection without a word when it
asks to rename (RNFR), as a link that breaks does. --vanish-before-rename removes the file the Nth RNFR names before
answering it, as another client that removed it meanwhile. SIGTERM stops it.
"""
import argparse
import logging
import os
import signal
import socket
import sys
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import ActiveDTP, BufferedIteratorProducer, FTPHandler, PassiveDTP, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


class OwnSocketActiveDTP(ActiveDTP):
    """The connector of an active-mode data connection that only ever takes its own socket out of the IO loop.

    pyftpdlib (1.5.7, Debian 12) keeps the connector after it has handed its socket to the data channel, and
    closes it again when the session ends, quits or asks for its next data connection. Its socket is closed by
    then and the descriptor number may already belong to another client's control connection; unregistering
    that number takes the other client out of the IO loop, and that client then waits for ever for a reply.
    Under many parallel clients this stalled tests at random (upstream: giampaolo/pyftpdlib pull request 657).
    """

    def del_channel(self, map=None):
        if self.ioloop.socket_map.get(self._fileno) is self:
            super().del_channel(map)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password-file", required=True)
    parser.add_argument("--address", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--port-file")
    parser.add_argument("--log")
    parser.add_argument("--no-mlsd", action="store_true")
    parser.add_argument("--no-rename-over", action="store_true")
    parser.add_argument("--no-rename", action="store_true")
    parser.add_argument("--no-delete", action="store_true")
    parser.add_argument("--no-dot-names", action="store_true")
    parser.add_argument("--max-cons-per-ip", type=int, default=0)
    parser.add_argument("--rename-delay", type=int, default=0)
    parser.add_argument("--rnfr-delay", type=int, default=0)
    parser.add_argument("--throttle", type=int, default=0)
    parser.add_argument("--listing", choices=["endless", "trickle"])
    parser.add_argument("--busy-once", default="")
    parser.add_argument("--refuse-names", default="")
    parser.add_argument("--stop-after", type=int, default=0)
    parser.add_argument("--no-size", action="store_true")
    parser.add_argument("--refuse-first-logins", type=int, default=0)
    parser.add_argument("--refuse-every-login", type=int, default=0)
    parser.add_argument("--drop-rename-connection", type=int, default=0)
    parser.add_argument("--vanish-before-rename", type=int, default=0)
    args = parser.parse_args()

    busy = {}  # (command, use) -> code, or (first code, last code) of a reply out of step
    for item in filter(None, args.busy_once.split(",")):
        item, _, use = item.partition("@")
        command, _, code = item.partition(":")
        first, _, last = code.partition("-")
        answer = (int(first), int(last)) if last else int(code) if code else 550
        busy[(command.strip().upper(), int(use) if use else 1)] = answer
    uses = {}

    refused_names = {}  # name -> (code, milliseconds or None for good)
    for item in filter(None, args.refuse_names.split(",")):
        item, _, ms = item.partition("~")
        name, _, code = item.partition(":")
        refused_names[name.strip()] = (int(code) if code else 550, int(ms) if ms else None)
    first_refused = {}  # name -> when its first write was refused (monotonic seconds)
    times_refused = {}  # name -> writes refused

    def write_refused(path):
        """The answer that refuses a write onto `path`, or None when it is taken."""
        name = os.path.basename(path)
        if name not in refused_names:
            return None
        code, ms = refused_names[name]
        now = time.monotonic()
        since = first_refused.setdefault(name, now)
        if ms is not None and now - since >= ms / 1000.0 and times_refused.get(name, 0) >= 3:
            return None
        times_refused[name] = times_refused.get(name, 0) + 1
        if code == 550 and ms is None:
            return "550 Permission denied."
        if code == 550:
            return "550 The process cannot access the file because it is being used by another process."
        return "%d The file cannot be written now, try later." % code

    with open(args.password_file, encoding="utf-8") as f:
        password = f.read().strip()
    os.makedirs(args.root, exist_ok=True)

    if args.log:
        logging.basicConfig(filename=args.log, level=logging.INFO, format="%(asctime)s %(message)s")
    else:
        logging.basicConfig(level=logging.WARNING)

    authorizer = DummyAuthorizer()
    perm = "elradfmwMT"
    if args.no_rename:
        perm = perm.replace("f", "")
    if args.no_delete:
        perm = perm.replace("d", "")
    authorizer.add_user(args.user, password, os.path.abspath(args.root), perm=perm)

    connections = [0]

    class Handler(FTPHandler):
        def process_command(self, cmd, *args, **kwargs):
            uses[cmd] = uses.get(cmd, 0) + 1
            code = busy.get((cmd, uses[cmd]))
            if isinstance(code, tuple):
                self.respond("%d-The reply begins here.\r\n%d It ends under another number." % code)
                self.log_cmd(cmd, args[0] if args else "", code[1], "out of step")
                return None
            if code is not None:
                text = "The process cannot access the file because it is being used by another process."
                self.respond("%d %s" % (code, text))
                self.log_cmd(cmd, args[0] if args else "", code, text)
                return None
            if cmd in ("STOR", "RNTO") and args:
                answer = write_refused(args[0])
                if answer is not None:
                    self.respond(answer)
                    self.log_cmd(cmd, args[0], int(answer[:3]), answer[4:])
                    return None
            return FTPHandler.process_command(self, cmd, *args, **kwargs)

        def handle(self):
            connections[0] += 1
            n = connections[0]
            self._number = n
            if n <= args.refuse_first_logins or (args.refuse_every_login > 0 and n % args.refuse_every_login == 0):
                self.respond_w_warning("421 Service not available, try later.")
                self.close_when_done()
                return None
            return FTPHandler.handle(self)

        def ftp_RNFR(self, path):
            if args.drop_rename_connection > 0 and self._number == args.drop_rename_connection:
                self.close()
                return None
            if args.vanish_before_rename > 0 and uses.get("RNFR") == args.vanish_before_rename and os.path.isfile(path):
                os.remove(path)
            if args.rnfr_delay > 0:
                self.ioloop.call_later(args.rnfr_delay / 1000.0, FTPHandler.ftp_RNFR, self, path)
                return None
            return FTPHandler.ftp_RNFR(self, path)

        def ftp_RNTO(self, path):
            if args.rename_delay > 0:
                self.ioloop.call_later(args.rename_delay / 1000.0, self._rename_to, path)
                return None
            return self._rename_to(path)

        def _rename_to(self, path):
            if args.no_rename_over and self._rnfr and os.path.lexists(path):
                self._rnfr = None
                self.respond("550 Cannot create a file when that file already exists.")
                return None
            return FTPHandler.ftp_RNTO(self, path)

        def ftp_STOR(self, file, mode="w"):
            if args.no_dot_names and os.path.basename(file).startswith("."):
                self.respond_w_warning("553 Names beginning with a dot are not allowed.")
                return None
            return FTPHandler.ftp_STOR(self, file, mode)

        def _endless(self, path, cmd):
            def lines():
                n = 0
                while True:
                    n += 1
                    line = ("type=file;size=1;modify=20260101000000; f%09d.bmp\r\n" % n).encode()
                    if args.listing == "trickle":
                        for i in range(len(line)):
                            yield line[i:i + 1]
                    else:
                        yield line

            producer = BufferedIteratorProducer(lines())
            if args.listing == "trickle":
                producer.loops = 1
            self.push_dtp_data(producer, isproducer=True, cmd=cmd)
            return path

        def ftp_MLSD(self, path):
            return self._endless(path, "MLSD") if args.listing else FTPHandler.ftp_MLSD(self, path)

        def ftp_LIST(self, path):
            return self._endless(path, "LIST") if args.listing else FTPHandler.ftp_LIST(self, path)

    Handler.authorizer = authorizer
    Handler.encoding = "utf-8"
    Handler.banner = "EM_Tavelin test FTP server ready."
    Handler.passive_ports = None
    Handler.active_dtp = OwnSocketActiveDTP
    Handler.use_sendfile = False
    if args.throttle > 0 or args.listing == "trickle":
        class Throttled(ThrottledDTPHandler):
            """Moves the data at a steady pace: after each piece it rests as long as that piece takes at the rate.
            pyftpdlib's own throttle lets a second's worth through at once and then rests up to two seconds, a pause
            as long as the pause limit some tests set, which a loaded machine stretches past it."""
            read_limit = args.throttle if args.throttle > 0 else 0
            write_limit = args.throttle if args.throttle > 0 else 16

            def __init__(self, sock, cmd_channel):
                super().__init__(sock, cmd_channel)
                # Pieces of a sixteenth of a second at most, so no rest is longer.
                if self.read_limit:
                    self.ac_in_buffer_size = max(1, min(self.ac_in_buffer_size, self.read_limit // 16))
                if self.write_limit:
                    self.ac_out_buffer_size = max(1, min(self.ac_out_buffer_size, self.write_limit // 16))

            def _throttle_bandwidth(self, len_chunk, max_speed):
                if len_chunk <= 0:
                    return

                def unsleep():
                    self.add_channel(events=self.ioloop.READ if self.receive else self.ioloop.WRITE)

                self.del_channel()
                self._cancel_throttler()
                self._throttler = self.ioloop.call_later(len_chunk / max_speed, unsleep, _errback=self.handle_error)

        Handler.dtp_handler = Throttled
    if args.throttle > 0:
        class SmallWindow:
            """A data connection whose receive buffer is set before it connects. A poor link leaves what it cannot
            carry yet on the sender's side: the server's kernel offers about a second of an upload ahead of what the
            server has read (the kernel doubles the size asked), not the hundreds of kilobytes a loopback connection
            would grow its buffer to."""

            def create_socket(self, family, type):
                super().create_socket(family, type)
                self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, max(args.throttle // 2, 2048))

        class SmallPassiveDTP(SmallWindow, PassiveDTP):
            pass

        class SmallActiveDTP(SmallWindow, OwnSocketActiveDTP):
            pass

        Handler.passive_dtp = SmallPassiveDTP
        Handler.active_dtp = SmallActiveDTP
    if args.stop_after > 0:
        class Stopping(Handler.dtp_handler):
            """Takes the first --stop-after bytes of an upload, then reads no more of it and says nothing."""

            def recv(self, buffer_size):
                got = getattr(self, "_taken", 0)
                chunk = super().recv(min(buffer_size, args.stop_after - got))
                self._taken = got + len(chunk)
                if self._taken >= args.stop_after:
                    self.del_channel()
                return chunk

            def add_channel(self, map=None, events=None):
                # A throttle's rest that ends must not put a stopped transfer back to reading.
                if getattr(self, "_taken", 0) < args.stop_after:
                    super().add_channel(map, events)

        Handler.dtp_handler = Stopping
    left_out = set()
    if args.no_mlsd:
        left_out |= {"MLSD", "MLST"}
    if args.no_size:
        left_out.add("SIZE")
    if left_out:
        Handler.proto_cmds = {k: v for k, v in FTPHandler.proto_cmds.items() if k not in left_out}

    server = FTPServer((args.address, args.port), Handler)
    server.max_cons = 64
    if args.max_cons_per_ip > 0:
        server.max_cons_per_ip = args.max_cons_per_ip
    port = server.address[1]
    if args.port_file:
        tmp = args.port_file + ".tmp"
        with open(tmp, "w", encoding="ascii") as f:
            f.write("%d\n" % port)
        os.replace(tmp, args.port_file)
    print("listening %s %d" % (args.address, port), flush=True)

    def stop(*_):
        server.close_all()
        sys.exit(0)

    signal.signal(signal.SIGTERM, stop)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    main()
