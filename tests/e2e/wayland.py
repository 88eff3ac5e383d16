"""A Wayland desktop for a test, beside the X display: HeadlessCompositor, Debian's weston
on its headless backend; and what the program's protocol log (libwayland's WAYLAND_DEBUG,
on its output) tells of the windows it opened there."""

import os
import re
import shutil
import signal
import subprocess
import tempfile

from waits import wait_until

_SOCKET = "wayland-e2e"


class HeadlessCompositor:
    """weston with no output device, in a runtime folder of its own.

        with HeadlessCompositor() as compositor:
            program = Program(env=compositor.session())

    Leaving the block stops it and removes the folder."""

    def __init__(self, timeout=30):
        self.timeout = timeout
        self.folder = None
        self.process = None

    @property
    def socket(self):
        """The compositor's socket, as an absolute path (WAYLAND_DISPLAY takes one)."""
        return os.path.join(self.folder, _SOCKET)

    def session(self, **more):
        """Environment overrides for a program in a Wayland session on this compositor
        (see Program's env); `more` adds to them (None removes a variable)."""
        return {"XDG_SESSION_TYPE": "wayland", "WAYLAND_DISPLAY": self.socket, **more}

    def start(self):
        self.folder = tempfile.mkdtemp(prefix="solvane-wayland-")
        os.chmod(self.folder, 0o700)
        self._log = open(os.path.join(self.folder, "weston.log"), "wb")
        self.process = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", f"--socket={_SOCKET}", "--idle-time=0",
             "--no-config"],
            env=dict(os.environ, XDG_RUNTIME_DIR=self.folder), stdin=subprocess.DEVNULL,
            stdout=self._log, stderr=subprocess.STDOUT, start_new_session=True)

        def listening():
            if self.process.poll() is not None:
                raise AssertionError(f"weston ended with status {self.process.returncode}: "
                                     f"{self._log_text()}")
            return os.path.exists(self.socket)
        try:
            wait_until(listening, self.timeout, lambda: f"weston's socket {self.socket}")
        except BaseException:
            self.stop()
            raise
        return self

    def _log_text(self):
        self._log.flush()
        with open(self._log.name, encoding="utf-8", errors="replace") as log:
            return log.read()[-2000:]

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait(5)
        if self.folder:
            self._log.close()
            shutil.rmtree(self.folder, ignore_errors=True)
        self.process = self.folder = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()


# A program run with WAYLAND_DEBUG=client logs each request it sends, such as
#   [1234.567]  -> xdg_toplevel@25.set_title("Solvane网络电视")
_SET_TITLE = re.compile(r'-> xdg_toplevel@\d+\.set_title\("((?:[^"\\]|\\.)*)"\)')


def toplevel_titles(output):
    """The titles of the windows that the program opened on a compositor, in order, from
    its output with WAYLAND_DEBUG=client."""
    return _SET_TITLE.findall(output)
