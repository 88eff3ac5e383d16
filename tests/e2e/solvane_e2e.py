"""End-to-end harness: the built program as a process against stand-ins on loopback.

What it holds (python3 standard library only):

- WebHost: the service's web host, an HTTP/1.1 server on 127.0.0.1 that serves stand-in
  pages, logs every request and can be told to answer in any way, broken ones included.
- Program: one run of the program in a fresh home, with a stand-in `xdg-open` first on
  its PATH; StandIn: a stand-in executable that logs how it was started.
- X helpers: find the program's windows, read their geometry and properties, press keys,
  click, and grab the screen's pixels.
- wait_until: every wait is a poll with a deadline, never a fixed sleep.
- E2ETestCase: a unittest base class that runs a WebHost for each test and cleans up.

The addresses come from SOLVANE_E2E_WEB_HOST and SOLVANE_E2E_FORUM_HOST ("host:port"),
the program from SOLVANE_TV_BINARY; the display from DISPLAY.
"""

import contextlib
import ctypes
import http.server
import json
import os
import re
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse
from dataclasses import dataclass, field

DEFAULT_WEB_HOST = "127.0.0.1:18364"
DEFAULT_FORUM_HOST = "127.0.0.1:18365"

TWIPS_PER_PIXEL = 15


def web_host_address():
    return os.environ.get("SOLVANE_E2E_WEB_HOST") or DEFAULT_WEB_HOST


def forum_host_address():
    return os.environ.get("SOLVANE_E2E_FORUM_HOST") or DEFAULT_FORUM_HOST


def split_address(address):
    """'127.0.0.1:18364' -> ('127.0.0.1', 18364)."""
    host, _, port = address.rpartition(":")
    if not host or not port.isdigit():
        raise ValueError(f"not a host:port address: {address!r}")
    return host, int(port)


def twips_to_pixels(*values):
    """Twips to pixels at 96 dpi; one value gives a number, several give a tuple."""
    pixels = tuple(round(v / TWIPS_PER_PIXEL) for v in values)
    return pixels[0] if len(pixels) == 1 else pixels


def centre_of_twips(left, top, width, height):
    """The centre, in whole pixels, of a rectangle given in twips."""
    return (round((left + width / 2) / TWIPS_PER_PIXEL),
            round((top + height / 2) / TWIPS_PER_PIXEL))


# --------------------------------------------------------------------------------------
# Waiting


def wait_until(condition, timeout, what, interval=0.05):
    """Polls condition() until it returns something true and returns that value.

    Raises AssertionError naming `what` (a text, or a callable giving one, called at the
    deadline, for example to describe the last state seen) when `timeout` seconds pass.
    """
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() >= deadline:
            description = what() if callable(what) else what
            raise AssertionError(f"timed out after {timeout:g}s: {description}")
        time.sleep(interval)


def holds_throughout(condition, period, interval=0.05):
    """True when condition() stays true during `period` seconds.

    Only for checking that something does NOT happen: after a step that must already
    have had its effect (see the tests), a short period covers processes that are still
    starting.
    """
    deadline = time.monotonic() + period
    while time.monotonic() < deadline:
        if not condition():
            return False
        time.sleep(interval)
    return bool(condition())


# --------------------------------------------------------------------------------------
# Stand-in content


def silent_mp3(seconds=3.0):
    """A valid MPEG-1 Layer III stream of silence: 48 kHz mono at 32 kbit/s.

    Each frame is 96 bytes: the header, then side information and main data all zero
    (no Huffman data, so every sample decodes to 0).
    """
    header = bytes([0xFF, 0xFB, 0x14, 0xC4])  # sync, MPEG-1, Layer III, no CRC; 32k, 48k, mono
    frame = header + bytes(96 - len(header))
    frames = max(1, round(seconds * 48000 / 1152))
    return frame * frames


# Body colours of the stand-in pages, so that a screenshot tells which page shows.
PAGE_COLOURS = {
    "large": (0x20, 0x60, 0xC0),
    "small": (0x20, 0x90, 0x50),
    "other": (0xA0, 0x50, 0x20),
}
LINK_COLOUR = (0xF0, 0xE0, 0x20)
# The channel pages' link to /tv/other.htm: a block at this place and size, in page
# pixels from the page's top-left corner (left, top, width, height).
LINK_BOX = (100, 100, 200, 60)
WHITE = (255, 255, 255)


def stand_in_page(name, title, link=True):
    """A small page filling its browser with its colour; its load event requests
    /loaded?page=<name>."""
    r, g, b = PAGE_COLOURS[name]
    link_html = ""
    if link:
        lr, lg, lb = LINK_COLOUR
        left, top, width, height = LINK_BOX
        link_html = (
            f'<a id="other" href="/tv/other.htm" style="position:absolute;left:{left}px;'
            f"top:{top}px;width:{width}px;height:{height}px;display:block;"
            f'background:rgb({lr},{lg},{lb})"></a>'
        )
    return f"""<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>{title}</title>
<style>html, body {{ margin: 0; width: 100%; height: 100%; overflow: hidden;
background: rgb({r},{g},{b}); }}</style></head>
<body>{link_html}
<script>
window.addEventListener("load", function () {{
  var request = new XMLHttpRequest();
  request.open("GET", "/loaded?page={name}");
  request.send();
}});
</script></body></html>
""".encode("utf-8")


# --------------------------------------------------------------------------------------
# The web host


@dataclass(frozen=True)
class Request:
    """One request as the host received it."""

    time: float  # time.monotonic() when its head had arrived
    method: str
    path: str  # the request target as sent, query included
    headers: tuple  # (name, value) pairs in the order received

    @property
    def route(self):
        """The path without its query."""
        return self.path.split("?", 1)[0]

    @property
    def query(self):
        return dict(urllib.parse.parse_qsl(urllib.parse.urlsplit(self.path).query))

    def header(self, name, default=None):
        for key, value in self.headers:
            if key.lower() == name.lower():
                return value
        return default


@dataclass
class Response:
    """A canned answer. `delay` holds the answer back that many seconds (ended early
    when the host stops)."""

    status: int = 200
    body: bytes = b""
    content_type: str = "text/html; charset=utf-8"
    headers: list = field(default_factory=list)  # extra (name, value) pairs
    delay: float = 0.0


