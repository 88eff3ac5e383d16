"""Checks of the end-to-end harness itself; none of them needs the program."""

import http.client
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import textwrap
import threading
import time
import unittest
from unittest import mock

from program import Program, StandIn
from tvwindows import LARGE, LAYOUTS, SMALL, centre_of_twips, twips_to_pixels
from waits import wait_until
from wayland import HeadlessCompositor, toplevel_titles
from webhost import PAGE_COLOURS, WHITE, StreamedBody, WebHost, silent_mp3, split_address
from xdisplay import (PrivateDisplay, WindowWatch, activate, active_window, click,
                      close_window, colour_close, frame_extents, grab, move_pointer,
                      net_wm_state, pointer_position, screen_size, selection_owner, size_hints,
                      tray_icons, window_ids, window_info, window_title, window_tree,
                      window_types, x_run)


def fetch(host, path, method="GET", headers=None, timeout=10):
    """(status, {lower-case header: value}, body) of one request to the host."""
    connection = http.client.HTTPConnection(host.host, host.port, timeout=timeout)
    try:
        connection.request(method, path, headers=headers or {})
        response = connection.getresponse()
        return response.status, {k.lower(): v for k, v in response.getheaders()}, response.read()
    finally:
        connection.close()


def raw_exchange(host, request_bytes, timeout=10):
    """Sends raw bytes and returns everything the host sends back until it closes."""
    with socket.create_connection((host.host, host.port), timeout=timeout) as sock:
        sock.sendall(request_bytes)
        chunks = []
        while True:
            chunk = sock.recv(65536)
            if not chunk:
                return b"".join(chunks)
            chunks.append(chunk)


def read_text(path):
    """The file's text, or "" when it does not exist."""
    try:
        with open(path) as f:
            return f.read()
    except FileNotFoundError:
        return ""


def process_gone(pid):
    """True when the process has ended (exited and reaped, or a zombie)."""
    stat = read_text(f"/proc/{pid}/stat")
    return not stat or stat.rsplit(") ", 1)[1].startswith("Z")


