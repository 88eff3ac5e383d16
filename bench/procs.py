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


def rollup_kib(pid):
    """Pss, Rss and private (Private_Clean + Private_Dirty) of a process, in KiB."""
    got = {"Pss": 0, "Rss": 0, "Private_Clean": 0, "Private_Dirty": 0}
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                key = line.split(":", 1)[0]
                if key in got:
                    got[key] = int(line.split()[1])
    except OSError:
        pass
    return got["Pss"], got["Rss"], got["Private_Clean"] + got["Private_Dirty"]


def tree_memory(root):
    """The whole tree's Pss, Rss and private memory in KiB, and the per-process figures
    as (pid, pss, rss, private, command)."""
    parts = []
    for pid in tree(root):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                cmd = f.read().split(b"\0")
        except OSError:
            continue
        pss, rss, private = rollup_kib(pid)
        parts.append((pid, pss, rss, private, " ".join(c.decode(errors="replace") for c in cmd[:2])))
    return {"pss": sum(p[1] for p in parts), "rss": sum(p[2] for p in parts),
            "private": sum(p[3] for p in parts), "parts": parts,
            "alone": tree_resident_kib([p[0] for p in parts])}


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


PAGE = os.sysconf("SC_PAGE_SIZE")
_PRESENT = 1 << 63
_SWAPPED = 1 << 62
_PFN = (1 << 55) - 1


def tree_resident_kib(pids):
    """The physical memory the processes hold between them, each page once, in KiB: what
    their Pss adds up to when no process outside them maps the same pages. Pss of a
    program built on shared libraries drops while unrelated programs on the machine map
    those libraries too; this figure does not. Needs root (page frame numbers); None
    otherwise."""
    if os.geteuid() != 0:
        return None
    import array
    frames, swapped = set(), 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/maps") as maps, open(f"/proc/{pid}/pagemap", "rb") as pagemap:
                for line in maps:
                    fields = line.split()
                    if fields[1].startswith("---") or (len(fields) > 5 and fields[5] == "[vsyscall]"):
                        continue   # reserved, never backed
                    start, end = (int(x, 16) for x in fields[0].split("-"))
                    pagemap.seek(start // PAGE * 8)
                    entries = array.array("Q")
                    entries.frombytes(pagemap.read((end - start) // PAGE * 8))
                    for e in entries:
                        if e & _PRESENT:
                            frames.add(e & _PFN)
                        elif e & _SWAPPED:
                            swapped += 1
        except (OSError, ValueError):
            continue
    if not frames:
        return None
    return (len(frames) + swapped) * PAGE // 1024
