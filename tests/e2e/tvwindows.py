"""The program's windows as the user meets them, with the values of their stored
definitions written out as the user reads them: the titles, the start-up window and its
controls, the two TV windows' layouts (places in twips, 15 to a pixel at 96 dpi, and menu
bars), TvWindow (a TV window found on the screen), opening a TV window from the start-up
window, the layout switch, "nothing else happened" (assert_only), and message boxes as
drawn.

Opening and switching take a Program (see program) and wait on its windows."""

from dataclasses import dataclass

from waits import holds_throughout, wait_until
from webhost import PAGE_COLOURS
from xdisplay import (WindowInfo, activate, click, click_in, colour_close, dark_column_runs,
                      frame_extents, grab, is_tooltip, key, park_pointer, pressing, runs,
                      screen_size, tray_icons, wait_gone, window_info, windows_of)

TWIPS_PER_PIXEL = 15


def twips_to_pixels(*values):
    """Twips to pixels at 96 dpi; one value gives a number, several give a tuple."""
    pixels = tuple(round(v / TWIPS_PER_PIXEL) for v in values)
    return pixels[0] if len(pixels) == 1 else pixels


def centre_of_twips(left, top, width, height):
    """The centre, in whole pixels, of a rectangle given in twips."""
    return (round((left + width / 2) / TWIPS_PER_PIXEL),
            round((top + height / 2) / TWIPS_PER_PIXEL))


# --------------------------------------------------------------------------------------
# Titles

STARTUP_TITLE = "Solvane网络电视"
TV_TITLE = "Solvane网络电视   ( 版本号:V10.12 )"  # both TV windows
QUESTION_TITLE = "切换提示"  # the layout switch's question
UPDATE_TITLE = "升级"  # the notice that a new version is out
APP_TITLE = "zu364-Solvane高清直播TV "  # a message box's title when the program names none


# --------------------------------------------------------------------------------------
# The start-up window

STARTUP_CLIENT_SIZE = twips_to_pixels(4965, 3390)
# Its controls by caption: left, top, width, height in twips from the client area's
# upper-left corner.
STARTUP_CONTROLS = {
    "大屏幕": (2040, 2640, 1200, 500),  # opens the large TV window; has the focus at first
    "小屏幕": (3480, 2640, 1200, 500),  # opens the small TV window
    "官方论坛:": (1680, 480, 3135, 495),  # followed by the forum host's name; opens the forum
    "官方论坛进入": (195, 3000, 1545, 300),  # opens the forum
}


def clicking(caption):
    """A way to choose in the start-up window (a WindowInfo): a click on the middle of
    its control with that caption."""
    def click_control(startup):
        click_in(startup, *centre_of_twips(*STARTUP_CONTROLS[caption]))
    return click_control


def wait_centred(startup, timeout=10):
    """Waits until the start-up window (a WindowInfo) stands centred on the screen: its
    centre at the screen's across, and down as far off as its frame's title bar is high
    at most."""
    extents = frame_extents(startup.id)
    if extents is None:
        raise AssertionError("the window manager put no frame around the start-up window")
    width, height = screen_size()

    def centred():
        x, y = window_info(startup.id).centre
        return abs(x - width / 2) <= 3 and abs(y - height / 2) <= extents[2] + 3
    wait_until(centred, timeout, lambda: f"the start-up window centred on the screen: "
                                         f"{window_info(startup.id)}, frame {extents}")


# --------------------------------------------------------------------------------------
# The TV windows


@dataclass(frozen=True)
class Layout:
    """One of the two TV windows as stored; its places in pixels (the rows below give them
    in twips)."""

    name: str  # "large" or "small", as its stand-in channel page names itself
    left: int  # its client area on the screen, below the menu bar
    top: int
    width: int
    height: int
    page_bottom: int  # the client area's first row below the channel page: a blank strip
    channel_page: str  # the page it loads from the web host
    menu: tuple  # the menu bar's entries from left to right by caption ("" for none)
    keys: tuple  # the keys that choose it in the start-up window

    @property
    def switch_entry(self):
        """The menu entry that switches to the other layout."""
        return next(caption for caption in self.menu if caption.startswith("切换"))

    @property
    def other(self):
        return SMALL if self == LARGE else LARGE


LARGE = Layout("large", *twips_to_pixels(1290, 945, 11940, 9405),
               page_bottom=twips_to_pixels(9015), channel_page="/tv/index.htm",
               menu=("官方网站", "官方QQ群", "切换600*400模式", "画面截图", "", "留言中心", "", "",
                     "窗体置前"),
               keys=("Return",))