class _Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "StandInWebHost/1"

    def setup(self):
        super().setup()
        self.server.web_host._connection_opened(self.connection)

    def finish(self):
        try:
            super().finish()
        finally:
            self.server.web_host._connection_closed(self.connection)

    def log_message(self, format, *args):  # the log is WebHost.requests()
        pass

    def do_GET(self):
        self._serve(send_body=True)

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length:
            self.rfile.read(length)
        self._serve(send_body=True)

    def do_HEAD(self):
        self._serve(send_body=False)

    def _serve(self, send_body):
        host = self.server.web_host
        request = host._record(self)
        responder = host._raw_responder(request)
        if responder is not None:
            self.close_connection = True
            if callable(responder):
                responder(self.connection, request)
            else:
                self.wfile.write(bytes(responder))
                self.wfile.flush()
            return
        response = host._response_for(request)
        if response.delay and host._stopping.wait(response.delay):
            self.close_connection = True
            return
        body = response.body
        status = response.status
        extra = list(response.headers)
        byte_range = _parse_range(request.header("Range"), len(body))
        if status == 200 and byte_range is not None:
            start, end = byte_range
            status = 206
            extra.append(("Content-Range", f"bytes {start}-{end}/{len(body)}"))
            body = body[start:end + 1]
        self.send_response(status)
        if response.content_type:
            self.send_header("Content-Type", response.content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Accept-Ranges", "bytes")
        self.send_header("Cache-Control", "no-store")
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        if send_body:
            self.wfile.write(body)


def _parse_range(value, size):
    """'bytes=START-[END]' -> (start, end) inclusive, or None."""
    match = re.fullmatch(r"\s*bytes=(\d+)-(\d*)\s*", value or "")
    if not match or size == 0:
        return None
    start = int(match.group(1))
    end = int(match.group(2)) if match.group(2) else size - 1
    if start >= size or end < start:
        return None
    return start, min(end, size - 1)


class _Server(http.server.ThreadingHTTPServer):
    allow_reuse_address = True
    daemon_threads = True
    block_on_close = False


class WebHost:
    """The stand-in web host.

    Serves by default:
      /tv/index.htm         the large window's channel page (colour PAGE_COLOURS["large"])
      /tv/zu364/index.htm   the small window's channel page (PAGE_COLOURS["small"])
      /tv/other.htm         the page the channel pages link to (PAGE_COLOURS["other"])
      /tv/mp3.mp3           a few seconds of silence as MP3 (Range requests answered)
      /updata/ver.asp       200 without a "version" header (see set_version)
      /loaded               200, empty: the pages' load handlers ask for it
    and 404 for anything else. A route matches a request whose path, or whose path
    without its query, is the route.
    """

    def __init__(self, address=None, port=None):
        """Listens on `address` ("host:port", SOLVANE_E2E_WEB_HOST by default), or on
        `port` there when given (0 for any free port)."""
        host, default_port = split_address(address or web_host_address())
        self.host = host
        self._requested_port = default_port if port is None else port
        self._lock = threading.Condition()
        self._requests = []
        self._routes = {}
        self._raw = {}  # path (or None for every path) -> responder
        self._connections = set()
        self._stopping = threading.Event()
        self._server = None
        self._thread = None
        self.reset_routes()

    # -- lifetime

    def start(self):
        try:
            self._server = _Server((self.host, self._requested_port), _Handler)
        except OSError as error:
            raise AssertionError(
                f"the stand-in web host cannot listen on {self.host}:{self._requested_port} "
                f"({error}); is another test run using it?") from None
        self._server.web_host = self
        self._thread = threading.Thread(target=self._server.serve_forever, args=(0.05,),
                                        name="web-host", daemon=True)
        self._thread.start()
        return self

    def stop(self):
        if self._server is None:
            return
        self._stopping.set()
        self._server.shutdown()
        self._server.server_close()
        with self._lock:
            connections = list(self._connections)
        for connection in connections:
            with contextlib.suppress(OSError):
                connection.shutdown(socket.SHUT_RDWR)
        self._thread.join(timeout=10)
        self._server = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    @property
    def port(self):
        return self._server.server_address[1] if self._server else self._requested_port

    @property
    def address(self):
        """'host:port' as the program has it built in."""
        return f"{self.host}:{self.port}"

    def url(self, path="/"):
        return f"http://{self.address}{path}"

    # -- what it serves

    def reset_routes(self):
        """Back to the default routes and no raw responders."""
        with self._lock:
            self._routes = {
                "/tv/index.htm": Response(body=stand_in_page("large", "channel page, large")),
                "/tv/zu364/index.htm": Response(
                    body=stand_in_page("small", "channel page, small")),
                "/tv/other.htm": Response(body=stand_in_page("other", "other page", link=False)),
                "/tv/mp3.mp3": Response(body=silent_mp3(), content_type="audio/mpeg"),
                "/updata/ver.asp": Response(body=b"", content_type="text/html"),
                "/loaded": Response(body=b"", content_type="text/plain"),
            }
            self._raw = {}

    def route(self, path, response=None, **fields):
        """Serves `response` (or Response(**fields)) for `path`."""
        with self._lock:
            self._routes[path] = response if response is not None else Response(**fields)

    def remove_route(self, path):
        with self._lock:
            self._routes.pop(path, None)

    def set_version(self, value, name="version", status=200, delay=0.0):
        """The version page answers with the header `name: value`; None sends none."""
        headers = [] if value is None else [(name, value)]
        self.route("/updata/ver.asp", Response(status=status, body=b"", content_type="text/html",
                                              headers=headers, delay=delay))

    def raw(self, responder, path=None):
        """Answers requests for `path` (every path when None) with `responder`: bytes sent
        as they are before the connection is closed, or a callable(connection, request)
        that does what it likes with the socket (the connection is closed when it returns).
        WebHost.never_answer keeps the connection open without a word. None ends it."""
        with self._lock:
            if responder is None:
                self._raw.pop(path, None)
            else:
                self._raw[path] = responder

    def never_answer(self, connection, request):
        """Raw responder: holds the connection open and silent until the host stops."""
        self._stopping.wait()

    # -- the log

    def requests(self):
        with self._lock:
            return list(self._requests)

    def paths(self):
        with self._lock:
            return [r.path for r in self._requests]

    def count(self, path):
        return sum(1 for r in self.requests() if r.path == path or r.route == path)

    def clear(self):
        with self._lock:
            self._requests.clear()

    def wait_for_request(self, predicate, timeout, what, program=None):
        """Returns the first logged request (earlier ones included) that satisfies
        predicate, waiting up to `timeout` seconds for it; with a Program, fails at once
        when the program ends meanwhile."""
        deadline = time.monotonic() + timeout
        with self._lock:
            while True:
                for request in self._requests:
                    if predicate(request):
                        return request
                if program is not None:
                    program._fail_if_ended(f"while waiting for {what}")
                remaining = deadline - time.monotonic()
                if remaining <= 0:
                    seen = [r.path for r in self._requests]
                    raise AssertionError(
                        f"timed out after {timeout:g}s waiting for {what}; requests seen: {seen}")
                self._lock.wait(min(remaining, 0.1) if program is not None else remaining)

    def wait_for_path(self, path, timeout=30, program=None):
        """The first request for exactly `path` (query included when given)."""
        return self.wait_for_request(lambda r: r.path == path, timeout,
                                     f"a request for {path}", program)

    def wait_for_count(self, path, count, timeout=30, program=None):
        """Waits until `path` was asked for at least `count` times; returns those requests."""
        self.wait_for_request(lambda r: self.count(path) >= count, timeout,
                              f"{count} requests for {path}", program)
        return [r for r in self.requests() if r.path == path or r.route == path]

    # -- called by the handler

    def _record(self, handler):
        request = Request(time.monotonic(), handler.command, handler.path,
                          tuple(handler.headers.items()))
        with self._lock:
            self._requests.append(request)
            self._lock.notify_all()
        return request

    def _raw_responder(self, request):
        with self._lock:
            for key in (request.path, request.route, None):
                if key in self._raw:
                    return self._raw[key]
        return None

    def _response_for(self, request):
        with self._lock:
            for key in (request.path, request.route):
                if key in self._routes:
                    return self._routes[key]
        return Response(status=404, body=b"not found", content_type="text/plain")

    def _connection_opened(self, connection):
        with self._lock:
            self._connections.add(connection)

    def _connection_closed(self, connection):
        with self._lock:
            self._connections.discard(connection)


# --------------------------------------------------------------------------------------
# Stand-in executables and the program


class StandIn:
    """An executable that appends one JSON line for each start to its log:
    {"args": argv[1:], "argv0": argv[0], "cwd": its working directory} and exits with
    `exit_code`."""

    def __init__(self, path, log_path=None, exit_code=0):
        self.path = os.fspath(path)
        self.log_path = os.fspath(log_path or self.path + ".calls.jsonl")
        interpreter = sys.executable if " " not in sys.executable else "/usr/bin/env python3"
        os.makedirs(os.path.dirname(self.path) or ".", exist_ok=True)
        with open(self.path, "w", encoding="utf-8") as script:
            script.write(
                f"#!{interpreter}\n"
                "import json, os, sys\n"
                f"with open({self.log_path!r}, 'a', encoding='utf-8') as log:\n"
                "    log.write(json.dumps({'args': sys.argv[1:], 'argv0': sys.argv[0],\n"
                "                          'cwd': os.getcwd()}, ensure_ascii=False) + '\\n')\n"
                f"sys.exit({int(exit_code)})\n")
        os.chmod(self.path, 0o755)

    def records(self):
        try:
            with open(self.log_path, encoding="utf-8") as log:
                return [json.loads(line) for line in log if line.endswith("\n")]
        except FileNotFoundError:
            return []

    def calls(self):
        """The argument lists (argv[1:]) of every start so far, oldest first."""
        return [record["args"] for record in self.records()]

    def wait_calls(self, count, timeout=15):
        """Waits until it was started at least `count` times; returns calls()."""
        wait_until(lambda: len(self.calls()) >= count, timeout,
                   lambda: f"{self.path} started {len(self.calls())} times, not {count}: "
                           f"{self.calls()}")
        return self.calls()


_PROXY_VARIABLES = ("http_proxy", "https_proxy", "ftp_proxy", "all_proxy", "no_proxy")


class Program:
    """One run of the program.

    The executable is a copy of SOLVANE_TV_BINARY placed in `folder` (a fresh folder by
    default; the program looks for files next to its executable). It runs in `cwd` (a
    fresh empty folder by default) with HOME and the XDG folders fresh, so that the web
    engine starts with a new profile, and with `bin` first on PATH, where a stand-in
    `xdg-open` logs its starts (self.xdg_open). Its output goes to self.log_path.
    Use as a context manager, or call close(): the program's process group is ended and
    its folders removed (kept when SOLVANE_E2E_KEEP is set).
    """

    def __init__(self, binary=None, folder=None, cwd=None, env=None, args=()):
        binary = binary or os.environ.get("SOLVANE_TV_BINARY")
        if not binary:
            raise AssertionError("SOLVANE_TV_BINARY names no program")
        if not os.access(binary, os.X_OK):
            raise AssertionError(f"no executable program at {binary}")
        self.root = tempfile.mkdtemp(prefix="solvane-e2e-")
        self.home = self._folder("home")
        self.runtime_dir = self._folder("runtime")
        os.chmod(self.runtime_dir, 0o700)
        self.bin_dir = self._folder("bin")
        self.folder = os.fspath(folder) if folder else self._folder("app")
        os.makedirs(self.folder, exist_ok=True)
        self.cwd = os.fspath(cwd) if cwd else self._folder("cwd")
        self.executable = os.path.join(self.folder, os.path.basename(binary))
        shutil.copy2(binary, self.executable)
        self.xdg_open = StandIn(os.path.join(self.bin_dir, "xdg-open"),
                                os.path.join(self.root, "xdg-open.calls.jsonl"))
        self.log_path = os.path.join(self.root, "output.log")
        self.args = list(args)
        self.env = self._environment(env or {})
        self.process = None

    def _folder(self, name):
        path = os.path.join(self.root, name)
        os.makedirs(path, exist_ok=True)
        return path

    def _environment(self, overrides):
        env = {k: v for k, v in os.environ.items()
               if k.lower() not in _PROXY_VARIABLES}
        env.update({
            "HOME": self.home,
            "XDG_RUNTIME_DIR": self.runtime_dir,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "PATH": self.bin_dir + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin"),
        })
        for key, value in overrides.items():
            if value is None:
                env.pop(key, None)
            else:
                env[key] = value
        return env

    def stand_in(self, name, folder=None, exit_code=0):
        """A stand-in executable `name` in `folder` (default: the program's folder)."""
        return StandIn(os.path.join(folder or self.folder, name), exit_code=exit_code)

    # -- the process

    def start(self):
        with open(self.log_path, "ab") as log:
            self.process = subprocess.Popen(
                [self.executable, *self.args], cwd=self.cwd, env=self.env,
                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                start_new_session=True)
        return self

    @property
    def pid(self):
        return self.process.pid

    def running(self):
        return self.process is not None and self.process.poll() is None

    def wait_exit(self, timeout=30):
        """Waits for the program to end; returns its exit status."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(
                f"the program was still running after {timeout:g}s; its output ends:\n"
                f"{self.output_tail()}") from None

    def kill(self):
        """Ends the program's process group: SIGTERM, then SIGKILL after 5 s."""
        if self.process is None:
            return
        for sig, grace in ((signal.SIGTERM, 5), (signal.SIGKILL, 5)):
            with contextlib.suppress(ProcessLookupError):
                os.killpg(self.process.pid, sig)
            try:
                self.process.wait(grace)
                break
            except subprocess.TimeoutExpired:
                continue
        # Helpers of the program (its web engine's) may outlive it in its group.
        with contextlib.suppress(ProcessLookupError):
            os.killpg(self.process.pid, signal.SIGKILL)

    # -- its windows

    def windows(self, title=None, mapped=None):
        """WindowInfo of the program's windows (see windows_of)."""
        return windows_of(self.pid, title, mapped)

    def describe_windows(self):
        return describe_windows(self.pid)

    def wait_window(self, title, timeout=30, mapped=True):
        """Waits for exactly one window of the program with the title (mapped, unless
        mapped=False); fails at once when the program ends meanwhile."""
        def single():
            self._fail_if_ended(f"while waiting for the window {title!r}")
            found = self.windows(title, mapped=mapped)
            return found[0] if len(found) == 1 else None
        return wait_until(single, timeout,
                          lambda: f"one window {title!r}; {self.describe_windows()}")

    def wait_no_window(self, title, timeout=15):
        """Waits until the program shows no window with the title."""
        wait_until(lambda: not self.running() or not self.windows(title, mapped=True),
                   timeout, lambda: f"no window {title!r}; {self.describe_windows()}")

    def _fail_if_ended(self, when):
        if self.process is not None and self.process.poll() is not None:
            raise AssertionError(
                f"the program ended with status {self.process.returncode} {when}; "
                f"its output ends:\n{self.output_tail()}")

    def output(self):
        try:
            with open(self.log_path, encoding="utf-8", errors="replace") as log:
                return log.read()
        except FileNotFoundError:
            return ""

    def output_tail(self, lines=40):
        return "\n".join(self.output().splitlines()[-lines:])

    def close(self):
        self.kill()
        if not os.environ.get("SOLVANE_E2E_KEEP"):
            shutil.rmtree(self.root, ignore_errors=True)

    def __enter__(self):
        if self.process is None:
            self.start()
        return self

    def __exit__(self, *exc):
        self.close()


# --------------------------------------------------------------------------------------
# X helpers (xdotool, xwininfo, xprop, wmctrl, ImageMagick's import)


def x_run(*argv, timeout=15, check=False, binary=False):
    """Runs an X tool (an argument vector, no shell) and returns the CompletedProcess."""
    env = dict(os.environ, LC_ALL="C.UTF-8")
    return subprocess.run([str(a) for a in argv], capture_output=True, timeout=timeout,
                          check=check, env=env, text=not binary)


@dataclass(frozen=True)
class WindowInfo:
    """A client window: the absolute position of its upper-left corner and its size."""

    id: int
    x: int
    y: int
    width: int
    height: int
    mapped: bool  # viewable

    @property
    def right(self):
        return self.x + self.width

    @property
    def bottom(self):
        return self.y + self.height

    @property
    def centre(self):
        return (self.x + self.width / 2, self.y + self.height / 2)


def window_ids(pid=None, name=None, class_name=None, instance_name=None, only_visible=False):
    """Windows by the process that owns them (_NET_WM_PID), a name regex, the class or
    the instance name of WM_CLASS; all the criteria given must hold."""
    argv = ["xdotool", "search"]
    if only_visible:
        argv.append("--onlyvisible")
    criteria = [("--pid", pid), ("--name", name), ("--class", class_name),
                ("--classname", instance_name)]
    criteria = [(option, value) for option, value in criteria if value is not None]
    if len(criteria) > 1:
        argv.append("--all")
    for option, value in criteria:
        argv += [option, value]
    result = x_run(*argv)
    return [int(line) for line in result.stdout.split() if line.strip().isdigit()]


def window_info(wid):
    """WindowInfo of the window, or None when it does not exist (any more)."""
    result = x_run("xwininfo", "-id", wid)
    if result.returncode != 0:
        return None
    fields = {}
    for line in result.stdout.splitlines():
        key, sep, value = line.strip().partition(":")
        if sep:
            fields[key.strip()] = value.strip()
    try:
        return WindowInfo(wid, int(fields["Absolute upper-left X"]),
                          int(fields["Absolute upper-left Y"]), int(fields["Width"]),
                          int(fields["Height"]), fields.get("Map State") == "IsViewable")
    except (KeyError, ValueError):
        return None


def _unescape_xprop(text):
    out = bytearray()
    i = 0
    raw = text.encode("utf-8")
    while i < len(raw):
        c = raw[i]
        if c == 0x5C and i + 1 < len(raw):  # backslash
            octal = re.match(rb"[0-7]{1,3}", raw[i + 1:i + 4])
            if octal:
                out.append(int(octal.group(0), 8))
                i += 1 + len(octal.group(0))
                continue
            escapes = {ord("n"): 0x0A, ord("t"): 0x09}
            out.append(escapes.get(raw[i + 1], raw[i + 1]))
            i += 2
            continue
        out.append(c)
        i += 1
    return out.decode("utf-8", errors="replace")


def window_property(wid, name):
    """The value of one property as xprop prints it (after "NAME = " or "NAME:"), or
    None when the window or the property is missing."""
    result = x_run("xprop", "-id", wid, "-notype", name)
    out = result.stdout.strip()
    if result.returncode != 0 or not out or out.endswith("not found."):
        return None
    rest = out[len(name):] if out.startswith(name) else out
    rest = rest.lstrip()
    if rest.startswith("="):
        return rest[1:].strip()
    if rest.startswith(":"):
        return rest[1:].strip()
    return rest


def window_title(wid):
    """The window's title: _NET_WM_NAME (UTF-8), else WM_NAME; None when it has none."""
    for prop in ("_NET_WM_NAME", "WM_NAME"):
        value = window_property(wid, prop)
        if value is not None and value.startswith('"') and value.endswith('"'):
            return _unescape_xprop(value[1:-1])
    return None


def frame_extents(wid):
    """(left, right, top, bottom) of the window manager's frame, or None."""
    value = window_property(wid, "_NET_FRAME_EXTENTS")
    if not value:
        return None
    numbers = [int(v) for v in re.findall(r"\d+", value)]
    return tuple(numbers) if len(numbers) == 4 else None


def net_wm_state(wid):
    """The atoms in _NET_WM_STATE, as a set of names (empty when none)."""
    value = window_property(wid, "_NET_WM_STATE")
    if not value:
        return set()
    return {atom.strip() for atom in value.split(",") if atom.strip()}


def allowed_actions(wid):
    """The atoms in _NET_WM_ALLOWED_ACTIONS (what the window manager lets the user do
    with the window), as a set of names."""
    value = window_property(wid, "_NET_WM_ALLOWED_ACTIONS")
    if not value:
        return set()
    return {atom.strip() for atom in value.split(",") if atom.strip()}


def size_hints(wid):
    """WM_NORMAL_HINTS as a dict: 'min' and 'max' -> (width, height) where present,
    'position' -> the specified location."""
    result = x_run("xprop", "-id", wid, "WM_NORMAL_HINTS")
    hints = {}
    for line in result.stdout.splitlines():
        match = re.search(r"(minimum|maximum) size: (\d+) by (\d+)", line)
        if match:
            hints[match.group(1)[:3]] = (int(match.group(2)), int(match.group(3)))
        match = re.search(r"specified location: (-?\d+), (-?\d+)", line)
        if match:
            hints["position"] = (int(match.group(1)), int(match.group(2)))
    return hints


def windows_of(pid, title=None, mapped=None):
    """WindowInfo of the process's windows, with exactly `title` when given, and mapped
    (or not) when `mapped` is True (False)."""
    found = []
    for wid in window_ids(pid=pid):
        if title is not None and window_title(wid) != title:
            continue
        info = window_info(wid)
        if info is None or (mapped is not None and info.mapped != mapped):
            continue
        found.append(info)
    return found


def describe_windows(pid):
    """A one-line description of every window of the process, for failure messages."""
    parts = []
    for wid in window_ids(pid=pid):
        info = window_info(wid)
        parts.append(f"{wid:#x} {window_title(wid)!r} {info}")
    return "; ".join(parts) or "no windows"


def wait_window(pid, title, timeout=30, mapped=True):
    """Waits for exactly one window of the process with the title (mapped, unless
    mapped=False) and returns its WindowInfo."""
    def single():
        found = windows_of(pid, title, mapped=mapped)
        return found[0] if len(found) == 1 else None
    return wait_until(single, timeout, lambda: f"one window {title!r}; {describe_windows(pid)}")


def wait_no_window(pid, title, timeout=15):
    """Waits until the process shows no window with the title."""
    wait_until(lambda: not windows_of(pid, title, mapped=True), timeout,
               lambda: f"no window {title!r}; {describe_windows(pid)}")


def active_window():
    result = x_run("xdotool", "getactivewindow")
    text = result.stdout.strip()
    return int(text) if result.returncode == 0 and text.isdigit() else None


def activate(wid, timeout=10):
    """Asks the window manager to activate the window and waits until it is active."""
    if active_window() != wid:
        x_run("xdotool", "windowactivate", "--sync", wid)
    wait_until(lambda: active_window() == wid, timeout,
               lambda: f"window {wid:#x} active (active: {active_window()})")


def key(*keys, delay_ms=60):
    """Types keys (xdotool names: Return, Tab, shift+Tab, alt+F4, ...) into the focused
    window."""
    x_run("xdotool", "key", "--delay", delay_ms, *keys, check=True)


def pointer_position():
    """(x, y) of the pointer on the screen."""
    result = x_run("xdotool", "getmouselocation", "--shell", check=True)
    fields = dict(line.split("=", 1) for line in result.stdout.split() if "=" in line)
    return int(fields["X"]), int(fields["Y"])


def move_pointer(x, y):
    """Moves the pointer to the absolute point and waits until it is there."""
    # xdotool's --sync waits for a motion that never comes when the pointer is there already.
    if pointer_position() != (int(x), int(y)):
        x_run("xdotool", "mousemove", "--sync", int(x), int(y), check=True)


def click(x, y, button=1, repeat=1, delay_ms=80):
    """Moves the pointer to the absolute point and clicks (`repeat` times)."""
    move_pointer(x, y)
    x_run("xdotool", "click", "--repeat", repeat, "--delay", delay_ms, button, check=True)


def click_in(window, x, y, **kwargs):
    """Clicks at (x, y) from the client window's upper-left corner (window: WindowInfo)."""
    click(window.x + x, window.y + y, **kwargs)


def close_window(wid):
    """Asks the window manager to close the window (_NET_CLOSE_WINDOW)."""
    x_run("wmctrl", "-i", "-c", hex(wid), check=True)


class Image:
    """An RGB image: pixel(x, y) -> (r, g, b)."""

    def __init__(self, width, height, data):
        self.width, self.height, self.data = width, height, data

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def row(self, y):
        return [self.pixel(x, y) for x in range(self.width)]


def _parse_ppm(data):
    match = re.match(rb"P6\s+(?:#[^\n]*\s+)*(\d+)\s+(\d+)\s+(\d+)\s", data)
    if not match or int(match.group(3)) != 255:
        raise AssertionError("import gave no 8-bit PPM image")
    width, height = int(match.group(1)), int(match.group(2))
    return Image(width, height, data[match.end():match.end() + 3 * width * height])


def grab(x, y, width, height):
    """The screen's pixels in the rectangle (absolute coordinates), as the user sees them."""
    result = x_run("import", "-silent", "-window", "root",
                   "-crop", f"{width}x{height}+{x}+{y}", "+repage", "-depth", "8", "ppm:-",
                   binary=True, timeout=30)
    if result.returncode != 0:
        raise AssertionError(f"import failed: {result.stderr.decode(errors='replace')}")
    return _parse_ppm(result.stdout)


def save_screenshot(path, wid=None):
    """Saves the screen (or one window) as a PNG file, for a person to look at."""
    x_run("import", "-silent", "-window", "root" if wid is None else hex(wid), path,
          timeout=30)
    return path


def colour_close(a, b, tolerance=8):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def selection_owner(name):
    """The window that owns the X selection (for example _NET_SYSTEM_TRAY_S0), or 0."""
    xlib = ctypes.CDLL("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XGetSelectionOwner.restype = ctypes.c_ulong
    xlib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = xlib.XOpenDisplay(None)
    if not display:
        raise AssertionError("cannot open the X display")
    try:
        return xlib.XGetSelectionOwner(display, xlib.XInternAtom(display, name.encode(), 0))
    finally:
        xlib.XCloseDisplay(display)


def screen_size():
    """(width, height) of the screen."""
    result = x_run("xdpyinfo")
    match = re.search(r"dimensions:\s+(\d+)x(\d+) pixels", result.stdout)
    if not match:
        raise AssertionError("xdpyinfo gave no screen size")
    return int(match.group(1)), int(match.group(2))


# --------------------------------------------------------------------------------------
# The test base class


class E2ETestCase(unittest.TestCase):
    """Runs a WebHost (self.web_host) on the web host's address for each test.

    start_program() starts the program and registers its cleanup; when the test ends,
    the end of the program's output is written to stderr, which ctest shows for a
    failed test.
    """

    web_host_address = None  # default: SOLVANE_E2E_WEB_HOST
    needs_display = True

    def setUp(self):
        super().setUp()
        if self.needs_display and not os.environ.get("DISPLAY"):
            self.fail("no X display: run the end-to-end tests under scripts/with-display")
        self.web_host = WebHost(self.web_host_address).start()
        self.addCleanup(self.web_host.stop)

    def start_program(self, **kwargs):
        """A started Program (see Program for the arguments), ended after the test."""
        program = Program(**kwargs)
        self.addCleanup(self._end_program, program)
        return program.start()

    def _end_program(self, program):
        output = program.output_tail()
        program.close()
        if output:
            sys.stderr.write(f"\n--- end of the program's output ({self.id()}):\n{output}\n")

    def screenshot(self, label):
        """Saves the screen as a PNG named after the test and `label`; returns its path.
        The folder is SOLVANE_E2E_ARTIFACTS, or solvane-e2e-screens in the temp folder."""
        folder = os.environ.get("SOLVANE_E2E_ARTIFACTS") or os.path.join(
            tempfile.gettempdir(), "solvane-e2e-screens")
        os.makedirs(folder, exist_ok=True)
        name = re.sub(r"[^A-Za-z0-9_.-]+", "_", f"{self.id()}-{label}") + ".png"
        return save_screenshot(os.path.join(folder, name))

    @property
    def forum_url(self):
        return "http://" + forum_host_address()


# --------------------------------------------------------------------------------------
# Watching windows through a whole run


@dataclass(frozen=True)
class Sighting:
    """A window seen mapped with one title: the first and the last sample that saw it."""

    id: int
    title: str
    first: float  # time.monotonic()
    last: float
    info: WindowInfo  # as first seen


class WindowWatch:
    """Samples, in a thread of its own, the mapped windows that match `criteria` (those of
    window_ids: pid, name, class_name, instance_name) every `interval` seconds, from
    start() until stop(), and keeps one Sighting for each window and title seen mapped.

    For "this window never showed": a window mapped for less than one sample can slip
    through, so the watch is evidence against windows that stay up, not against a flash.
    """

    def __init__(self, interval=0.02, **criteria):
        if not criteria:
            raise ValueError("WindowWatch needs a criterion (pid=..., name=..., ...)")
        self._criteria = criteria
        self._interval = interval
        self._lock = threading.Condition()
        self._sightings = {}  # (id, title) -> Sighting
        self._samples = 0
        self._stopping = threading.Event()
        self._thread = None

    def start(self):
        self._thread = threading.Thread(target=self._run, name="window-watch", daemon=True)
        self._thread.start()
        return self

    def stop(self):
        """Stops sampling after the sample under way; returns the sightings."""
        if self._thread is not None:
            self._stopping.set()
            self._thread.join(timeout=30)
            self._thread = None
        return self.sightings()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    def _run(self):
        while not self._stopping.is_set():
            self._sample()
            self._stopping.wait(self._interval)

    def _sample(self):
        seen = []
        for wid in window_ids(**self._criteria):
            info = window_info(wid)
            if info is None or not info.mapped:
                continue
            title = window_title(wid)
            if title is None and not getattr(window_info(wid), "mapped", False):
                continue  # gone while it was looked at: no title to tell
            seen.append((info, title))
        now = time.monotonic()
        with self._lock:
            for info, title in seen:
                key = (info.id, title)
                old = self._sightings.get(key)
                self._sightings[key] = Sighting(info.id, title, old.first if old else now,
                                                now, old.info if old else info)
            self._samples += 1
            self._lock.notify_all()

    @property
    def samples(self):
        """How many samples have been taken so far."""
        with self._lock:
            return self._samples

    def sightings(self):
        """Every window and title seen mapped so far, in the order first seen."""
        with self._lock:
            return sorted(self._sightings.values(), key=lambda s: (s.first, s.id))

    def titles(self):
        """The titles seen so far, in the order first seen (a title once)."""
        return list(dict.fromkeys(s.title for s in self.sightings()))

    def wait_for(self, title, timeout):
        """The first sighting of a window with exactly `title`, waiting for it."""
        deadline = time.monotonic() + timeout
        with self._lock:
            while True:
                for sighting in sorted(self._sightings.values(), key=lambda s: s.first):
                    if sighting.title == title:
                        return sighting
                remaining = deadline - time.monotonic()
                if remaining <= 0 or self._thread is None:
                    seen = [(hex(s.id), s.title) for s in self._sightings.values()]
                    raise AssertionError(f"timed out after {timeout:g}s waiting for a window "
                                         f"{title!r}; windows seen: {seen}")
                self._lock.wait(min(remaining, 0.5))


# --------------------------------------------------------------------------------------
# The notification area, menu bars, displays of a test's own, streamed answers


_TREE_LINE = re.compile(
    r'^(?P<indent> *)(?P<id>0x[0-9a-fA-F]+) (?:\(has no name\)|"(?P<name>.*)"): '
    r"\((?P<wm_class>[^()]*)\)\s+\d+x\d+\+-?\d+\+-?\d+\s+\+-?\d+\+-?\d+\s*$")


def window_tree():
    """Every window below the root as (id, WM_CLASS strings, ancestor ids nearest first),
    from `xwininfo -root -tree`."""
    result = x_run("xwininfo", "-root", "-tree")
    windows = []
    stack = []  # (indent, id) of the ancestors of the next line
    for line in result.stdout.splitlines():
        match = _TREE_LINE.match(line)
        if not match:
            continue
        depth = len(match.group("indent"))
        while stack and stack[-1][0] >= depth:
            stack.pop()
        wid = int(match.group("id"), 16)
        wm_class = tuple(re.findall(r'"((?:[^"\\]|\\.)*)"', match.group("wm_class")))
        windows.append((wid, wm_class, tuple(w for _, w in reversed(stack))))
        stack.append((depth, wid))
    return windows


def tray_icons(pid=None, class_name=None, tray_class="trayer"):
    """WindowInfo of the icons embedded in the notification area: viewable windows with a
    WM_CLASS of their own below a window of the tray's WM_CLASS (trayer, as
    scripts/with-display runs it). Only the icons of process `pid` (_NET_WM_PID) and of
    WM_CLASS `class_name` (instance or class) when given."""
    tree = window_tree()
    classes = {wid: wm_class for wid, wm_class, _ in tree}
    icons = []
    for wid, wm_class, ancestors in tree:
        if not wm_class or tray_class in wm_class:
            continue
        if not any(tray_class in classes.get(a, ()) for a in ancestors):
            continue
        if class_name is not None and class_name not in wm_class:
            continue
        if pid is not None and window_property(wid, "_NET_WM_PID") != str(pid):
            continue
        info = window_info(wid)
        if info is not None and info.mapped:
            icons.append(info)
    return icons


def window_types(wid):
    """The atoms in _NET_WM_WINDOW_TYPE, as a set of names (empty when none)."""
    value = window_property(wid, "_NET_WM_WINDOW_TYPE")
    return {atom.strip() for atom in (value or "").split(",") if atom.strip()}


def menu_bar_captions(window, menu_height, ink=110, gap=6):
    """The captions in the menu bar along the top of a client window (WindowInfo), left
    to right, as the absolute centres (x, y) of runs of dark pixels: columns with ink
    less than `gap` pixels apart belong to one caption. An entry with an empty caption
    shows no ink and is not among them. Keep the pointer off the bar: a highlighted
    entry draws its caption light on dark."""
    image = grab(window.x, window.y, window.width, menu_height)
    inked = [any(max(image.pixel(x, y)) < ink for y in range(image.height))
             for x in range(image.width)]
    runs = []
    for x, dark in enumerate(inked):
        if not dark:
            continue
        if runs and x - runs[-1][1] <= gap:
            runs[-1][1] = x
        else:
            runs.append([x, x])
    return [(window.x + (left + right) // 2, window.y + menu_height // 2)
            for left, right in runs]


class PrivateDisplay:
    """An X display of a test's own: Xvfb (1280x1024, 24 bits, 96 dpi, a free display
    number) with openbox, and no notification area, unlike scripts/with-display.

        with PrivateDisplay() as display, display.current():
            ...  # DISPLAY names it: the X helpers and new Programs use it

    Leaving the block stops both and gives DISPLAY back."""

    def __init__(self, timeout=30):
        self.timeout = timeout
        self.name = None
        self._processes = []
        self._log = tempfile.TemporaryFile()

    def start(self):
        try:
            self._start()
        except BaseException:
            self.stop()
            raise
        return self

    def _start(self):
        read_end, write_end = os.pipe()
        try:
            self._spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                         "-dpi", "96", "-nolisten", "tcp"], pass_fds=(write_end,))
            os.close(write_end)
            write_end = None
            number = b""
            deadline = time.monotonic() + self.timeout
            while not number.endswith(b"\n"):
                remaining = deadline - time.monotonic()
                if remaining <= 0 or not select.select([read_end], [], [], remaining)[0]:
                    raise AssertionError(f"Xvfb named no display within {self.timeout:g}s")
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise AssertionError("Xvfb ended before it named its display")
                number += chunk
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)
        self.name = ":" + number.decode().strip()
        self._wait_for("Xvfb", "xdpyinfo")
        self._spawn(["openbox", "--sm-disable"])
        self._wait_for("openbox", "wmctrl", "-m")

    def _spawn(self, argv, pass_fds=()):
        env = dict(os.environ)
        if self.name:
            env["DISPLAY"] = self.name
        self._processes.append(subprocess.Popen(
            argv, env=env, stdin=subprocess.DEVNULL, stdout=self._log, stderr=self._log,
            pass_fds=pass_fds, start_new_session=True))

    def _wait_for(self, what, *argv):
        env = dict(os.environ, DISPLAY=self.name)

        def ready():
            if any(p.poll() is not None for p in self._processes):
                raise AssertionError(f"{what} on {self.name} ended: {self._log_text()}")
            return subprocess.run(argv, env=env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, timeout=15).returncode == 0
        wait_until(ready, self.timeout, f"{what} on {self.name}")

    def _log_text(self):
        self._log.seek(0)
        return self._log.read().decode(errors="replace")[-2000:]

    @contextlib.contextmanager
    def current(self):
        """DISPLAY names this display inside the block."""
        before = os.environ.get("DISPLAY")
        os.environ["DISPLAY"] = self.name
        try:
            yield self
        finally:
            if before is None:
                os.environ.pop("DISPLAY", None)
            else:
                os.environ["DISPLAY"] = before

    def stop(self):
        for process in reversed(self._processes):  # the window manager, then the server
            with contextlib.suppress(ProcessLookupError):
                process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait(5)
        self._processes = []
        self._log.close()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()