class WebHostTest(unittest.TestCase):
    def setUp(self):
        # An ephemeral port, so that these checks never meet a running program's host.
        self.host = WebHost("127.0.0.1:0").start()
        self.addCleanup(self.host.stop)

    def test_default_routes(self):
        cases = [
            # path, status, content type starts with
            ("/tv/index.htm", 200, "text/html"),
            ("/tv/zu364/index.htm", 200, "text/html"),
            ("/tv/other.htm", 200, "text/html"),
            ("/tv/mp3.mp3", 200, "audio/mpeg"),
            ("/updata/ver.asp", 200, "text/html"),
            ("/loaded?page=large", 200, "text/plain"),
            ("/tv/index.htm?x=1", 200, "text/html"),
            ("/tv/", 404, "text/plain"),
            ("/tv/index.html", 404, "text/plain"),
            ("/update/ver.asp", 404, "text/plain"),
        ]
        for path, status, content_type in cases:
            with self.subTest(path=path):
                got_status, headers, _ = fetch(self.host, path)
                self.assertEqual(got_status, status)
                self.assertTrue(headers["content-type"].startswith(content_type), headers)

    def test_channel_pages_are_distinct_and_report_their_load(self):
        pages = {"/tv/index.htm": "large", "/tv/zu364/index.htm": "small",
                 "/tv/other.htm": "other"}
        titles = set()
        for path, name in pages.items():
            with self.subTest(path=path):
                _, _, body = fetch(self.host, path)
                text = body.decode("utf-8")
                titles.add(text.split("<title>", 1)[1].split("</title>", 1)[0])
                self.assertIn(f'"/loaded?page={name}"', text)
                r, g, b = PAGE_COLOURS[name]
                self.assertIn(f"background: rgb({r},{g},{b})", text)
                self.assertEqual('href="/tv/other.htm"' in text, name != "other")
        self.assertEqual(len(titles), len(pages))
        self.assertEqual(len({PAGE_COLOURS[n] for n in pages.values()} | {WHITE}), 4)

    def test_mp3_is_whole_frames_of_mpeg1_layer3(self):
        _, headers, body = fetch(self.host, "/tv/mp3.mp3")
        self.assertEqual(len(body) % 96, 0)
        frames = len(body) // 96
        self.assertAlmostEqual(frames * 1152 / 48000, 3.0, delta=0.05)
        for i in range(frames):
            frame = body[96 * i:96 * (i + 1)]
            self.assertEqual(frame[:4], bytes([0xFF, 0xFB, 0x14, 0xC4]), f"frame {i}")
        self.assertEqual(int(headers["content-length"]), len(body))

    def test_range_requests(self):
        whole = silent_mp3()
        cases = [
            ("bytes=0-", 206, whole),
            ("bytes=100-199", 206, whole[100:200]),
            ("bytes=11990-", 206, whole[11990:]),
            ("bytes=0-999999", 206, whole),
            ("bytes=999999-", 200, whole),  # past the end: the whole file
            ("items=0-5", 200, whole),
        ]
        for value, status, body in cases:
            with self.subTest(range=value):
                got_status, headers, got_body = fetch(self.host, "/tv/mp3.mp3",
                                                      headers={"Range": value})
                self.assertEqual(got_status, status)
                self.assertEqual(got_body, body)
                if status == 206:
                    self.assertTrue(headers["content-range"].endswith(f"/{len(whole)}"))

    def test_head_sends_headers_only(self):
        status, headers, body = fetch(self.host, "/tv/index.htm", method="HEAD")
        self.assertEqual((status, body), (200, b""))
        self.assertGreater(int(headers["content-length"]), 0)

    def test_log_holds_method_path_headers_and_time(self):
        before = time.monotonic()
        fetch(self.host, "/tv/index.htm", headers={"X-Probe": "one"})
        fetch(self.host, "/nothing?a=b", method="HEAD")
        requests = self.host.requests()
        self.assertEqual(self.host.paths(), ["/tv/index.htm", "/nothing?a=b"])
        self.assertEqual([r.method for r in requests], ["GET", "HEAD"])
        self.assertEqual(requests[0].header("x-probe"), "one")
        self.assertIsNone(requests[0].header("X-Absent"))
        self.assertEqual(requests[1].route, "/nothing")
        self.assertLessEqual(before, requests[0].time)
        self.assertLessEqual(requests[0].time, requests[1].time)
        self.assertEqual(self.host.count("/nothing"), 1)
        self.host.clear()
        self.assertEqual(self.host.paths(), [])

    def test_wait_for_path_returns_a_request_made_meanwhile(self):
        results = []
        started = time.monotonic()
        client = threading.Thread(target=lambda: results.append(
            fetch(self.host, "/loaded?page=small")))
        client.start()
        self.addCleanup(client.join)
        request = self.host.wait_page_loaded("small", timeout=10)
        self.assertGreaterEqual(request.time, started)
        client.join()
        self.assertEqual(results[0][0], 200)

    def test_wait_for_path_matches_exactly_and_times_out_naming_what_it_saw(self):
        fetch(self.host, "/tv/index.htm")
        fetch(self.host, "/loaded?page=large")
        started = time.monotonic()
        for path in ("/tv/zu364/index.htm", "/loaded", "/tv/index"):
            with self.subTest(path=path):
                with self.assertRaises(AssertionError) as raised:
                    self.host.wait_for_path(path, timeout=0.3)
                self.assertIn("/tv/index.htm", str(raised.exception))
        self.assertLess(time.monotonic() - started, 5)

    def test_version_header(self):
        cases = [
            # set_version arguments, expected raw header line (None: none), status
            (dict(value=None), None, 200),
            (dict(value="3.4"), b"version: 3.4", 200),
            (dict(value="3.5"), b"version: 3.5", 200),
            (dict(value=""), b"version: ", 200),
            (dict(value="3.5", name="VERSION"), b"VERSION: 3.5", 200),
            (dict(value="3.5", status=404), b"version: 3.5", 404),
        ]
        for arguments, line, status in cases:
            with self.subTest(**arguments):
                self.host.set_version(**arguments)
                answer = raw_exchange(self.host, b"GET /updata/ver.asp HTTP/1.1\r\n"
                                      b"Host: x\r\nConnection: close\r\n\r\n")
                head = answer.split(b"\r\n\r\n", 1)[0].split(b"\r\n")
                self.assertTrue(head[0].startswith(b"HTTP/1.1 %d" % status), head[0])
                version_lines = [h for h in head if h.lower().startswith(b"version:")]
                self.assertEqual(version_lines, [] if line is None else [line])
        self.host.reset_routes()
        self.assertNotIn("version", fetch(self.host, "/updata/ver.asp")[1])

    def test_route_replaces_an_answer(self):
        self.host.route("/tv/index.htm", status=500, body=b"broken", content_type="text/plain",
                        headers=[("X-Extra", "1")])
        status, headers, body = fetch(self.host, "/tv/index.htm")
        self.assertEqual((status, body, headers["x-extra"]), (500, b"broken", "1"))
        self.host.remove_route("/tv/index.htm")
        self.assertEqual(fetch(self.host, "/tv/index.htm")[0], 404)

    def test_delayed_answer(self):
        self.host.route("/slow", body=b"late", delay=0.5)
        started = time.monotonic()
        self.assertEqual(fetch(self.host, "/slow")[2], b"late")
        self.assertGreaterEqual(time.monotonic() - started, 0.5)

    def test_raw_bytes_are_sent_as_they_are(self):
        answer = b"HTTP/1.1 200 OK\r\nVersion: 3.5\r\nContent-Length: 2\r\n\r\nok"
        self.host.raw(answer, path="/updata/ver.asp")
        status, headers, body = fetch(self.host, "/updata/ver.asp")
        self.assertEqual((status, headers["version"], body), (200, "3.5", b"ok"))
        self.assertEqual(fetch(self.host, "/tv/index.htm")[0], 200)  # other paths as before
        self.assertEqual(self.host.paths(), ["/updata/ver.asp", "/tv/index.htm"])
        self.host.raw(None, path="/updata/ver.asp")
        self.assertNotIn("version", fetch(self.host, "/updata/ver.asp")[1])

    def test_raw_broken_answers_fail_the_client(self):
        cases = [
            ("garbage", b"this is not HTTP\r\n\r\n"),
            ("nothing", b""),
            ("cut short", b"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort"),
        ]
        for name, answer in cases:
            with self.subTest(name):
                self.host.raw(answer)
                with self.assertRaises((http.client.HTTPException, OSError)):
                    fetch(self.host, "/updata/ver.asp")
        self.assertEqual(self.host.count("/updata/ver.asp"), len(cases))

    def test_raw_callable_gets_the_socket(self):
        def responder(connection, request):
            text = f"HTTP/1.1 200 OK\r\nContent-Length: {len(request.path)}\r\n\r\n{request.path}"
            connection.sendall(text.encode())
        self.host.raw(responder)
        self.assertEqual(fetch(self.host, "/any/path")[2], b"/any/path")

    def test_never_answer_holds_until_the_host_stops(self):
        self.host.raw(self.host.never_answer)
        with self.assertRaises(socket.timeout):
            fetch(self.host, "/updata/ver.asp", timeout=0.5)
        self.host.wait_for_path("/updata/ver.asp", timeout=5)
        with socket.create_connection((self.host.host, self.host.port), timeout=10) as sock:
            sock.sendall(b"GET /updata/ver.asp HTTP/1.1\r\nHost: x\r\n\r\n")
            wait_until(lambda: self.host.count("/updata/ver.asp") >= 2, 5, "a second request")
            started = time.monotonic()
            self.host.stop()
            self.assertEqual(sock.recv(100), b"")  # closed without a word
            self.assertLess(time.monotonic() - started, 5)

    def test_streamed_body_comes_at_its_pace_and_ends_when_the_client_goes(self):
        body = bytes(range(256)) * 16  # 4096 bytes
        streamed = StreamedBody(body, "audio/mpeg", rate=8000, chunk=512)
        self.host.raw(streamed, path="/long")
        started = time.monotonic()
        status, headers, got = fetch(self.host, "/long")
        self.assertEqual((status, headers["content-type"], got), (200, "audio/mpeg", body))
        self.assertGreaterEqual(time.monotonic() - started, 0.4)  # 4096 bytes at 8000 a second
        whole = streamed.wait(lambda s: s[0].ended, 5, "the first answer's end")[0]
        self.assertEqual((whole.how, whole.sent, whole.request.path), ("sent whole", 4096, "/long"))
        with socket.create_connection((self.host.host, self.host.port), timeout=10) as sock:
            sock.sendall(b"GET /long HTTP/1.1\r\nHost: x\r\nRange: bytes=100-\r\n\r\n")
            head = sock.recv(200)
            self.assertTrue(head.startswith(b"HTTP/1.1 200 OK"), head)  # no Range served
            self.assertIsNone(streamed.streams()[1].ended)
            left = time.monotonic()
        cut = streamed.wait(lambda s: len(s) == 2 and s[1].ended, 5, "the second answer's end")[1]
        self.assertEqual(cut.how, "closed by the client")
        self.assertLess(cut.sent, len(body))
        self.assertLess(cut.ended - left, 1.0)
        self.assertEqual(cut.request.header("Range"), "bytes=100-")

    def test_port_is_taken_from_the_environment(self):
        self.assertEqual(split_address("127.0.0.1:18364"), ("127.0.0.1", 18364))
        self.assertRaises(ValueError, split_address, "127.0.0.1")
        with mock.patch.dict(os.environ, {"SOLVANE_E2E_WEB_HOST": "127.0.0.1:0"}), \
                WebHost() as host:
            self.assertNotEqual(host.port, 0)
            self.assertEqual(host.address, f"127.0.0.1:{host.port}")
            self.assertEqual(fetch(host, "/tv/index.htm")[0], 200)


