"""The stand-in web host the benchmark runs against, inside the runner's own process.

It serves the version page, the two channel pages and the audio file on loopback. Each
channel page reports its load event with a request from its load handler; the host notes
the time of every request on the runner's monotonic clock, so the runner reads page-load
times from the log without any clock of the program's or the browser's.
"""

import http.server
import threading
import time
import urllib.parse

BEACON = "/bench/loaded"


def silent_mp3(seconds):
    """MPEG-1 Layer III frames of silence: 32 kbit/s, 44.1 kHz, mono, 104 bytes and
    26 ms each; header, then side information and main data all zero."""
    frame = bytes([0xFF, 0xFB, 0x10, 0xC0]) + bytes(100)
    return frame * int(seconds / 0.026 + 1)


def channel_page(name):
    """A channel page of modest weight: styled text, a table of channels, an inline
    picture and a script; its load handler reports the load to the host."""
    rows = "\n".join(
        f"<tr><td>{i:02d}</td><td>频道 {i}</td><td><a href='#c{i}'>观看</a></td></tr>"
        for i in range(1, 41))
    return f"""<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Solvane网络电视 {name}</title>
<style>
body {{ margin: 0; font: 14px sans-serif; background: #123; color: #eee; }}
header {{ padding: 8px 12px; background: linear-gradient(#246, #123); }}
table {{ border-collapse: collapse; margin: 8px 12px; }}
td {{ padding: 2px 10px; border-bottom: 1px solid #345; }}
a {{ color: #9cf; }}
</style></head>
<body>
<header><h1>Solvane网络电视</h1><p id="clock"></p></header>
<svg width="320" height="60"><rect width="320" height="60" rx="8" fill="#369"/>
<text x="16" y="38" fill="#fff" font-size="22">直播 {name}</text></svg>
<table>{rows}</table>
<script>
document.getElementById('clock').textContent = new Date().toISOString();
window.addEventListener('load', function () {{
  var beacon = new Image();
  beacon.src = '{BEACON}?page={name}&n=' + Math.random();
}});
</script>
</body></html>
""".encode("utf-8")


class Host:
    """The host on 127.0.0.1:port in threads of this process; log() is its request log
    as (monotonic time, path) pairs."""

    def __init__(self, port, version="3.4"):
        self.port = port
        self.version = version
        self._log = []
        self._cond = threading.Condition()
        self._files = {
            "/tv/index.htm": ("text/html; charset=utf-8", channel_page("large")),
            "/tv/zu364/index.htm": ("text/html; charset=utf-8", channel_page("small")),
            "/tv/mp3.mp3": ("audio/mpeg", silent_mp3(120)),
        }
        host = self

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_GET(self):
                host._note(self.path)
                path = urllib.parse.urlsplit(self.path).path
                if path == "/updata/ver.asp":
                    self._answer(200, "text/html", b"ok", {"version": host.version})
                elif path == BEACON:
                    self._answer(204, None, b"")
                elif path in host._files:
                    kind, body = host._files[path]
                    self._answer(200, kind, body)
                else:
                    self._answer(404, "text/plain", b"not found")

            do_HEAD = do_GET

            def _answer(self, code, kind, body, extra=None):
                self.send_response(code)
                if kind:
                    self.send_header("Content-Type", kind)
                # Every run starts cold: nothing is kept by a browser's cache.
                self.send_header("Cache-Control", "no-store")
                self.send_header("Content-Length", str(len(body)))
                for k, v in (extra or {}).items():
                    self.send_header(k, v)
                self.end_headers()
                if self.command != "HEAD":
                    try:
                        self.wfile.write(body)
                    except (BrokenPipeError, ConnectionResetError):
                        pass

        class Server(http.server.ThreadingHTTPServer):
            daemon_threads = True
            allow_reuse_address = True

            def handle_error(self, request, client_address):
                pass   # a browser ended mid-request: nothing to report

        self._server = Server(("127.0.0.1", port), Handler)
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)

    def start(self):
        self._thread.start()
        return self

    def stop(self):
        self._server.shutdown()
        self._server.server_close()

    def _note(self, path):
        with self._cond:
            self._log.append((time.monotonic(), path))
            self._cond.notify_all()

    def mark(self):
        """A position in the log; wait_for looks at requests after it only."""
        with self._cond:
            return len(self._log)

    def wait_for(self, since, predicate, deadline):
        """The first (time, path) after position since whose path satisfies predicate,
        waiting until the monotonic deadline; None when it passes."""
        with self._cond:
            while True:
                for t, p in self._log[since:]:
                    if predicate(p):
                        return t, p
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self._cond.wait(left)

    def requests(self, since=0):
        with self._cond:
            return list(self._log[since:])


def load_of(page):
    """Predicate: the load report of the named channel page."""
    prefix = f"{BEACON}?page={page}&"
    return lambda path: path.startswith(prefix)