@dataclass
class Stream:
    """One answer of a StreamedBody."""

    request: Request
    opened: float  # time.monotonic() when the answer began
    sent: int = 0  # bytes of the body sent so far
    ended: float = None  # time.monotonic() when it ended; None while it goes on
    how: str = ""  # "closed by the client" or "sent whole"


class StreamedBody:
    """A raw responder (WebHost.raw) that answers 200 with `body`, sent `rate` bytes a
    second, so that a long body takes long, and logs each answer as a Stream. The
    client's closing its connection ends the answer at once; so does the host's stop,
    which the log counts as the client's too. Every request gets the whole body from
    its first byte (no Accept-Ranges, a Range header is not looked at)."""

    def __init__(self, body, content_type="application/octet-stream", rate=16000, chunk=1000):
        self.body, self.content_type = bytes(body), content_type
        self.rate, self.chunk = rate, chunk
        self._lock = threading.Condition()
        self._streams = []

    def streams(self):
        """Copies of the Streams so far, oldest first."""
        with self._lock:
            return [Stream(**vars(s)) for s in self._streams]

    def wait(self, condition, timeout, what):
        """Waits until condition(streams()) is true; returns the streams."""
        return wait_until(lambda: condition(self.streams()) and self.streams(), timeout,
                          lambda: f"{what}; streams: {self.streams()}")

    def __call__(self, connection, request):
        stream = Stream(request, time.monotonic())
        with self._lock:
            self._streams.append(stream)
        head = (f"HTTP/1.1 200 OK\r\nContent-Type: {self.content_type}\r\n"
                f"Content-Length: {len(self.body)}\r\nCache-Control: no-store\r\n"
                f"Connection: close\r\n\r\n").encode()
        how = "closed by the client"
        try:
            connection.sendall(head)
            next_chunk = time.monotonic()
            while stream.sent < len(self.body):
                readable, _, _ = select.select(
                    [connection], [], [], max(0.0, next_chunk - time.monotonic()))
                if readable and not connection.recv(65536):
                    break
                if time.monotonic() < next_chunk:
                    continue
                if not select.select([], [connection], [], 0.05)[1]:
                    continue  # the client reads nothing for now
                piece = self.body[stream.sent:stream.sent + self.chunk]
                sent = connection.send(piece)
                with self._lock:
                    stream.sent += sent
                next_chunk += sent / self.rate
            else:
                how = "sent whole"
        except OSError:
            pass
        with self._lock:
            stream.ended, stream.how = time.monotonic(), how