FAKE_PROGRAM = textwrap.dedent("""\
    import json, os, subprocess, sys, time
    report = {"argv0": sys.argv[0], "args": sys.argv[1:], "cwd": os.getcwd(),
              "env": dict(os.environ)}
    subprocess.run(["xdg-open", "http://127.0.0.1:18365"], check=True)
    subprocess.run(["xdg-open", "a b", ""], check=True)
    with open(os.path.join(os.environ["HOME"], "report.json"), "w") as f:
        json.dump(report, f)
    if "--linger" in sys.argv:
        child = subprocess.Popen([sys.executable, "-c", "import time; time.sleep(600)"])
        with open(os.path.join(os.environ["HOME"], "child.pid"), "w") as f:
            f.write(str(child.pid))
        time.sleep(600)
    sys.exit(3)
""")


class ProgramTest(unittest.TestCase):
    """Program and StandIn, with a stand-in for the program."""

    def setUp(self):
        folder = tempfile.mkdtemp(prefix="harness-program-")
        self.addCleanup(shutil.rmtree, folder, True)
        self.binary = os.path.join(folder, "fake-program")
        with open(self.binary, "w") as f:
            f.write(f"#!{sys.executable}\n" + FAKE_PROGRAM)
        os.chmod(self.binary, 0o755)

    def report(self, program):
        path = os.path.join(program.home, "report.json")
        return json.loads(wait_until(lambda: read_text(path), 15, "the fake program's report"))

    def test_program_runs_a_copy_in_fresh_folders_with_the_stand_in_xdg_open(self):
        with mock.patch.dict(os.environ, {"http_proxy": "http://127.0.0.1:9"}):
            program = Program(self.binary, args=["x"], env={"EXTRA": "1"})
        with program:
            self.assertEqual(program.wait_exit(15), 3)
            report = self.report(program)
            self.assertEqual(report["argv0"], program.executable)
            self.assertEqual(os.path.dirname(program.executable), program.folder)
            self.assertNotEqual(os.path.realpath(program.executable),
                                os.path.realpath(self.binary))
            self.assertEqual(report["args"], ["x"])
            self.assertEqual(report["cwd"], program.cwd)
            self.assertEqual(os.listdir(program.cwd), [])
            env = report["env"]
            self.assertEqual(env["HOME"], program.home)
            self.assertEqual(env["XDG_RUNTIME_DIR"], program.runtime_dir)
            self.assertEqual(os.stat(program.runtime_dir).st_mode & 0o777, 0o700)
            self.assertTrue(env["PATH"].startswith(program.bin_dir + os.pathsep))
            self.assertEqual(env["EXTRA"], "1")
            self.assertNotIn("http_proxy", env)
            self.assertEqual(program.xdg_open.wait_calls(2),
                             [["http://127.0.0.1:18365"], ["a b", ""]])
            record = program.xdg_open.records()[0]
            self.assertEqual(record["argv0"], os.path.join(program.bin_dir, "xdg-open"))
            self.assertEqual(record["cwd"], program.cwd)
            root = program.root
        self.assertFalse(os.path.exists(root))

    def test_program_in_a_given_folder_finds_stand_ins_beside_it(self):
        with tempfile.TemporaryDirectory(prefix="folder with blanks ") as folder:
            with Program(self.binary, folder=folder) as program:
                self.assertEqual(os.path.dirname(program.executable), folder)
                updater = StandIn(os.path.join(program.folder, "update.exe"), exit_code=5)
                result = subprocess.run([updater.path, "update"], cwd=program.cwd)
                self.assertEqual(result.returncode, 5)
                self.assertEqual(updater.calls(), [["update"]])
                self.assertEqual(updater.records()[0]["argv0"], updater.path)
                self.assertEqual(program.wait_exit(15), 3)

    def test_waits_fail_at_once_when_the_program_ends(self):
        with WebHost("127.0.0.1:0") as host, Program(self.binary) as program:
            started = time.monotonic()
            waits = [
                ("request", lambda: host.wait_for_path("/never", 60, program)),
                ("window", lambda: program.wait_window("no such window", 60)),
            ]
            for name, wait in waits:
                with self.subTest(name), self.assertRaises(AssertionError) as raised:
                    wait()
                self.assertIn("ended with status 3", str(raised.exception))
            self.assertLess(time.monotonic() - started, 30)

    def test_wait_calls_times_out(self):
        with tempfile.TemporaryDirectory() as folder:
            stand_in = StandIn(os.path.join(folder, "tool"))
            with self.assertRaises(AssertionError):
                stand_in.wait_calls(1, timeout=0.2)

    def test_kill_ends_the_program_and_its_children(self):
        program = Program(self.binary, args=["--linger"]).start()
        try:
            self.report(program)
            pid_file = os.path.join(program.home, "child.pid")
            child = int(wait_until(lambda: read_text(pid_file), 15, "the child's pid"))
            with self.assertRaises(AssertionError):
                program.wait_exit(0.2)
            program.kill()
            self.assertFalse(program.running())
            wait_until(lambda: process_gone(child), 10, "the child to end")
        finally:
            program.close()

    def test_missing_program_is_reported(self):
        with self.assertRaises(AssertionError):
            Program("/nonexistent/solvane-tv")


