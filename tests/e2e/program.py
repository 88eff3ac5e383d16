"""The program under test and its stand-ins: Program, one run of the built program
(SOLVANE_TV_BINARY) in a fresh home with a stand-in `xdg-open` first on its PATH, and
StandIn, a stand-in executable that logs how it was started."""

import contextlib
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile

from waits import wait_until
from xdisplay import describe_windows, windows_of


# Stand-in executables and the program


def logged_starts(log_path):
    """The records in a stand-in's log, oldest first; several stand-ins may share one log."""
    try:
        with open(log_path, encoding="utf-8") as log:
            return [json.loads(line) for line in log if line.endswith("\n")]
    except FileNotFoundError:
        return []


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
        """The records of every start so far, oldest first (see logged_starts)."""
        return logged_starts(self.log_path)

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

    def renderer_pids(self):
        """The helper processes of the program's web engine that render its pages. The
        engine's zygote processes start them, so a renderer is a QtWebEngineProcess whose
        parent is one too; all of them are in the program's process group."""
        processes = {}  # pid -> (parent, is an engine process)
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat", encoding="utf-8", errors="replace") as f:
                    state, parent, group = f.read().rsplit(")", 1)[1].split()[:3]
                with open(f"/proc/{entry}/cmdline", "rb") as f:
                    argv0 = f.read().split(b"\0", 1)[0]
            except (OSError, ValueError):
                continue
            if state != "Z" and int(group) == self.pid:
                processes[int(entry)] = (int(parent),
                                         os.path.basename(argv0) == b"QtWebEngineProcess")
        engine = {pid for pid, (_, is_engine) in processes.items() if is_engine}
        return sorted(pid for pid in engine if processes[pid][0] in engine)

    # -- its windows

    def windows(self, title=None, mapped=None):
        """WindowInfo of the program's windows (see windows_of)."""
        return windows_of(self.pid, title, mapped)

    def describe_windows(self):
        return describe_windows(self.pid)

    def wait_until(self, condition, timeout, what):
        """wait_until (see waits) that fails at once when the program ends meanwhile;
        the failure also describes the program's windows."""
        def unless_ended():
            self._fail_if_ended(f"while waiting for {what}")
            return condition()
        return wait_until(unless_ended, timeout,
                          lambda: f"{what}; {self.describe_windows()}")

    def wait_window(self, title, timeout=30, mapped=True):
        """Waits for exactly one window of the program with the title (mapped, unless
        mapped=False) and returns its WindowInfo."""
        def single():
            found = self.windows(title, mapped=mapped)
            return found[0] if len(found) == 1 else None
        return self.wait_until(single, timeout, f"one window {title!r}")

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
