"""The X display and its windows, through xdotool, xwininfo, xprop, wmctrl and ImageMagick's
import (argument vectors, no shell): window queries and properties, keys, the pointer,
clicks, screen grabs, a watch on the windows through a run (WindowWatch), the
notification area's icons and an X display of a test's own (PrivateDisplay). The
display is the one DISPLAY names."""

import contextlib
import ctypes
import os
import re
import select
import subprocess
import tempfile
import threading
import time
from dataclasses import dataclass

from waits import wait_until


# --------------------------------------------------------------------------------------
# Windows and their properties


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
    def bottom(self):
        return self.y + self.height

    @property
    def centre(self):
        return (self.x + self.width / 2, self.y + self.height / 2)


def window_ids(pid=None, class_name=None, instance_name=None, only_visible=False):
    """Windows by the process that owns them (_NET_WM_PID), the class or the instance name
    of WM_CLASS; all the criteria given must hold."""
    argv = ["xdotool", "search"]
    if only_visible:
        argv.append("--onlyvisible")
    criteria = [("--pid", pid), ("--class", class_name), ("--classname", instance_name)]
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


def window_types(wid):
    """The atoms in _NET_WM_WINDOW_TYPE, as a set of names (empty when none)."""
    value = window_property(wid, "_NET_WM_WINDOW_TYPE")
    return {atom.strip() for atom in (value or "").split(",") if atom.strip()}


def is_tooltip(wid):
    """True when the window says it is a tooltip (_NET_WM_WINDOW_TYPE_TOOLTIP)."""
    return "_NET_WM_WINDOW_TYPE_TOOLTIP" in window_types(wid)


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


def wait_gone(wid, timeout=15, what=None):
    """Waits until the window no longer exists (destroyed, not merely hidden)."""
    wait_until(lambda: window_info(wid) is None, timeout,
               what or f"the window {wid:#x} gone")


def stacking_order():
    """The managed windows from the bottom to the top (_NET_CLIENT_LIST_STACKING)."""
    result = x_run("xprop", "-root", "-notype", "_NET_CLIENT_LIST_STACKING")
    _, _, ids = result.stdout.partition("#")
    return [int(value, 16) for value in re.findall(r"0x[0-9a-fA-F]+", ids)]


def screen_size():
    """(width, height) of the screen."""
    result = x_run("xdpyinfo")
    match = re.search(r"dimensions:\s+(\d+)x(\d+) pixels", result.stdout)
    if not match:
        raise AssertionError("xdpyinfo gave no screen size")
    return int(match.group(1)), int(match.group(2))


# --------------------------------------------------------------------------------------
# Keys, the pointer and clicks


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


def pressing(*keys):
    """A way to answer or dismiss a window (anything with an `id`): activates it and types
    the keys (see key)."""
    def press(window):
        activate(window.id)
        key(*keys)
    return press


def close_window(wid):
    """Asks the window manager to close the window (_NET_CLOSE_WINDOW)."""
    x_run("wmctrl", "-i", "-c", hex(wid), check=True)


def closing(window):
    """Asks the window manager to close the window (anything with an `id`), as its
    title bar's close button does."""
    close_window(window.id)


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


def park_pointer():
    """Moves the pointer to the screen's bottom-left corner, off every window of the
    program and off the notification area (scripts/with-display puts it at the bottom
    right), so that nothing is drawn as hovered and no tooltip shows."""
    move_pointer(0, screen_size()[1] - 1)


def click(x, y, button=1, repeat=1, delay_ms=80):
    """Moves the pointer to the absolute point and clicks (`repeat` times)."""
    move_pointer(x, y)
    x_run("xdotool", "click", "--repeat", repeat, "--delay", delay_ms, button, check=True)


def click_in(window, x, y, **kwargs):
    """Clicks at (x, y) from the client window's upper-left corner (window: WindowInfo)."""
    click(window.x + x, window.y + y, **kwargs)


# --------------------------------------------------------------------------------------
# The screen's pixels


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


def save_screenshot(path):
    """Saves the screen as a PNG file, for a person to look at."""
    x_run("import", "-silent", "-window", "root", path, timeout=30)
    return path


def colour_close(a, b, tolerance=8):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def runs(indices, gap=1):
    """(first, last) of each run of the ascending numbers `indices` in which neighbours lie
    at most `gap` apart (1: only next to each other)."""
    found = []
    for i in indices:
        if found and i - found[-1][1] <= gap:
            found[-1][1] = i
        else:
            found.append([i, i])
    return [tuple(run) for run in found]


def dark_column_runs(image, top, bottom, gap=7, darkness=300):
    """(first, last) column of each run of columns that hold a dark pixel (r+g+b below
    `darkness`) between rows top and bottom-1; dark columns at most `gap` apart form one
    run. On a menu bar each run is the caption of one entry."""
    return runs([x for x in range(image.width)
                 if any(sum(image.pixel(x, y)) < darkness for y in range(top, bottom))], gap)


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
    window_ids: pid, class_name, instance_name) every `interval` seconds, from
    start() until stop(), and keeps one Sighting for each window and title seen mapped.

    For "this window never showed": a window mapped for less than one sample can slip
    through, so the watch is evidence against windows that stay up, not against a flash.
    """

    def __init__(self, interval=0.02, **criteria):
        if not criteria:
            raise ValueError("WindowWatch needs a criterion (pid=..., instance_name=..., ...)")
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
# The notification area, and a display of a test's own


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