class WaitTest(unittest.TestCase):
    def test_wait_until_returns_the_value_or_fails_with_the_description(self):
        values = iter([0, None, "", 7])
        self.assertEqual(wait_until(lambda: next(values), 5, "a value", interval=0), 7)
        with self.assertRaises(AssertionError) as raised:
            wait_until(lambda: False, 0.1, lambda: "described late")
        self.assertIn("described late", str(raised.exception))

    def test_twips_and_the_layouts_in_pixels(self):
        self.assertEqual(twips_to_pixels(11940), 796)
        self.assertEqual(twips_to_pixels(1290, 945, 11940, 9405), (86, 63, 796, 627))
        self.assertEqual(centre_of_twips(2040, 2640, 1200, 500), (176, 193))
        self.assertEqual([(lo.left, lo.top, lo.width, lo.height, lo.page_bottom) for lo in LAYOUTS],
                         [(86, 63, 796, 627, 601), (189, 113, 598, 459, 433)])
        self.assertEqual([(lo.switch_entry, lo.other) for lo in LAYOUTS],
                         [("切换600*400模式", SMALL), ("切换800*600模式", LARGE)])


@unittest.skipUnless(os.environ.get("DISPLAY"), "needs an X display")
class XHelpersTest(unittest.TestCase):
    """The X helpers on a plain X client (xmessage) with a known place and colour."""

    def setUp(self):
        self.process = subprocess.Popen(
            ["xmessage", "-name", "harnessprobe", "-geometry", "240x120+300+200",
             "-bg", "#ff0000", "-fg", "#ff0000", "-buttons", "", "probe"])
        self.addCleanup(self.process.wait, 10)
        self.addCleanup(self.process.kill)
        self.wid = wait_until(
            lambda: (window_ids(instance_name="harnessprobe", only_visible=True) or [0])[0],
            15, "the xmessage window")

    def test_geometry_title_and_pixels(self):
        info = wait_until(lambda: window_info(self.wid), 5, "window info")
        left, right, top, bottom = frame_extents(self.wid)
        self.assertEqual((info.width, info.height), (240, 120))
        self.assertTrue(info.mapped)
        # The frame's upper-left corner stands where the client asked for.
        self.assertEqual((info.x - left, info.y - top), (300, 200))
        self.assertEqual(size_hints(self.wid).get("position"), (300, 200))
        title = 'Solvane网络电视   ( 版本号:V10.12 ) "q" \\'
        x_run("xdotool", "set_window", "--name", title, self.wid, check=True)
        wait_until(lambda: window_title(self.wid) == title, 5,
                       lambda: f"title {window_title(self.wid)!r}")
        self.assertEqual(net_wm_state(self.wid), set())
        image = grab(info.x, info.y, info.width, info.height)
        self.assertEqual((image.width, image.height), (240, 120))
        for point in [(0, 0), (239, 119), (120, 60)]:
            self.assertTrue(colour_close(image.pixel(*point), (255, 0, 0)), point)
        self.assertEqual(screen_size(), (1280, 1024))

    def test_click_where_the_pointer_stands_already(self):
        info = wait_until(lambda: window_info(self.wid), 5, "window info")
        point = (info.x + 20, info.y + 20)
        for _ in range(2):  # the second time the pointer does not move
            click(*point)
            self.assertEqual(pointer_position(), point)

    def test_activate_and_close(self):
        activate(self.wid)
        self.assertEqual(active_window(), self.wid)
        close_window(self.wid)
        wait_until(lambda: self.process.poll() is not None, 10, "xmessage to end")
        self.assertIsNone(window_info(self.wid))
        self.assertEqual(window_ids(instance_name="harnessprobe"), [])

    def test_window_watch_keeps_what_it_saw_until_stopped(self):
        title = window_title(self.wid)
        with WindowWatch(instance_name="harnessprobe") as watch:
            sighting = watch.wait_for(title, timeout=10)
            self.assertEqual((sighting.id, sighting.info.width, sighting.info.height),
                             (self.wid, 240, 120))
            close_window(self.wid)
            wait_until(lambda: self.process.poll() is not None, 10, "xmessage to end")
            samples = watch.samples
            wait_until(lambda: watch.samples >= samples + 2, 10, "two more samples")
            after_end = watch.sightings()
            wait_until(lambda: watch.samples >= samples + 4, 10, "two more samples")
            self.assertEqual(watch.sightings(), after_end)  # gone windows stay as they were
        self.assertEqual({s.id for s in after_end}, {self.wid})
        self.assertIn(title, watch.titles())
        first = [s for s in after_end if s.title == title][0]
        self.assertEqual(first.first, sighting.first)
        self.assertLessEqual(first.first, first.last)
        with self.assertRaises(AssertionError):
            watch.wait_for("no such window", timeout=0.1)
        self.assertRaises(ValueError, WindowWatch)

    def test_moving_the_pointer_where_it_is_returns_at_once(self):
        info = wait_until(lambda: window_info(self.wid), 5, "window info")
        point = (info.x + 10, info.y + 10)
        started = time.monotonic()
        for _ in range(2):
            move_pointer(*point)
            self.assertEqual(pointer_position(), point)
        self.assertLess(time.monotonic() - started, 5)

    def test_notification_area_is_there(self):
        self.assertNotEqual(selection_owner("_NET_SYSTEM_TRAY_S0"), 0)
        self.assertEqual(selection_owner("_SOLVANE_NO_SUCH_SELECTION"), 0)

    def test_window_tree_and_tray_icons(self):
        tree = {wid: (wm_class, ancestors) for wid, wm_class, ancestors in window_tree()}
        wm_class, ancestors = tree[self.wid]
        self.assertEqual(wm_class, ("harnessprobe", "Xmessage"))
        self.assertTrue(ancestors, "reparented into the window manager's frame")
        self.assertTrue(any("trayer" in c for c, _ in tree.values()), "the tray is in the tree")
        # A top-level window is no tray icon; what the tray holds has a class of its own.
        self.assertNotIn(self.wid, [icon.id for icon in tray_icons()])
        self.assertEqual(tray_icons(class_name="harnessprobe"), [])
        self.assertEqual(window_types(self.wid), set())  # xmessage names no type


