"""The FTP server beside the simulated older controller (RFC 959, active mode).

With --ftp it listens on port 21 of another address of the simulator's
range (root is needed for the port; control FTPADDR answers the address,
or "ERR ..." when none could be bound). The login must match the
controller's objects 16.6 (user) and 16.8 (password). Commands: USER, PASS,
PORT, TYPE, STOR, RETR, QUIT. The data connection binds to the server's own
address before it connects to the client's PORT.

Faults:
  ftp_greet_multi   a multi-line greeting
  ftp_stor550       answer STOR with 550
  ftp_refuse_login  answer PASS with 530
  ftp_thirdparty    before the data connection, connect from another address
                    (127.0.0.77) and record whether the client closed it
"""

import re
import socket
import socketserver
import threading

CTRL = None
STORE = None


class Front:
    addr = None
    error = "FTP not started"


FRONT = Front()


class Handler(socketserver.StreamRequestHandler):
    def send(self, line):
        self.wfile.write((line + "\r\n").encode("latin-1"))
        self.wfile.flush()

    def log(self, **entry):
        CTRL.log(event="ftp", **entry)

    def data_connection(self):
        if self.port_addr is None:
            return None
        if CTRL.take("ftp_thirdparty"):
            other = socket.socket()
            try:
                other.bind(("127.0.0.77", 0))
                other.settimeout(10)
                other.connect(self.port_addr)
                closed = other.recv(1) == b""
            except OSError:
                closed = True
            finally:
                other.close()
            self.log(cmd="thirdparty", closed=closed)
        s = socket.socket()
        s.bind((FRONT.addr, 0))
        s.settimeout(15)
        s.connect(self.port_addr)
        return s

    def handle(self):
        self.connection.settimeout(30)
        self.user, self.logged_in, self.port_addr = None, False, None
        self.log(cmd="connect", peer=self.client_address[0])
        if CTRL.take("ftp_greet_multi"):
            self.send("220-Legacy simulator FTP")
            self.send("220-second line")
            self.send("220 ready")
        else:
            self.send("220 Legacy simulator FTP ready")
        try:
            for raw in self.rfile:
                line = raw.decode("latin-1").rstrip("\r\n")
                verb, _, arg = line.partition(" ")
                verb = verb.upper()
                self.log(cmd=verb, arg="****" if verb == "PASS" else arg, crlf=raw.endswith(b"\r\n"))
                if verb == "USER":
                    self.user = arg
                    self.send("331 Password required")
                elif verb == "PASS":
                    with CTRL.lock:
                        ok = self.user == CTRL.objects.get((16, 6, 0)) and arg == CTRL.objects.get((16, 8, 0))
                    ok = ok and not CTRL.take("ftp_refuse_login")
                    self.logged_in = ok
                    self.send("230 Logged in" if ok else "530 Login incorrect")
                elif verb == "QUIT":
                    self.send("221 Bye")
                    return
                elif not self.logged_in:
                    self.send("530 Not logged in")
                elif verb == "PORT":
                    m = re.match(r"^(\d+),(\d+),(\d+),(\d+),(\d+),(\d+)$", arg)
                    if not m or any(int(x) > 255 for x in m.groups()):
                        self.send("501 Bad PORT")
                        continue
                    n = [int(x) for x in m.groups()]
                    self.port_addr = ("%d.%d.%d.%d" % tuple(n[:4]), n[4] * 256 + n[5])
                    self.send("200 PORT ok")
                elif verb == "TYPE":
                    self.send("200 Type set")
                elif verb == "STOR":
                    if CTRL.take("ftp_stor550") or STORE.path(arg) is None:
                        self.send("550 Cannot store")
                        continue
                    self.send("150 Opening data connection")
                    s = self.data_connection()
                    chunks = []
                    while True:
                        d = s.recv(65536)
                        if not d:
                            break
                        chunks.append(d)
                    s.close()
                    data = b"".join(chunks)
                    STORE.write(arg, data)
                    self.log(cmd="stored", name=arg, size=len(data))
                    self.send("226 Transfer complete")
                elif verb == "RETR":
                    data = STORE.read(arg)
                    if data is None:
                        self.send("550 No such file")
                        continue
                    self.send("150 Opening data connection")
                    s = self.data_connection()
                    s.sendall(data)
                    s.close()
                    self.send("226 Transfer complete")
                else:
                    self.send("502 Not implemented")
        except OSError:
            pass


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def start(ctrl, store, _args, addr, addresses):
    global CTRL, STORE
    CTRL, STORE = ctrl, store
    for a in addresses:
        if a == addr:
            continue
        try:
            server = Server((a, 21), Handler)
        except PermissionError as e:
            FRONT.error = "port 21 needs root (%s)" % e
            return
        except OSError as e:
            FRONT.error = str(e)
            continue
        FRONT.addr = a
        threading.Thread(target=server.serve_forever, daemon=True).start()
        return


def control(_ctrl, words, _line):
    if words[0].upper() == "FTPADDR":
        return ("%s\nOK\n" % FRONT.addr) if FRONT.addr else "ERR %s\n" % FRONT.error
    return None
