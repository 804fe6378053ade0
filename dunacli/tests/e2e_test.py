"""End-to-end tests of the dunacli program against the simulated older
controller (sim/dunacli_peer): the web login through Debian's wget over
HTTPS, the media service over TCP and TLS, the menu, ejects and signals."""

import hashlib
import os
import pty
import re
import select
import shutil
import signal
import socket
import ssl
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

SOURCE = os.environ.get("KIV_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(SOURCE, "sim", "dunacli_peer"))
import peer  # noqa: E402

BIN = os.environ.get("DUNACLI_BIN", os.path.join(SOURCE, "build", "bin", "dunacli"))
# The test build whose wait for the media to connect (30 pauses of 100 ms in
# the delivered program) is a fifth as long.
SHORTWAIT_BIN = os.environ.get("DUNACLI_SHORTWAIT_BIN", os.path.join(SOURCE, "build", "tests", "dunacli_shortwait"))
SHORTWAIT_STEP_US = 20000
# The sleep recorder: preloaded, the program's fixed pauses return at once and
# are journaled (its polls still wait, woken by what they wait for).
SLEEP_RECORDER = os.environ.get("DUNACLI_SLEEP_RECORDER", "")
# The wake order library: preloaded, a thread that wakes another through a
# condition variable pauses until the woken one has acted.
WAKE_FIRST = os.environ.get("DUNACLI_WAKE_FIRST", "")
TOKEN = "Tok3nABCDEF12345"
# The newest TLS version the controller's web application serves unless a
# case says otherwise: TLS 1.2, as older controllers; each wget run of the
# login then ends about 40 ms sooner than against TLS 1.3 (see peer.WebApp).
OLDER_TLS = ssl.TLSVersion.TLSv1_2
# Carried into every run's otherwise fresh environment: a sanitizer build of
# the program reads its options from these (the order of a preloaded recorder
# before the sanitizer's runtime among them).
SANITIZER_OPTIONS = ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS")


def floppy_image():
    img = bytearray(1474560)
    boot = img
    boot[0:3] = b"\xEB\x3C\x90"
    struct.pack_into("<H", boot, 11, 512)
    boot[13] = 1
    struct.pack_into("<H", boot, 14, 1)
    boot[16] = 2
    struct.pack_into("<H", boot, 19, 2880)
    boot[21] = 0xF0
    struct.pack_into("<H", boot, 24, 18)
    struct.pack_into("<H", boot, 26, 2)
    boot[38] = 0x29
    boot[510:512] = b"\x55\xAA"
    for n in range(1, 2880):
        img[n * 512:n * 512 + 16] = ("fd block %05d" % n).encode().ljust(16, b".")
    return bytes(img)


def iso_image(blocks=64):
    img = bytearray(blocks * 2048)
    for n in range(blocks):
        img[n * 2048:n * 2048 + 16] = ("cd block %05d" % n).encode().ljust(16, b".")
    pvd = 16 * 2048
    img[pvd:pvd + 2048] = bytes(2048)
    img[pvd] = 1
    img[pvd + 1:pvd + 6] = b"CD001"
    img[pvd + 6] = 1
    return bytes(img)


def reads(blocks):
    """READ(10) steps named after their first block."""
    return [("read %d" % b, peer.cdb10(0x28, lba=b, count=n), b"") for b, n in blocks]


class Run:
    """One run of the program: a subprocess with piped or terminal input."""

    def __init__(self, args, cwd, env, tty=False, binary=BIN):
        self.output = b""
        if tty:
            self.pid, self.fd = pty.fork()
            if self.pid == 0:
                os.chdir(cwd)
                os.execve(binary, [binary] + args, env)
            self.proc = None
        else:
            self.proc = subprocess.Popen([binary] + args, cwd=cwd, env=env, stdin=subprocess.PIPE,
                                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            self.fd = self.proc.stdout.fileno()
        self.status = None

    def _pump(self, timeout):
        r, _, _ = select.select([self.fd], [], [], timeout)
        if not r:
            return False
        try:
            chunk = os.read(self.fd, 65536)
        except OSError:
            chunk = b""
        if not chunk:
            return None
        self.output += chunk
        return True

    def expect(self, pattern, timeout=30):
        end = time.time() + timeout
        rx = re.compile(pattern.encode() if isinstance(pattern, str) else pattern)
        while not rx.search(self.output):
            left = end - time.time()
            if left <= 0 or self._pump(left) is None:
                raise AssertionError("did not see %r in:\n%s" % (pattern, self.text()))
        return self.text()

    def send(self, text):
        if self.proc:
            self.proc.stdin.write(text.encode())
            self.proc.stdin.flush()
        else:
            os.write(self.fd, text.encode())

    def close_input(self):
        try:
            self.proc.stdin.close()
        except BrokenPipeError:
            pass

    def signal(self, sig):
        os.kill(self.proc.pid if self.proc else self.pid, sig)

    def wait(self, timeout=60):
        end = time.time() + timeout
        while True:
            if self.proc:
                rc = self.proc.poll()
                if rc is not None:
                    while self._pump(0.2):
                        pass
                    self.status = rc
                    for f in (self.proc.stdin, self.proc.stdout):
                        if f and not f.closed:
                            try:
                                f.close()
                            except OSError:
                                pass
                    return rc
            else:
                pid, st = os.waitpid(self.pid, os.WNOHANG)
                if pid:
                    while self._pump(0.2):
                        pass
                    self.status = os.waitstatus_to_exitcode(st)
                    os.close(self.fd)
                    return self.status
            if time.time() > end:
                self.signal(signal.SIGKILL)
                raise AssertionError("program did not end:\n" + self.text())
            self._pump(0.1)

    def text(self):
        return self.output.decode("latin-1")


class Controller(unittest.TestCase):
    """A fresh folder, media files and controller per test; certificates
    once per class, made when a case first needs them (the cases without a
    controller need none)."""

    made_certs = None
    certdir = None

    @property
    def certs(self):
        cls = type(self)
        if cls.made_certs is None:
            cls.certdir = tempfile.mkdtemp(prefix="dunacli-e2e-certs-")
            cls.made_certs = peer.make_certs(cls.certdir, key="p256")
        return cls.made_certs

    @classmethod
    def tearDownClass(cls):
        if cls.certdir:
            shutil.rmtree(cls.certdir, ignore_errors=True)
        cls.made_certs = cls.certdir = None

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="dunacli-e2e-")
        self.tmp = os.path.join(self.dir, "tmp")
        os.mkdir(self.tmp)
        os.mkdir(os.path.join(self.dir, "pauses"))  # the sleep recorder's journal
        self.floppy = floppy_image()
        self.iso = iso_image()
        with open(os.path.join(self.dir, "floppy.img"), "wb") as f:
            f.write(self.floppy)
        with open(os.path.join(self.dir, "test.iso"), "wb") as f:
            f.write(self.iso)
        self.web = None
        self.media = None
        self.peers = []  # every controller started, the last one in self.web and self.media
        self.runs = []

    def tearDown(self):
        for r in self.runs:
            if r.status is None:
                try:
                    r.signal(signal.SIGKILL)
                    r.wait(5)
                except Exception:
                    pass
        # Each web application's stop waits for its loop's next look: all
        # at once.
        stops = [threading.Thread(target=service.close) for pair in self.peers for service in pair]
        for t in stops:
            t.start()
        for t in stops:
            t.join()
        shutil.rmtree(self.dir, ignore_errors=True)

    def start(self, cd=None, fd=None, switches=(), rogue=False, user="admin", password="pw", rogue_media=False,
              host="127.0.0.1", max_tls=OLDER_TLS):
        self.media = peer.MediaService(TOKEN, self.certs, cd=cd, fd=fd, rogue=rogue_media, host=host)
        self.web = peer.WebApp(self.certs, user=user, password=password, cd_port=self.media.plain_port,
                               secure_port=self.media.secure_port, switches=switches, rogue=rogue, token=TOKEN,
                               host=host, max_tls=max_tls)
        self.peers.append((self.web, self.media))

    def launch(self, args, tty=False, extra_env=None, tmpdir=..., real_pauses=False, binary=None):
        """TMPDIR is the test's own folder unless tmpdir says otherwise (None:
        unset). real_pauses: the run waits its fixed pauses (a case about what
        happens meanwhile, such as the media connecting before the menu), as
        the test build that waits a fifth as long for the media to connect
        unless binary names another program."""
        binary = binary or (SHORTWAIT_BIN if real_pauses else BIN)
        r = Run(args, self.dir, self.environment(extra_env, tmpdir, real_pauses), tty=tty, binary=binary)
        self.runs.append(r)
        return r

    def environment(self, extra_env=None, tmpdir=..., real_pauses=False):
        """The environment of one run (see launch)."""
        env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TMPDIR": self.tmp, "LANG": "C"}
        env.update({name: os.environ[name] for name in SANITIZER_OPTIONS if name in os.environ})
        if SLEEP_RECORDER and not real_pauses:
            env["LD_PRELOAD"] = SLEEP_RECORDER
            env["KIV_SIM_STATE"] = os.path.join(self.dir, "pauses", "state")
        env.update(extra_env or {})
        if tmpdir is None:
            del env["TMPDIR"]
        elif tmpdir is not ...:
            env["TMPDIR"] = tmpdir
        return env

    def base_args(self, *more, user="admin", password="pw"):
        return ["-r", "127.0.0.1:%d" % self.web.port, "-u", user, "-p", password] + list(more)

    def own_tmpdir(self, name):
        """A TMPDIR of one run among several side by side (under tmps/)."""
        path = os.path.join(self.dir, "tmps", name)
        os.makedirs(path)
        return path

    def assert_work_files_gone(self, tmp=None):
        """tmp: the run's own TMPDIR (own_tmpdir), when not the test's."""
        self.assertEqual(os.listdir(tmp or self.tmp), [], "work folder left behind")
        left = sorted(set(os.listdir(self.dir)) - {"floppy.img", "test.iso", "tmp", "tmps", "ca.pem", "pauses"})
        self.assertEqual(left, [], "work files in the program's folder")

    def assert_reads(self, medium, image, block_size, blocks, media=None):
        """media: the controller's media service, when not the last one started."""
        for b, n in blocks:
            ans = [e for e in (media or self.media).of(medium, "answer") if e["name"] == "read %d" % b][0]
            self.assertEqual(ans["sense"], (0, 0, 0, 0))
            self.assertEqual(ans["data"], image[b * block_size:(b + n) * block_size])


FD_READS = [(0, 1), (1, 8), (2879, 1)]
CD_READS = [(16, 1), (20, 4), (63, 1)]


def fd_script(end="hold"):
    steps = [("first", peer.cdb10(0x00), b""), ("tur", peer.cdb10(0x00), b""),
             ("capacity", peer.cdb10(0x25), b"")] + reads(FD_READS) + \
            [("write", peer.cdb10(0x2A, lba=5, count=1), b"\xAB" * 512)]
    return peer.MediumScript(steps, end=end)


def cd_script(end="hold"):
    steps = [("first", peer.cdb10(0x00), b""), ("tur", peer.cdb10(0x00), b""), ("tur2", peer.cdb10(0x00), b""),
             ("capacity", peer.cdb10(0x25), b""),
             ("toc", peer.cdb10(0x43, byte6=0, count=20), b"")] + reads(CD_READS)
    return peer.MediumScript(steps, end=end)


class MediaTests(Controller):
    def serve_both_and_stop(self, *flags, web_host="127.0.0.1", max_tls=OLDER_TLS, tls_version="TLSv1.2"):
        """tls_version: the TLS version every request of the login came over."""
        self.start(cd=cd_script(), fd=fd_script(), max_tls=max_tls)
        r = self.launch(self.base_args("-c", "test.iso", "-f", "floppy.img", *flags))
        self.media.wait_for(lambda e: e["medium"] == "cd" and e["kind"] == "script_done")
        self.media.wait_for(lambda e: e["medium"] == "fd" and e["kind"] == "script_done")
        r.expect(r"1\.Floppy/USB  \n2\.Cdrom/DVD  \n")
        r.send("1\n")
        r.expect("Stop Floppy/USB Redirection received")
        r.expect(r"Floppy/USB is not redirected at this time \.\.\n1\.Cdrom/DVD  \n")
        r.send("1\n")
        self.assertEqual(r.wait(), 0, r.text())
        out = r.text()
        self.assertIn("Virtual Media Command Line Interface Version 2.9", out)
        self.assertIn("Redirecting Image... test.iso", out)
        self.assertIn("Redirecting Image... floppy.img", out)
        self.assert_reads("fd", self.floppy, 512, FD_READS)
        self.assert_reads("cd", self.iso, 2048, CD_READS)
        fd = {e["name"]: e for e in self.media.of("fd", "answer")}
        self.assertEqual(fd["first"]["sense"], (1, 6, 0x28, 0))
        self.assertEqual(fd["capacity"]["data"], bytes.fromhex("00000b3f00000200"))
        self.assertEqual(fd["write"]["sense"], (0, 0, 0, 0))
        with open(os.path.join(self.dir, "floppy.img"), "rb") as f:
            self.assertEqual(f.read()[5 * 512:6 * 512], b"\xAB" * 512)
        cd = {e["name"]: e for e in self.media.of("cd", "answer")}
        self.assertEqual(cd["first"]["sense"], (0, 0, 0, 0))
        self.assertEqual(cd["tur"]["sense"], (1, 6, 0x28, 0))
        self.assertEqual(cd["capacity"]["data"], bytes.fromhex("0000003f00000800"))
        self.assertEqual(cd["toc"]["data"][:4], bytes.fromhex("00120101"))
        # Each medium authenticated on its own connection with the token.
        for m in ("cd", "fd"):
            auth = self.media.of(m, "auth")
            self.assertEqual(len(auth), 1)
            self.assertEqual(auth[0]["raw"][63:79], TOKEN.encode())
            self.media.wait_for(lambda e, m=m: e["medium"] == m and e["kind"] == "closed")
        self.assertEqual([p.rsplit("/", 1)[1] for p in self.web.paths()],
                         ["login.htm", "login.htm", "create.asp", "getsessiontoken.asp", "getvmediacfg.asp",
                          "logout.asp"])
        self.assertEqual({e["tls"] for e in self.web.journal}, {tls_version})
        self.assert_work_files_gone()
        return r, self.media.of("cd", "auth")[0]["tls"]

    def test_plain_media(self):
        r, tls = self.serve_both_and_stop()
        self.assertFalse(tls)
        self.assertIn("Warning (6): - The server's certificate is not verified", r.text())

    def test_tls_media(self):
        r, tls = self.serve_both_and_stop("-e")
        self.assertTrue(tls)

    def test_verified_server(self):
        shutil.copy(self.certs["ca.pem"], os.path.join(self.dir, "ca.pem"))
        # The newest TLS version here, which the other cases' login does not meet.
        r, tls = self.serve_both_and_stop("-e", "-S", "ca.pem", max_tls=None, tls_version="TLSv1.3")
        self.assertTrue(tls)
        self.assertNotIn("not verified", r.text())
        self.assertIn("verifycert - Common Name on certificate: localhost", r.text())
        hosts = [e["host"] for e in self.web.journal]
        self.assertTrue(hosts[0].startswith("127.0.0.1:"), hosts)
        self.assertGreater(len(hosts), 1, "no request went to the certificate's name")
        self.assertTrue(all(h.startswith("localhost:") for h in hosts[1:]), hosts)

    def test_verified_media_connection_refuses_another_certificate(self):
        shutil.copy(self.certs["ca.pem"], os.path.join(self.dir, "ca.pem"))
        # Without -S a service with the same certificate is used unverified:
        # that run goes beside the verified one, against its own controller.
        self.start(cd=cd_script(), rogue_media=True)
        unverified_media = self.media
        unverified = self.launch(self.base_args("-c", "test.iso", "-e"), tmpdir=self.own_tmpdir("unverified"))
        self.start(cd=cd_script(), rogue_media=True)
        r = self.launch(self.base_args("-c", "test.iso", "-e", "-S", "ca.pem"))
        self.assertEqual(r.wait(), 4, r.text())
        self.assertIn("Unable to create SSL socket for media redirection", r.text())
        self.assertIn("CDROM Redirection:Unable to connect to CDROM Server", r.text())
        self.assertEqual(self.media.of("cd", "auth"), [])
        unverified_media.wait_for(lambda e: e["medium"] == "cd" and e["kind"] == "script_done")
        unverified.expect(r"1\.Cdrom/DVD")
        unverified.send("1\n")
        self.assertEqual(unverified.wait(), 0, unverified.text())

    def test_eject_of_last_image_ends_with_status_1(self):
        # While the menu waits (the eject watcher stops the medium: the eject
        # is sent once the menu is shown), and before the menu is first shown.
        # The two run side by side, each against its own controller and with
        # its own TMPDIR.
        cases = ((True, "Stop CD/DVD Redirection received... "), (False, "No media is redirected"))
        runs = []
        for at_menu, _ in cases:
            s = cd_script(end="eject")
            s.go = threading.Event() if at_menu else None
            self.start(cd=s)
            tmp = self.own_tmpdir("at_menu" if at_menu else "before_menu")
            # Otherwise the eject comes while the program waits for the media to connect.
            runs.append((s, self.media, tmp, self.launch(self.base_args("-c", "test.iso", "-e"), tmpdir=tmp,
                                                         real_pauses=not at_menu)))
        for (at_menu, text), (s, media, tmp, r) in zip(cases, runs):
            with self.subTest(at_menu=at_menu):
                if at_menu:
                    r.expect(r"1\.Cdrom/DVD")
                    s.go.set()
                self.assertEqual(r.wait(), 1, r.text())
                self.assertIn("CD Eject command issued. Closing the CDROM Image Redirection ", r.text())
                self.assertIn(text, r.text())
                # The peer journals the answer when it has read it, which may
                # come after the program's end.
                eject = media.wait_for(lambda e: e["medium"] == "cd" and e["kind"] == "answer"
                                       and e["name"] == "eject", timeout=10)
                self.assertEqual(eject["sense"], (0, 0, 0, 0))
                self.assert_work_files_gone(tmp)

    def test_eject_answer_arrives_before_the_watcher_stops_the_medium(self):
        # Woken by the eject, the watcher stops the medium (and shuts its
        # connection down) before the redirection thread goes on: the answer
        # must already be sent by then.
        self.assertTrue(WAKE_FIRST and os.path.exists(WAKE_FIRST), "no wake order library: %r" % WAKE_FIRST)
        media = (("cd", "-c", "test.iso", cd_script, "1.Cdrom/DVD", "CD Eject command issued",
                  "Stop CD/DVD Redirection received"),
                 ("fd", "-f", "floppy.img", fd_script, "1.Floppy/USB", "Floppy Eject command issued",
                  "Stop Floppy/USB Redirection received"))
        preload = " ".join(p for p in (SLEEP_RECORDER, WAKE_FIRST) if p)
        # The four runs go side by side, each against its own controller: the
        # wake order's pauses are waited once for all of them.
        cases = [(m, f) for m in media for f in ((), ("-e",))]
        runs = []
        for (medium, option, path, script_of, menu, ejected, stopped), flags in cases:
            s = script_of(end="eject")
            s.go = threading.Event()
            self.start(**{medium: s})
            runs.append((s, self.media, self.launch(self.base_args(option, path, *flags),
                                                    extra_env={"LD_PRELOAD": preload})))
        for ((medium, option, path, script_of, menu, ejected, stopped), flags), (s, _, r) in zip(cases, runs):
            with self.subTest(medium=medium, flags=flags, step="menu"):
                r.expect(re.escape(menu))
                s.go.set()
        for ((medium, option, path, script_of, menu, ejected, stopped), flags), (s, service, r) in zip(cases, runs):
            with self.subTest(medium=medium, flags=flags):
                self.assertEqual(r.wait(), 1, r.text())
                self.assertIn(ejected, r.text())
                self.assertIn(stopped, r.text())
                eject = service.wait_for(lambda e, m=medium: e["medium"] == m and e["kind"] in ("answer", "error")
                                         and e.get("name", "eject") == "eject", timeout=10)
                self.assertEqual((eject["kind"], eject.get("sense")), ("answer", (0, 0, 0, 0)), eject)
                self.assertEqual(service.of(medium, "auth")[0]["tls"], bool(flags))

    def test_floppy_eject_leaves_cd_running(self):
        self.start(cd=cd_script(), fd=fd_script(end="eject"))
        r = self.launch(self.base_args("-c", "test.iso", "-f", "floppy.img"))
        r.expect("Floppy Eject command issued")
        r.expect(r"Floppy/USB is not redirected at this time \.\.\n1\.Cdrom/DVD  \n")
        r.send("1\n")
        self.assertEqual(r.wait(), 0, r.text())

    def test_ipv6_controller(self):
        # the written-out form is longer than 32 characters: it must reach the
        # media connection whole, with TLS too
        forms = ("::1", "0000:0000:0000:0000:0000:0000:0000:0001")
        cases = [(a, f) for a in forms for f in ((), ("-e",))]
        # The cases run side by side, each against its own controller.
        runs = []
        for address, flags in cases:
            self.start(cd=cd_script(), fd=fd_script(), host="::1")
            runs.append((self.web, self.media,
                         self.launch(["-r", "[%s]:%d" % (address, self.web.port), "-u", "admin", "-p", "pw", "-c",
                                      "test.iso", "-f", "floppy.img"] + list(flags))))
        for (address, flags), (web, media, r) in zip(cases, runs):
            with self.subTest(address=address, flags=flags):
                media.wait_for(lambda e: e["medium"] == "fd" and e["kind"] == "script_done")
                media.wait_for(lambda e: e["medium"] == "cd" and e["kind"] == "script_done")
                r.expect(r"2\.Cdrom/DVD")
                r.send("1\n")
                r.expect(r"1\.Cdrom/DVD")
                r.send("1\n")
                self.assertEqual(r.wait(), 0, r.text())
                self.assert_reads("cd", self.iso, 2048, CD_READS, media)
                self.assertTrue(web.journal, "the web server saw no request")
                self.assertTrue(all(e["host"].startswith("[%s]:" % address) for e in web.journal))

    def test_cd_eject_while_the_floppy_runs(self):
        s = cd_script(end="eject")
        s.go = threading.Event()
        self.start(cd=s, fd=peer.MediumScript([], end="hold"))
        r = self.launch(self.base_args("-c", "test.iso", "-f", "floppy.img"))
        # The eject comes once the main thread's menu is shown (and with it
        # the eject watcher started).
        r.expect(r"1\.Floppy/USB  \n2\.Cdrom/DVD  \n")
        s.go.set()
        r.expect("CD Eject command issued")
        # The eject watcher shows the menu again, with its own floppy line.
        r.expect(r"CD/DVD is not redirected at this time \.\.\n1\.Floppy/USB \n")
        r.send("1\n")
        self.assertEqual(r.wait(), 0, r.text())
        self.assertEqual(r.text().count("Enter the Media to be stopped"), 2)

    def test_ram_image_mode_for_an_empty_floppy_path(self):
        self.start(fd=peer.MediumScript([("tur", peer.cdb10(0x00), b"")], end="hold"))
        r = self.launch(self.base_args("-f", ""))
        r.expect(r"1\.Floppy/USB  \n")
        # Authenticated, then nothing more is served on the connection.
        self.media.wait_for(lambda e: e["medium"] == "fd" and e["kind"] == "auth")
        time.sleep(0.5)
        self.assertEqual(self.media.of("fd", "answer"), [])
        r.send("1\n")
        self.assertEqual(r.wait(), 0, r.text())
        self.assertIn("Redirecting Floppy/USB drive.. ", r.text())

    def blocked_in_receive(self, *flags):
        self.start(cd=peer.MediumScript([], end="hold"))
        r = self.launch(self.base_args("-c", "test.iso", *flags))
        self.media.wait_for(lambda e: e["kind"] == "script_done")
        r.expect(r"1\.Cdrom/DVD")
        started = time.time()
        r.send("1\n")
        self.assertEqual(r.wait(), 0, r.text())
        self.assertLess(time.time() - started, 10)
        self.media.wait_for(lambda e: e["kind"] == "closed")

    def test_blocked_medium_stops_over_tcp(self):
        self.blocked_in_receive()

    def test_blocked_medium_stops_over_tls(self):
        self.blocked_in_receive("-e")

    def test_end_of_input_keeps_serving_until_sigterm(self):
        self.start(cd=cd_script(), fd=fd_script())
        r = self.launch(self.base_args("-c", "test.iso", "-f", "floppy.img"))
        r.close_input()
        self.media.wait_for(lambda e: e["medium"] == "cd" and e["kind"] == "script_done")
        self.media.wait_for(lambda e: e["medium"] == "fd" and e["kind"] == "script_done")
        time.sleep(0.5)
        self.assertIsNone(r.proc.poll(), "the program ended at end of input")
        self.assertEqual(self.media.of("cd", "closed"), [])
        r.signal(signal.SIGTERM)
        self.assertEqual(r.wait(), 0, r.text())
        self.assertIn("Stop CD/DVD Redirection received", r.text())
        self.assertIn("Stop Floppy/USB Redirection received", r.text())
        self.assert_work_files_gone()

    def test_media_that_all_fail_by_themselves(self):
        self.start(cd=peer.MediumScript(ack=2, holder=b"10.1.2.3"), fd=peer.MediumScript(ack=3))
        # Both media fail while the program waits for them to connect.
        started = time.monotonic()
        r = self.launch(self.base_args("-c", "test.iso", "-f", "floppy.img"), real_pauses=True)
        self.assertEqual(r.wait(), 4, r.text())
        # The failures do not cut the (test build's) wait short.
        self.assertGreaterEqual(time.monotonic() - started, 30 * SHORTWAIT_STEP_US / 1e6)
        out = r.text()
        self.assertIn("CDROM redirection is on from client with IP  :   10.1.2.3  \n", out)
        self.assertIn("Authentication failed. USB Key/Floppy Redirection \n", out)
        self.assertIn("No media is redirected...Quiting... ", out)

    def test_the_delivered_build_waits_three_seconds_for_the_media(self):
        # The program's pauses as the sleep recorder journals them: the wait
        # for the media to connect is all of them in a run without a menu.
        # The two builds run side by side, each against its own controller and
        # with its own journal.
        cases = ((BIN, 100000), (SHORTWAIT_BIN, SHORTWAIT_STEP_US))
        runs = []
        for binary, _ in cases:
            state = os.path.join(self.dir, "pauses", os.path.basename(binary))
            self.start(cd=peer.MediumScript([], end="hold"))
            runs.append((state + ".journal", self.launch(self.base_args("-c", "test.iso"), binary=binary,
                                                         extra_env={"KIV_SIM_STATE": state})))
        for (binary, step_us), (journal, r) in zip(cases, runs):
            with self.subTest(binary=os.path.basename(binary)):
                r.expect(r"1\.Cdrom/DVD")
                r.send("1\n")
                self.assertEqual(r.wait(), 0, r.text())
                with open(journal) as f:
                    pauses = f.read().split("\n")
                self.assertEqual(pauses, ["sleep us=%d" % step_us] * 30 + [""])

    def test_requests_outside_the_media_touch_nothing(self):
        lba_out = (1, 5, 0x21, 0)
        fd_steps = [("first", peer.cdb10(0x00), b""), ("tur", peer.cdb10(0x00), b"")]
        fd_cases = [("write %d+%d" % (b, n), peer.cdb10(0x2A, lba=b, count=n), b"\xEE" * 512 * n)
                    for b, n in ((2880, 1), (4000000, 1), (2879, 2), (0xFFFFFFFF, 1))]
        fd_cases += [("read %d+%d" % (b, n), peer.cdb10(0x28, lba=b, count=n), b"")
                     for b, n in ((2880, 1), (2872, 9), (0xFFFFFFFF, 2))]
        cd_cases = [("read %d+%d" % (b, n), peer.cdb10(0x28, lba=b, count=n), b"")
                    for b, n in ((64, 1), (60, 5), (0xFFFFFFFF, 1))]
        self.start(cd=peer.MediumScript([("first", peer.cdb10(0x00), b"")] + cd_cases),
                   fd=peer.MediumScript(fd_steps + fd_cases + [("last", peer.cdb10(0x2A, lba=2879, count=1),
                                                                b"\xEE" * 512)]))
        r = self.launch(self.base_args("-c", "test.iso", "-f", "floppy.img"))
        self.media.wait_for(lambda e: e["medium"] == "cd" and e["kind"] == "script_done")
        self.media.wait_for(lambda e: e["medium"] == "fd" and e["kind"] == "script_done")
        r.expect(r"2\.Cdrom/DVD  \n")
        r.send("1\n")
        r.expect(r"1\.Cdrom/DVD  \n")
        r.send("1\n")
        self.assertEqual(r.wait(), 0, r.text())
        for medium, cases in (("fd", fd_cases), ("cd", cd_cases)):
            answers = {e["name"]: e for e in self.media.of(medium, "answer")}
            for name, _, _ in cases:
                self.assertEqual(answers[name]["sense"], lba_out, (medium, name))
                self.assertEqual(answers[name]["data"], b"", (medium, name))
        # The image keeps its size and every byte but the last block's, which
        # a request inside it did write.
        answers = {e["name"]: e for e in self.media.of("fd", "answer")}
        self.assertEqual(answers["last"]["sense"], (0, 0, 0, 0))
        with open(os.path.join(self.dir, "floppy.img"), "rb") as f:
            after = f.read()
        self.assertEqual(len(after), 1474560)
        self.assertEqual(after[:2879 * 512], self.floppy[:2879 * 512])
        self.assertEqual(after[2879 * 512:], b"\xEE" * 512)

    def test_oversized_and_bad_signature_packets_end_the_medium(self):
        cases = (("oversize", "Oversized packet received"), ("badsig", "Wrong Signature received"))
        # The two run side by side, each against its own controller.
        runs = []
        for end, _ in cases:
            self.start(cd=peer.MediumScript([], end=end))
            runs.append(self.launch(self.base_args("-c", "test.iso", "-e")))
        for (end, text), r in zip(cases, runs):
            with self.subTest(end=end):
                r.expect(text)
                r.expect(r"1\.Cdrom/DVD")
                r.send("1\n")
                self.assertEqual(r.wait(), 0, r.text())


class LoginTests(Controller):
    def fails(self, args, status, text, **start):
        self.start(**start)
        r = self.launch(args if args is not None else self.base_args("-c", "test.iso"))
        self.assertEqual(r.wait(), status, r.text())
        self.assertIn(text, r.text())
        self.assert_work_files_gone()
        return r

    def test_each_login_failure(self):
        cases = [
            (("no_priv",), 111, "Error (1): Unable to connect to the Server : Unable to find Session Cookie Info"),
            (("no_test_cookie",), 111, "Error (1): Unable to connect to the Server : Invalid Cookie file got"),
            (("big_create",), 122, "Error (5): Buffer over flow during create.asp file read"),
            (("token_no_end",), 111, "Error (1): Unable to connect to the Server : \n"),
            (("long_token",), 122, "Error (5): Buffer over flow\n"),
            (("no_port",), 111, "Unable to get the VMedia Configurations\n"),
            (("refuse_login",), 111, "Error (1): Unable to connect to the Server : 127.0.0.1\n"),
        ]
        # The cases run side by side, each against its own controller and
        # with its own TMPDIR.
        runs = []
        for switches, status, text in cases:
            tmp = self.own_tmpdir(switches[0])
            self.start(switches=switches)
            runs.append((tmp, self.launch(self.base_args("-c", "test.iso"), tmpdir=tmp)))
        for (switches, status, text), (tmp, r) in zip(cases, runs):
            with self.subTest(switches=switches):
                self.assertEqual(r.wait(), status, r.text())
                self.assertIn(text, r.text())
                self.assert_work_files_gone(tmp)

    def test_wrong_password_and_encoded_credentials(self):
        # The encoded credentials' run goes beside the wrong password's, against
        # its own controller and with its own TMPDIR.
        self.start(cd=peer.MediumScript([], end="close"), user="ad&m=n+x", password="p w%&")
        encoded_web = self.web
        r = self.launch(self.base_args("-c", "test.iso", user="ad&m=n+x", password="p w%&"),
                        tmpdir=self.own_tmpdir("encoded"))
        self.fails(None, 111, "Unable to connect to the Server : 127.0.0.1", password="other")
        r.expect(r"1\.Cdrom/DVD")
        r.send("1\n")
        self.assertEqual(r.wait(), 0, r.text())
        login = [e for e in encoded_web.journal if e["path"].endswith("create.asp")][0]
        self.assertEqual(login["content_type"], "application/x-www-form-urlencoded")
        # The journal keeps the password masked and the digest of its form-encoded text.
        self.assertNotIn(b"p w", login["body"])
        self.assertIn(b"&WEBVAR_PASSWORD=********&", login["body"])
        self.assertEqual(login["password_sha256"], hashlib.sha256(b"p+w%25%26").hexdigest())

    def wait_for_token_request(self, web=None):
        """web: the controller's web application, when not the last one started."""
        deadline = time.time() + 20
        while not any(p.endswith("getsessiontoken.asp") for p in (web or self.web).paths()):
            self.assertLess(time.time(), deadline)
            time.sleep(0.05)

    def test_stop_during_the_login_removes_the_work_folder(self):
        self.start(switches=("slow_token",))
        r = self.launch(self.base_args("-c", "test.iso"))
        self.wait_for_token_request()
        self.assertEqual(len(os.listdir(self.tmp)), 1)
        r.signal(signal.SIGTERM)
        self.assertEqual(r.wait(10), 128 + signal.SIGTERM, r.text())
        self.assert_work_files_gone()

    def test_work_folder_follows_tmpdir(self):
        # The work folder is made under TMPDIR; /tmp when TMPDIR is unset, empty
        # or too long for a path. wget runs inside it, so its folder is found
        # as the working folder of the program's child while the login waits.
        cases = (("TMPDIR", None), ("unset", "/tmp"), ("empty", "/tmp"), ("too long", "/tmp"))
        values = {"TMPDIR": self.tmp, "unset": None, "empty": "", "too long": "/x" * 2100}
        # The cases run side by side, each against its own controller.
        runs = []
        for what, _ in cases:
            self.start(switches=("slow_token",))
            runs.append((self.web, self.launch(self.base_args("-c", "test.iso"), tmpdir=values[what])))
        for (what, parent), (web, r) in zip(cases, runs):
            with self.subTest(tmpdir=what):
                parent = parent or self.tmp
                self.wait_for_token_request(web)
                pid = r.proc.pid
                with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
                    children = f.read().split()
                self.assertEqual(len(children), 1, children)
                folder = os.readlink("/proc/%s/cwd" % children[0])
                self.assertEqual(os.path.dirname(folder), parent)
                self.assertTrue(os.path.basename(folder).startswith("dunacli-"), folder)
                self.assertEqual(os.stat(folder).st_mode & 0o777, 0o700)
                r.signal(signal.SIGTERM)
                self.assertEqual(r.wait(10), 128 + signal.SIGTERM, r.text())
                self.assertFalse(os.path.exists(folder))

    def test_unreachable_server(self):
        r = self.launch(["-r", "127.0.0.1:1", "-u", "a", "-p", "b", "-c", "test.iso"])
        self.assertEqual(r.wait(), 111)
        self.assertIn("Error (7):Could not connect to Server", r.text())
        self.assert_work_files_gone()

    def test_bad_certificate_answered_no(self):
        shutil.copy(self.certs["ca.pem"], os.path.join(self.dir, "ca.pem"))
        self.start(rogue=True)
        r = self.launch(self.base_args("-c", "test.iso", "-S", "ca.pem"))
        r.expect("Enter \"Yes\" to Continue or Any other key to quit.  ")
        r.send("no\n")
        self.assertEqual(r.wait(), 113, r.text())
        self.assertIn("Quiting since Certificate Validation failed. ", r.text())
        self.assertNotIn("create.asp", " ".join(self.web.paths()))
        self.assert_work_files_gone()

    def test_bad_certificate_answered_yes(self):
        shutil.copy(self.certs["ca.pem"], os.path.join(self.dir, "ca.pem"))
        self.start(rogue=True, cd=peer.MediumScript([], end="hold"))
        r = self.launch(self.base_args("-c", "test.iso", "-S", "ca.pem", "-e"))
        r.expect("Enter \"Yes\" to Continue")
        r.send("yes\n")
        r.expect("Warning \\(6\\): - The server's certificate is not verified")
        r.expect(r"1\.Cdrom/DVD")
        r.send("1\n")
        self.assertEqual(r.wait(), 0, r.text())
        hosts = [e["host"] for e in self.web.journal]
        self.assertTrue(hosts, "the web server saw no request")
        self.assertTrue(all(h.startswith("127.0.0.1:") for h in hosts), hosts)
        self.assertNotIn("verifycert", r.text())


class CommandLineTests(Controller):
    def test_statuses_without_a_controller(self):
        cases = [
            ([], 2, "Error (3): Command line Error : Invalid No of Arguments\n \n\nUsage 1: dunacli"),
            (["-v"], 0, "Virtual Media Command Line Interface Version 2.9\n"),
            (["-h"], 0, "Usage 2: dunacli -i \n"),
            (["-u", "x", "-h"], 0, "Description:"),
            (["-r", "10.0.0.5:", "-u", "a", "-p", "b", "-c", "x"], 2, " Invalid IP address and port No"),
            (["-r", "myhost", "-u", "a", "-p", "b", "-c", "x"], 2, " Invalid IP address \n"),
            (["-r", "127.0.0.1:0", "-u", "a", "-p", "b", "-c", "x"], 2, " Invalid IP address and port No"),
            (["-r", "127.0.0.1:70000", "-u", "a", "-p", "b", "-c", "x"], 2, " Invalid IP address and port No"),
            (["-x"], 2, "Invalid command line arguments "),
            (["-r"], 2, " No ip is provided "),
        ]
        for args, status, text in cases:
            with self.subTest(args=args):
                r = self.launch(args)
                self.assertEqual(r.wait(), status, r.text())
                self.assertIn(text, r.text())

    def test_runs_keep_the_sanitizer_options(self):
        given = {name: os.environ.get(name) for name in SANITIZER_OPTIONS}
        self.assertTrue(SLEEP_RECORDER, "the suite names the sleep recorder")
        for real_pauses in (False, True):
            with self.subTest(real_pauses=real_pauses):
                env = self.environment(real_pauses=real_pauses)
                self.assertEqual(env.get("LD_PRELOAD"), None if real_pauses else SLEEP_RECORDER)
                for name in SANITIZER_OPTIONS:
                    self.assertEqual(env.get(name), given[name], name)
                # A sanitizer build stops before main when its options are lost.
                r = self.launch(["-v"], real_pauses=real_pauses)
                self.assertEqual(r.wait(), 0, r.text())
                self.assertIn("Virtual Media Command Line Interface Version 2.9\n", r.text())
        probe = {name: "probe_%s=1" % name.lower() for name in SANITIZER_OPTIONS}
        saved = {name: os.environ.pop(name, None) for name in SANITIZER_OPTIONS}
        try:
            os.environ.update(probe)
            env = self.environment()
        finally:
            for name, value in saved.items():
                if value is None:
                    os.environ.pop(name, None)
                else:
                    os.environ[name] = value
        self.assertEqual({name: env.get(name) for name in SANITIZER_OPTIONS}, probe)

    def test_run_without_media(self):
        shutil.copy(self.certs["ca.pem"], os.path.join(self.dir, "ca.pem"))
        self.start()
        r = self.launch(["-r", "127.0.0.1:%d" % self.web.port, "-u", "admin", "-p", "pw", "-S", "ca.pem"])
        self.assertEqual(r.wait(), 0, r.text())
        self.assertIn("No media is redirected...Quiting... ", r.text())
        self.assertTrue(self.web.paths()[-1].endswith("logout.asp"))
        self.assert_work_files_gone()

    def test_manual_page(self):
        manpath = os.path.join(SOURCE, "dunacli", "man")
        r = self.launch(["-m"], extra_env={"MANPATH": manpath, "MANWIDTH": "80"})
        self.assertEqual(r.wait(), 0, r.text())
        self.assertIn("dunacli", r.text())
        self.assertIn("-r", r.text())
        t = self.launch(["-m"], tty=True, extra_env={"MANPATH": manpath, "PAGER": "cat", "MANPAGER": "cat",
                                                   "TERM": "dumb"})
        self.assertEqual(t.wait(), 0, t.text())
        self.assertIn("virtual", t.text().lower())

    def test_interactive_mode_under_a_terminal(self):
        self.start(cd=cd_script())
        r = self.launch(["-i"], tty=True)
        r.expect("Enter the choice : ")
        r.send("1\n")
        r.expect("IP Address :")
        r.send("127.0.0.1\n")
        r.expect(r"Port Num\[Press enter for Default port\]: ")
        r.send("%d\n" % self.web.port)
        r.expect("Username:")
        r.send("admin\n")
        r.expect("Password:")
        r.send("pw\n")
        r.expect("4.Quit ")
        r.send("2\n")
        r.expect("CD/DVD Path:")
        r.send("test.iso\n")
        self.media.wait_for(lambda e: e["kind"] == "script_done")
        r.expect(r"1\.Cdrom/DVD  \r?\n")
        r.send("1\n")
        self.assertEqual(r.wait(), 0, r.text())
        self.assertNotIn("pw\r\n", r.text().split("Password:", 1)[1][:8])
        self.assert_reads("cd", self.iso, 2048, CD_READS)
        self.assert_work_files_gone()

    def test_interactive_errors(self):
        cases = [
            ("1\n127.0.0.1\n65536\n", 2, " Invalid port Number.."),
            ("1\nfe80::zz\n", 2, " Invalid IPv6 address "),
            ("1\n127.0.0.1\n\n" + "u" * 40 + "\n", 2, " Invalid Username Length.."),
            ("2\n", 0, "2.To Quit"),
            ("1\n127.0.0.1\n\nadmin\npw\n4\n", 1, "4.Quit"),
            ("1\n127.0.0.1\n\nadmin\npw\n2\nno-such.bin\n", 2, " Invalid drive or Image for CD "),
            ("1\n", 2, " No input "),
        ]
        for text, status, out in cases:
            with self.subTest(input=text):
                r = self.launch(["-i"])
                r.send(text)
                r.close_input()
                self.assertEqual(r.wait(), status, r.text())
                self.assertIn(out, r.text())


class PeerPortTests(Controller):
    """The simulated controller's media port pairs, which every case above
    needs on a machine however busy."""

    def test_pairs_lie_outside_the_connection_range(self):
        # The system hands the ports of its connection range to outgoing
        # connections, whose leftovers on a busy machine hold most of them.
        whole = list(range(10000, 65535))
        default = list(range(10000, 32767)) + list(range(61000, 65535))
        cases = [("32768\t60999\n", default), ("40000 50000", list(range(10000, 39999)) + list(range(50001, 65535))),
                 ("1024 65535", whole), ("10000 65535", whole), ("garbage", default), (None, default)]
        for text, expected in cases:
            with self.subTest(range=text):
                path = os.path.join(self.dir, "range")
                if text is not None:
                    with open(path, "w") as f:
                        f.write(text)
                self.assertEqual(peer.pair_starts(path if text is not None else path + ".missing"), expected)

    def test_media_service_listens_on_both_ports_of_each_pair(self):
        for host in ("127.0.0.1", "::1"):
            with self.subTest(host=host):
                self.start(host=host)
                for port in (self.media.plain_port, self.media.secure_port):
                    self.assertTrue(port in peer.PAIR_STARTS, "port %d is not one of the pairs" % port)
                    # the CD on the first port, the floppy on the one after it
                    for offset, medium in ((0, "cd"), (1, "fd")):
                        with self.media.cond:
                            self.media.events.clear()
                        socket.create_connection((host, port + offset), timeout=10).close()
                        self.assertEqual(self.media.wait_for(lambda e: e["kind"] == "error")["medium"], medium)
                self.web.close()
                self.media.close()
                self.web = self.media = None


if __name__ == "__main__":
    # Every case and class has cleaned up by the end of the run: the
    # interpreter's own teardown of its modules and of the controllers'
    # threads is skipped, which on a busy machine takes longer than many a
    # case's checks.
    outcome = unittest.main(exit=False).result
    sys.stdout.flush()
    sys.stderr.flush()
    os._exit(0 if outcome.wasSuccessful() else 1)