class PrivateDisplayTest(unittest.TestCase):
    def test_a_display_with_a_window_manager_and_no_tray_that_goes_away(self):
        before = os.environ.get("DISPLAY")
        with PrivateDisplay() as display:
            self.assertRegex(display.name, r"^:\d+$")
            self.assertNotEqual(display.name, before)
            with display.current():
                self.assertEqual(os.environ["DISPLAY"], display.name)
                self.assertEqual(screen_size(), (1280, 1024))
                self.assertEqual(x_run("wmctrl", "-m").returncode, 0)
                self.assertEqual(selection_owner("_NET_SYSTEM_TRAY_S0"), 0)
            self.assertEqual(os.environ.get("DISPLAY"), before)
        result = subprocess.run(["xdpyinfo", "-display", display.name], capture_output=True)
        self.assertNotEqual(result.returncode, 0, "the server is gone")


class HeadlessCompositorTest(unittest.TestCase):
    def test_a_compositor_that_answers_clients_and_goes_away(self):
        with HeadlessCompositor() as compositor:
            socket_path = compositor.socket
            self.assertTrue(os.path.isabs(socket_path))
            session = compositor.session(QT_QPA_PLATFORM=None)
            self.assertEqual(session, {"XDG_SESSION_TYPE": "wayland",
                                       "WAYLAND_DISPLAY": socket_path, "QT_QPA_PLATFORM": None})
            # A client reaches it by the path alone.
            with socket.socket(socket.AF_UNIX) as client:
                client.connect(socket_path)
        self.assertFalse(os.path.exists(socket_path))
        with socket.socket(socket.AF_UNIX) as client, self.assertRaises(OSError):
            client.connect(socket_path)

    def test_toplevel_titles_from_the_protocol_log(self):
        log = textwrap.dedent("""\
            [ 100.000]  -> wl_surface@14.commit()
            [ 100.100]  -> xdg_toplevel@25.set_title("Solvane网络电视")
            [ 100.200] xdg_toplevel@25.configure(0, 0, array[0])
            [ 200.000]  -> xdg_toplevel@31.set_title("切换提示")
            """)
        self.assertEqual(toplevel_titles(log), ["Solvane网络电视", "切换提示"])
        self.assertEqual(toplevel_titles("qt.qpa.xcb: could not connect to display"), [])


if __name__ == "__main__":
    unittest.main()
