"""The stand-in web host: an HTTP/1.1 server on loopback that serves stand-in channel pages
and a silent mp3, logs every request and can be told to answer in any way, broken ones
included (WebHost, Request, Response, StreamedBody).

The addresses come from SOLVANE_E2E_WEB_HOST and SOLVANE_E2E_FORUM_HOST ("host:port").
"""

import contextlib
import http.server
import os
import re
import select
import socket
import threading
import time
from dataclasses import dataclass, field

from waits import wait_until


DEFAULT_WEB_HOST = "127.0.0.1:18364"
DEFAULT_FORUM_HOST = "127.0.0.1:18365"

VERSION_PAGE = "/updata/ver.asp"  # the program asks it for the current version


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


def loaded_path(name):
    """The request by which the stand-in page `name` reports that its load event fired."""
    return f"/loaded?page={name}"


def stand_in_page(name, title, link=True):
    """A small page filling its browser with its colour; its load event requests
    loaded_path(name)."""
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
  request.open("GET", "{loaded_path(name)}");
  request.send();
}});
</script></body></html>
""".encode("utf-8")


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

    def __init__(self, address=None):
        """Listens on `address` ("host:port", SOLVANE_E2E_WEB_HOST by default; port 0 for
        any free port)."""
        self.host, self._requested_port = split_address(address or web_host_address())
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
                VERSION_PAGE: Response(body=b"", content_type="text/html"),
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
        self.route(VERSION_PAGE, Response(status=status, body=b"", content_type="text/html",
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

    def wait_page_loaded(self, name, timeout=30, program=None):
        """The first report of the stand-in page `name` ("large", "small", "other") that
        its load event has fired (see loaded_path)."""
        return self.wait_for_path(loaded_path(name), timeout, program)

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