SMALL = Layout("small", *twips_to_pixels(2835, 1695, 8970, 6885),
               page_bottom=twips_to_pixels(6495), channel_page="/tv/zu364/index.htm",
               menu=("官方网站", "留言中心", "", "切换800*600模式", "窗体置前"),
               keys=("Tab", "Return"))
LAYOUTS = (LARGE, SMALL)

MAX_MENU_BAR_HEIGHT = 60
# A point of the client area inside the channel page, off its link.
PAGE_POINT = (400, 300)


def fits(info, layout):
    """True when the X client window (menu bar above the client area) stands where the
    layout wants its client area."""
    return (info is not None and info.mapped
            and info.x == layout.left and info.width == layout.width
            and info.bottom == layout.top + layout.height
            and 0 < layout.top - info.y <= MAX_MENU_BAR_HEIGHT)


@dataclass(frozen=True)
class TvWindow:
    """A TV window as found on the screen: info is its X client window (menu bar and
    client area), layout the one it has."""

    info: WindowInfo
    layout: Layout

    @property
    def id(self):
        return self.info.id

    @property
    def client_origin(self):
        """Where the client area's upper-left corner is on the screen: the X window's
        bottom part below the menu bar."""
        return self.info.x, self.info.bottom - self.layout.height

    @property
    def menu_height(self):
        return self.client_origin[1] - self.info.y

    def menu_bar(self):
        """The menu bar's pixels (the pointer parked first)."""
        park_pointer()
        return grab(self.info.x, self.info.y, self.info.width, self.menu_height)

    def drawn_captions(self, timeout=15):
        """(the menu bar's pixels, the (first, last) columns of each caption drawn there),
        once it shows one caption for each entry that has one: each caption is a run of
        dark columns."""
        captioned = [c for c in self.layout.menu if c]
        last = []

        def drawn():
            image = self.menu_bar()
            last[:] = dark_column_runs(image, 2, self.menu_height - 2)
            return (image, list(last)) if len(last) == len(captioned) else None
        return wait_until(drawn, timeout, lambda: f"the menu bar shows {len(last)} captions "
                                                  f"at {last}, not the {len(captioned)} of "
                                                  f"{captioned}")

    def entry_columns(self, caption):
        """(the menu bar's pixels, (first, last) column of the caption drawn for the entry
        stored with `caption`, which may show another caption by now)."""
        image, runs = self.drawn_captions()
        return image, runs[[c for c in self.layout.menu if c].index(caption)]

    def entry_pixels(self, caption):
        """The drawn caption of the entry stored with `caption` as bytes, to compare."""
        image, (first, last) = self.entry_columns(caption)
        return b"".join(bytes(image.data[3 * (y * image.width + first):
                                         3 * (y * image.width + last + 1)])
                        for y in range(image.height))

    def pick(self, caption):
        """Clicks the entry stored with `caption` in the menu bar, then parks the pointer."""
        _, (first, last) = self.entry_columns(caption)
        click(self.info.x + (first + last) // 2, self.info.y + self.menu_height // 2)
        park_pointer()

    def pick_by_keys(self, caption):
        """Picks the entry stored with `caption` from the keyboard: Alt puts the menu bar
        on its first entry, Right moves on by one entry (empty ones count), Return picks."""
        activate(self.id)
        key("alt", *["Right"] * self.layout.menu.index(caption), "Return")

    def client_pixel(self, x, y):
        """The colour shown at (x, y) of the client area."""
        left, top = self.client_origin
        return grab(left + x, top + y, 1, 1).pixel(0, 0)

    def wait_page_shown(self, page=None, timeout=30):
        """Waits until the channel browser shows the stand-in page `page` ("large",
        "small", "other"; default: the layout's own channel page)."""
        page = page or self.layout.name
        wait_until(lambda: colour_close(self.client_pixel(*PAGE_POINT), PAGE_COLOURS[page]),
                   timeout, lambda: f"the {page} page in {self}: "
                                    f"{self.client_pixel(*PAGE_POINT)}")


def wait_tv_window(program, layout, timeout=60):
    """Waits until the program shows exactly one TV window and it stands at the layout's
    place; its TvWindow."""
    def alone_in_place():
        found = program.windows(TV_TITLE, mapped=True)
        return found[0] if len(found) == 1 and fits(found[0], layout) else None
    info = program.wait_until(
        alone_in_place, timeout,
        f"one {layout.name} TV window with its client area at ({layout.left}, {layout.top}) "
        f"{layout.width}x{layout.height} below its menu bar")
    return TvWindow(info, layout)


def open_tv_window(program, layout, choose=None, timeout=60):
    """Chooses the layout in the start-up window with `choose` (a function of the start-up
    window's WindowInfo; default: the layout's keys) and waits until its TV window shows
    its channel page. Returns the TvWindow."""
    startup = program.wait_window(STARTUP_TITLE, timeout=timeout)
    (choose or pressing(*layout.keys))(startup)
    window = wait_tv_window(program, layout, timeout)
    window.wait_page_shown()
    return window


# --------------------------------------------------------------------------------------
# The layout switch


def ask_switch(program, window):
    """Picks the TV window's switch entry; returns the question box once it is shown."""
    window.pick(window.layout.switch_entry)
    return program.wait_window(QUESTION_TITLE, timeout=15)


def finish_switch(program, window, timeout=60):
    """After Yes to the question in `window` (a TvWindow): waits until that window is
    gone and the other layout's shows its channel page; returns the new TvWindow."""
    wait_gone(window.id, 15, lambda: f"the {window.layout.name} window gone; "
                                     f"{program.describe_windows()}")
    new = wait_tv_window(program, window.layout.other, timeout)
    new.wait_page_shown()
    return new


def switch_layout(program, window, answer=pressing("alt+y")):
    """Switches from `window` to the other layout, answering the question with `answer`
    (a function of its WindowInfo, Yes by default); returns the new TvWindow."""
    answer(ask_switch(program, window))
    return finish_switch(program, window)


# --------------------------------------------------------------------------------------
# Nothing else happened


def unexpected_windows(program, *expected):
    """The program's shown windows (WindowInfo) but those with the ids `expected`, its
    tray icons and tooltips."""
    icons = {icon.id for icon in tray_icons(pid=program.pid)}
    return [w for w in windows_of(program.pid, mapped=True)
            if w.id not in expected and w.id not in icons and not is_tooltip(w.id)]


def assert_only(program, window, period, also=None, what=""):
    """Fails unless, throughout `period` seconds, the program runs, shows `window` (a
    WindowInfo) as before (or leaves it hidden when it was: where the window manager keeps
    a hidden window does not count) and nothing besides (no message box, no second
    window), and also() holds when given. Only after a step that has had its effect.
    `what` (a text, or a callable giving one) tells the step in the failure."""
    def as_before():
        info = window_info(window.id)
        same = info is not None and (info == window if window.mapped else not info.mapped)
        return (program.running() and same and not unexpected_windows(program, window.id)
                and (also is None or also()))
    if not holds_throughout(as_before, period):
        description = what() if callable(what) else what
        raise AssertionError(f"{description}: running {program.running()}; expected {window}; "
                             f"{program.describe_windows()}")


# --------------------------------------------------------------------------------------
# Message boxes as drawn: their icon, their buttons, their text above a button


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


def _ink_bands(image, background, tolerance=48):
    """The rows of the image that hold pixels unlike `background`, grouped into bands of
    neighbouring rows: a list of (top, bottom, runs), where runs are the (left, right)
    column runs, inclusive, that hold such pixels within the band."""
    def ink(pixel):
        return not colour_close(pixel, background, tolerance)

    def ink_columns(top, bottom):
        return [x for x in range(image.width)
                if any(ink(image.pixel(x, y)) for y in range(top, bottom + 1))]

    rows = [y for y in range(image.height) if any(ink(p) for p in image.row(y))]
    return [(top, bottom, runs(ink_columns(top, bottom))) for top, bottom in runs(rows)]


def message_box_layout(box):
    """(text band, button rectangle) of a message box (a WindowInfo) as drawn on the
    screen, or None while it is not drawn as one line of text above one single button.
    The text band is (left, top, right, bottom) of the text's ink; the button (left, top,
    right, bottom) of the button's ink, in pixels from the window's upper-left corner."""
    image = grab(box.x, box.y, box.width, box.height)
    bands = _ink_bands(image, image.pixel(1, 1))
    if len(bands) != 2:
        return None
    (text_top, text_bottom, text_runs), (button_top, button_bottom, button_runs) = bands
    if len(button_runs) != 1:
        return None
    text = (text_runs[0][0], text_top, text_runs[-1][1], text_bottom)
    button = (button_runs[0][0], button_top, button_runs[0][1], button_bottom)
    return text, button