# --------------------------------------------------------------------------------------
# The TV windows: opening them from the start-up window, their menu bars, the stacking


STARTUP_TITLE = "Solvane网络电视"
TV_TITLE = "Solvane网络电视   ( 版本号:V10.12 )"
APP_TITLE = "zu364-Solvane高清直播TV "  # a message box's title when the program names none
# The menu bars' entries from left to right by their stored captions ("" for no caption).
LARGE_MENU = ("官方网站", "官方QQ群", "切换600*400模式", "画面截图", "", "留言中心", "", "",
              "窗体置前")
SMALL_MENU = ("官方网站", "留言中心", "", "切换800*600模式", "窗体置前")
LARGE_CLIENT_ORIGIN = twips_to_pixels(1290, 945)
SMALL_CLIENT_ORIGIN = twips_to_pixels(2835, 1695)


def stacking_order():
    """The managed windows from the bottom to the top (_NET_CLIENT_LIST_STACKING)."""
    result = x_run("xprop", "-root", "-notype", "_NET_CLIENT_LIST_STACKING")
    _, _, ids = result.stdout.partition("#")
    return [int(value, 16) for value in re.findall(r"0x[0-9a-fA-F]+", ids)]


def park_pointer():
    """Moves the pointer to the screen's bottom-left corner, off every window of the
    program, so that nothing it shows is drawn as hovered."""
    move_pointer(0, screen_size()[1] - 1)


