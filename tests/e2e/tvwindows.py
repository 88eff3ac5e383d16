"""The program's windows as the user meets them: titles, the TV windows' menu bars and
places (in twips, 15 a pixel at 96 dpi), TvWindow, opening a TV window from the start-up
window, and message boxes as drawn."""

from dataclasses import dataclass

from waits import wait_until
from webhost import PAGE_COLOURS
from xdisplay import (activate, click, colour_close, dark_column_runs, grab, key,
                      park_pointer, wait_window, WindowInfo)


TWIPS_PER_PIXEL = 15


def twips_to_pixels(*values):
    """Twips to pixels at 96 dpi; one value gives a number, several give a tuple."""
    pixels = tuple(round(v / TWIPS_PER_PIXEL) for v in values)
    return pixels[0] if len(pixels) == 1 else pixels


def centre_of_twips(left, top, width, height):
    """The centre, in whole pixels, of a rectangle given in twips."""
    return (round((left + width / 2) / TWIPS_PER_PIXEL),
            round((top + height / 2) / TWIPS_PER_PIXEL))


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
