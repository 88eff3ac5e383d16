"""A few X11 requests over libX11 and libXtst (ctypes), cheap enough to poll every few
milliseconds: the window manager's client list, titles, map state, input focus, the
tray's selection, and synthetic key presses through the XTEST extension."""

import ctypes
import ctypes.util
import time

_x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
_xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")

Window = ctypes.c_ulong
Atom = ctypes.c_ulong
IS_VIEWABLE = 2
ANY_PROPERTY_TYPE = 0


class _XWindowAttributes(ctypes.Structure):
    _fields_ = [
        ("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int),
        ("height", ctypes.c_int), ("border_width", ctypes.c_int), ("depth", ctypes.c_int),
        ("visual", ctypes.c_void_p), ("root", Window), ("c_class", ctypes.c_int),
        ("bit_gravity", ctypes.c_int), ("win_gravity", ctypes.c_int),
        ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
        ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int),
        ("colormap", ctypes.c_ulong), ("map_installed", ctypes.c_int),
        ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
        ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
        ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p),
    ]


_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x11.XDefaultRootWindow.restype = Window
_x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x11.XInternAtom.restype = Atom
_x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x11.XGetWindowProperty.argtypes = [
    ctypes.c_void_p, Window, Atom, ctypes.c_long, ctypes.c_long, ctypes.c_int, Atom,
    ctypes.POINTER(Atom), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
    ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
_x11.XFree.argtypes = [ctypes.c_void_p]
_x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, Window, ctypes.POINTER(_XWindowAttributes)]
_x11.XGetInputFocus.argtypes = [ctypes.c_void_p, ctypes.POINTER(Window), ctypes.POINTER(ctypes.c_int)]
_x11.XGetSelectionOwner.restype = Window
_x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, Atom]
_x11.XKeysymToKeycode.restype = ctypes.c_ubyte
_x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XStringToKeysym.restype = ctypes.c_ulong
_x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
_x11.XFlush.argtypes = [ctypes.c_void_p]
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XQueryTree.argtypes = [
    ctypes.c_void_p, Window, ctypes.POINTER(Window), ctypes.POINTER(Window),
    ctypes.POINTER(ctypes.POINTER(Window)), ctypes.POINTER(ctypes.c_uint)]
_xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

# Windows vanish between a listing and a look at them: such errors are expected.
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
_x11.XSetErrorHandler(_ERROR_HANDLER)


class Display:
    def __init__(self, name):
        self._d = _x11.XOpenDisplay(name.encode())
        if not self._d:
            raise OSError(f"cannot open display {name}")
        self.root = _x11.XDefaultRootWindow(self._d)
        self._atoms = {}

    def close(self):
        if self._d:
            _x11.XCloseDisplay(self._d)
            self._d = None

    def atom(self, name):
        if name not in self._atoms:
            self._atoms[name] = _x11.XInternAtom(self._d, name.encode(), 0)
        return self._atoms[name]

    def _property(self, window, name, length=4096):
        kind, fmt = Atom(), ctypes.c_int()
        count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        status = _x11.XGetWindowProperty(
            self._d, window, self.atom(name), 0, length, 0, ANY_PROPERTY_TYPE,
            ctypes.byref(kind), ctypes.byref(fmt), ctypes.byref(count), ctypes.byref(after),
            ctypes.byref(data))
        if status != 0 or not data.value:
            return None, None
        try:
            if fmt.value == 8:
                return fmt.value, ctypes.string_at(data.value, count.value)
            if fmt.value == 32:   # format 32 items are C longs
                return fmt.value, list((ctypes.c_ulong * count.value).from_address(data.value))
            return fmt.value, None
        finally:
            _x11.XFree(data)

    def clients(self):
        """Top-level windows the window manager manages."""
        _, ids = self._property(self.root, "_NET_CLIENT_LIST")
        return ids or []

    def title(self, window):
        _, raw = self._property(window, "_NET_WM_NAME")
        if raw is None:
            _, raw = self._property(window, "WM_NAME")
        return raw.decode("utf-8", "replace") if raw is not None else None

    def pid(self, window):
        _, ids = self._property(window, "_NET_WM_PID")
        return ids[0] if ids else None

    def viewable(self, window):
        attrs = _XWindowAttributes()
        if not _x11.XGetWindowAttributes(self._d, window, ctypes.byref(attrs)):
            return False
        return attrs.map_state == IS_VIEWABLE

    def focus(self):
        window, revert = Window(), ctypes.c_int()
        _x11.XGetInputFocus(self._d, ctypes.byref(window), ctypes.byref(revert))
        return window.value

    def has_wm(self):
        _, ids = self._property(self.root, "_NET_SUPPORTING_WM_CHECK")
        return bool(ids)

    def tray_owned(self):
        return _x11.XGetSelectionOwner(self._d, self.atom("_NET_SYSTEM_TRAY_S0")) != 0

    def find(self, match):
        """The viewable managed windows for which match(title, pid) holds."""
        found = []
        for w in self.clients():
            t = self.title(w)
            if t is not None and match(t, self.pid(w)) and self.viewable(w):
                found.append(w)
        return found

    def poll(self, probe, deadline, interval=0.005):
        """Calls probe until it returns something true or the monotonic deadline passes;
        returns (time of the successful probe, its value) or (None, None)."""
        while True:
            value = probe()
            now = time.monotonic()
            if value:
                return now, value
            if now >= deadline:
                return None, None
            time.sleep(interval)

    def keys(self, *names):
        """Presses the keys in order and releases them in reverse (a chord such as
        Alt+Y); returns the monotonic time just before the last key went down."""
        codes = [_x11.XKeysymToKeycode(self._d, _x11.XStringToKeysym(n.encode())) for n in names]
        for c in codes[:-1]:
            _xtst.XTestFakeKeyEvent(self._d, c, 1, 0)
        _x11.XSync(self._d, 0)
        t = time.monotonic()
        _xtst.XTestFakeKeyEvent(self._d, codes[-1], 1, 0)
        _x11.XFlush(self._d)
        for c in reversed(codes):
            _xtst.XTestFakeKeyEvent(self._d, c, 0, 0)
        _x11.XSync(self._d, 0)
        return t
