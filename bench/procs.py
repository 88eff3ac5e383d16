"""Process trees: the programs the benchmark starts, their helpers, their memory, and
their end."""

import os
import signal
import subprocess
import time


def _stat(pid):
    with open(f"/proc/{pid}/stat") as f:
        rest = f.read().rsplit(")", 1)[1].split()
    return int(rest[1]), int(rest[3])   # parent, session


def tree(root):
    """root and every process below it, and any process of root's session that left the
    tree (a helper whose parent ended)."""
    children, session_of = {}, {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            ppid, sid = _stat(int(name))
        except (OSError, ValueError, IndexError):
            continue
        children.setdefault(ppid, []).append(int(name))
        session_of[int(name)] = sid
    found, todo = set(), [root]
    while todo:
        pid = todo.pop()
        if pid in found:
            continue
        found.add(pid)
        todo.extend(children.get(pid, []))
    found.update(p for p, sid in session_of.items() if sid == root)
    return sorted(found)


def pss_kib(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def tree_pss(root):
    """Proportional set size of the whole tree in KiB, and the per-process figures."""
    parts = []
    for pid in tree(root):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                cmd = f.read().split(b"\0")
        except OSError:
            continue
        parts.append((pid, pss_kib(pid), " ".join(c.decode(errors="replace") for c in cmd[:3])))
    return sum(p[1] for p in parts), parts


class Started:
    """A program started in a session of its own, so that it and all its helpers can
    be found and ended together."""

    def __init__(self, argv, env, log_path):
        self.log = open(log_path, "wb")
        self.t0 = time.monotonic()
        self.proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=self.log,
                                     stderr=subprocess.STDOUT, start_new_session=True)
        self.pid = self.proc.pid

    def alive(self):
        return self.proc.poll() is None

    def end(self, grace=3.0):
        """SIGTERM to the tree, SIGKILL to what is left after grace seconds."""
        pids = tree(self.pid) if self.alive() else [p for p in tree(self.pid) if p != self.pid]
        for sig in (signal.SIGTERM, signal.SIGKILL):
            for pid in pids:
                try:
                    os.kill(pid, sig)
                except ProcessLookupError:
                    pass
            try:
                os.killpg(self.pid, sig)
            except (ProcessLookupError, PermissionError):
                pass
            deadline = time.monotonic() + grace
            while time.monotonic() < deadline:
                self.proc.poll()
                pids = [p for p in pids if _exists(p)]
                if not pids and not self.alive():
                    break
                time.sleep(0.02)
            if not pids and not self.alive():
                break
        try:
            self.proc.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            pass
        self.log.close()


def _exists(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        return True
    # A zombie is gone for our purposes.
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False