def dark_column_runs(image, top, bottom, gap=8, darkness=300):
    """(first, last) column of each run of columns that hold a dark pixel (r+g+b below
    `darkness`) between rows top and bottom-1; dark columns less than `gap` apart form
    one run. On a menu bar each run is the caption of one entry."""
    runs = []
    for x in range(image.width):
        if not any(sum(image.pixel(x, y)) < darkness for y in range(top, bottom)):
            continue
        if runs and x - runs[-1][1] < gap:
            runs[-1][1] = x
        else:
            runs.append([x, x])
    return [tuple(run) for run in runs]


@dataclass(frozen=True)
class TvWindow:
    """A TV window as found on the screen: info is its X client window (menu bar and
    client area); large tells the layout."""

    info: WindowInfo

    @property
    def id(self):
        return self.info.id

    @property
    def large(self):
        return self.info.width == twips_to_pixels(11940)

    @property
    def menu(self):
        return LARGE_MENU if self.large else SMALL_MENU

    @property
    def client_origin(self):
        """Where the client area's upper-left corner is on the screen: the X window's
        bottom part below the menu bar."""
        height = twips_to_pixels(9405 if self.large else 6885)
        return self.info.x, self.info.bottom - height

    @property
    def menu_height(self):
        return self.client_origin[1] - self.info.y

    def menu_bar(self):
        """The menu bar's pixels (the pointer parked first)."""
        park_pointer()
        return grab(self.info.x, self.info.y, self.info.width, self.menu_height)

    def entry_columns(self, caption, menu_bar=None):
        """(first, last) column, from the window's left edge, of the caption drawn for the
        entry stored with `caption` (it may show another caption by now), in `menu_bar`
        (default: the menu bar as it is now)."""
        captioned = [c for c in self.menu if c]
        menu_bar = menu_bar or self.menu_bar()
        runs = dark_column_runs(menu_bar, 2, self.menu_height - 2)
        if len(runs) != len(captioned):
            raise AssertionError(f"the menu bar shows {len(runs)} captions at {runs}, "
                                 f"not the {len(captioned)} of {captioned}")
        return runs[captioned.index(caption)]

    def entry_pixels(self, caption):
        """The drawn caption of the entry (see entry_columns) as bytes, to compare."""
        image = self.menu_bar()
        first, last = self.entry_columns(caption, image)
        return b"".join(bytes(image.data[3 * (y * image.width + first):
                                         3 * (y * image.width + last + 1)])
                        for y in range(image.height))

    def pick(self, caption):
        """Clicks the entry stored with `caption` in the menu bar, then parks the pointer."""
        first, last = self.entry_columns(caption)
        click(self.info.x + (first + last) // 2, self.info.y + self.menu_height // 2)
        park_pointer()

    def pick_by_keys(self, caption):
        """Picks the entry stored with `caption` from the keyboard: Alt puts the menu bar
        on its first entry, Right moves on by one entry (empty ones count), Return picks."""
        activate(self.id)
        key("alt", *["Right"] * self.menu.index(caption), "Return")

    def client_pixel(self, x, y):
        """The colour shown at (x, y) of the client area."""
        left, top = self.client_origin
        return grab(left + x, top + y, 1, 1).pixel(0, 0)


def wait_tv_window(pid, timeout=60):
    """Waits for exactly one mapped TV window of the process; its TvWindow."""
    return TvWindow(wait_window(pid, TV_TITLE, timeout=timeout))


# Which stand-in channel page each TV window loads, and a point of the client area inside
# the channel page, off its link.
PAGE_NAME = {True: "large", False: "small"}
PAGE_POINT = (400, 300)


def wait_page_shown(window, page, timeout=30):
    """Waits until the TV window's channel browser shows the stand-in page `page`."""
    wait_until(
        lambda: colour_close(window.client_pixel(*PAGE_POINT), PAGE_COLOURS[page]),
        timeout, lambda: f"the {page} page in {window}: {window.client_pixel(*PAGE_POINT)}")


def open_tv_window(program, large=True, timeout=60):
    """From the start-up window ("大屏幕" has the focus): Return opens the large TV window,
    Tab and Return the small one. Returns the TvWindow."""
    startup = wait_window(program.pid, STARTUP_TITLE, timeout=timeout)
    activate(startup.id)
    key(*(["Return"] if large else ["Tab", "Return"]))
    window = wait_tv_window(program.pid, timeout)
    if window.large != large:
        raise AssertionError(f"the {'small' if large else 'large'} TV window opened: {window}")
    return window


# --------------------------------------------------------------------------------------
# Message boxes as drawn: their icon and their buttons


# A message box's icon by the colour that only it has among the desktop style's icons.
_ICON_COLOURS = {
    "warning": lambda r, g, b: r > 200 and g > 200 and b < 100,  # the yellow triangle
    "information": lambda r, g, b: b > 180 and r < 100 and g < 100,  # the blue "i"
    "critical": lambda r, g, b: r > 180 and g < 80 and b < 80,  # the red disc
}


def message_box_icon(box, size=64):
    """'warning', 'information' or 'critical': the icon drawn in the upper-left corner of
    the message box (a WindowInfo), or None when it shows none of them."""
    image = grab(box.x, box.y, min(size, box.width), min(size, box.height))
    counts = dict.fromkeys(_ICON_COLOURS, 0)
    for y in range(image.height):
        for x in range(image.width):
            for name, matches in _ICON_COLOURS.items():
                counts[name] += matches(*image.pixel(x, y))
    best = max(counts, key=counts.get)
    return best if counts[best] >= 20 else None


def message_box_buttons(box):
    """The centres (absolute) of the message box's buttons, left to right, found by their
    captions in the box's bottom 40 pixels, the row of buttons below its icon and text."""
    park_pointer()
    top = max(0, box.height - 40)
    image = grab(box.x, box.y + top, box.width, box.height - top - 2)
    return [(box.x + (first + last) // 2, box.y + top + image.height // 2)
            for first, last in dark_column_runs(image, 0, image.height)]
