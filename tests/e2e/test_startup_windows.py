"""The start-up window and the two TV windows, seen from outside the program.

Places and sizes are those of the windows' definitions, in twips turned into pixels
(15 twips a pixel at 96 dpi). A TV window's X client window holds its menu bar above the
client area proper, so its top edge lies one menu bar's height above the client area.
"""

import time
import unittest
from dataclasses import dataclass

from testcase import E2ETestCase
from tvwindows import centre_of_twips, twips_to_pixels
from waits import holds_throughout, wait_until
from webhost import LINK_BOX, LINK_COLOUR, PAGE_COLOURS, WHITE
from xdisplay import (activate, allowed_actions, click_in, close_window, colour_close,
                      frame_extents, grab, key, net_wm_state, size_hints, window_info,
                      window_title)

STARTUP_TITLE = "Solvane网络电视"
TV_TITLE = "Solvane网络电视   ( 版本号:V10.12 )"

SCREEN_WIDTH, SCREEN_HEIGHT = 1280, 1024
STARTUP_CLIENT_SIZE = twips_to_pixels(4965, 3390)  # 331 x 226

# Controls of the start-up window: left, top, width, height in twips from the client
# area's upper-left corner.
COMMAND1 = (2040, 2640, 1200, 500)  # "大屏幕"
COMMAND2 = (3480, 2640, 1200, 500)  # "小屏幕"
LABEL3 = (1680, 480, 3135, 495)  # "官方论坛:" and the forum host
LABEL8 = (195, 3000, 1545, 300)  # "官方论坛进入"

STARTUP_TIMEOUT = 30  # the program is up and its version check answered
TV_TIMEOUT = 30  # a TV window with its web engine is up
PAGE_TIMEOUT = 30
EXIT_TIMEOUT = 20
MAX_MENU_BAR_HEIGHT = 60


@dataclass(frozen=True)
class Layout:
    name: str  # as the stand-in pages name themselves in /loaded?page=<name>
    left: int  # the client area below the menu bar, in screen pixels
    top: int
    width: int
    height: int
    page_bottom: int  # the channel page shows above this row, the blank strip below it
    channel_page: str
    other_channel_page: str


LARGE = Layout("large", *twips_to_pixels(1290, 945, 11940, 9405),
               page_bottom=twips_to_pixels(9015),
               channel_page="/tv/index.htm", other_channel_page="/tv/zu364/index.htm")
SMALL = Layout("small", *twips_to_pixels(2835, 1695, 8970, 6885),
               page_bottom=twips_to_pixels(6495),
               channel_page="/tv/zu364/index.htm", other_channel_page="/tv/index.htm")


def press(*keys):
    def choose(startup):
        activate(startup.id)
        key(*keys)
    return choose


def click_on(control):
    def choose(startup):
        click_in(startup, *centre_of_twips(*control))
    return choose


# Ways to choose a layout in the start-up window, and the layout each must open.
LAYOUT_CHOICES = [
    ("Return on the focused 大屏幕", press("Return"), LARGE),
    ("space on the focused 大屏幕", press("space"), LARGE),
    ("Tab, then Return", press("Tab", "Return"), SMALL),
    ("shift+Tab, then Return", press("shift+Tab", "Return"), SMALL),
    ("Tab twice, then Return", press("Tab", "Tab", "Return"), LARGE),
    ("Escape, then Return", press("Escape", "Return"), LARGE),
    ("click on 大屏幕", click_on(COMMAND1), LARGE),
    ("click on 小屏幕", click_on(COMMAND2), SMALL),
]


CLOSERS = ["alt+F4", "the window manager's close"]


def close_with(how, window):
    if how == "alt+F4":
        activate(window.id)
        key("alt+F4")
    else:
        close_window(window.id)


def assert_fixed_size_and_minimizable(test, window):
    """The window can be minimized and closed, but neither resized nor maximized."""
    hints = size_hints(window.id)
    size = (window.width, window.height)
    test.assertEqual((hints.get("min"), hints.get("max")), (size, size),
                     "the window can be resized")
    actions = allowed_actions(window.id)
    test.assertLessEqual({"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE"}, actions)
    test.assertFalse(actions & {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
                                "_NET_WM_ACTION_RESIZE"}, actions)


def tv_window_fits(info, layout):
    """True when the client window stands where the layout's client area wants it."""
    return (info is not None and info.mapped
            and info.x == layout.left and info.width == layout.width
            and info.bottom == layout.top + layout.height
            and 0 < layout.top - info.y <= MAX_MENU_BAR_HEIGHT)


def client_area_faults(image, layout):
    """What differs, in the grabbed client area, from the channel page (its colour, and
    its link block) above page_bottom and from white below it; empty when nothing."""
    page = PAGE_COLOURS[layout.name]
    link_left, link_top, link_width, link_height = LINK_BOX

    def expected_at(x, y):
        if y >= layout.page_bottom:
            return WHITE
        if link_left <= x < link_left + link_width and link_top <= y < link_top + link_height:
            return LINK_COLOUR
        return page

    faults = {}  # region -> [count, first (x, y), its colour, the colour expected]
    for y in range(image.height):
        row = image.data[3 * image.width * y:3 * image.width * (y + 1)]
        if row == b"".join(bytes(expected_at(x, y)) for x in range(image.width)):
            continue
        region = "channel page" if y < layout.page_bottom else "blank strip"
        for x in range(image.width):
            expected = expected_at(x, y)
            colour = image.pixel(x, y)
            if not colour_close(colour, expected):
                fault = faults.setdefault(region, [0, (x, y), colour, expected])
                fault[0] += 1
    return [f"{region}: {count} pixels differ, the first at {point} is {colour}, "
            f"not {expected}"
            for region, (count, point, colour, expected) in faults.items()]


class WindowsTestCase(E2ETestCase):
    def startup_window(self, program):
        return program.wait_window(STARTUP_TITLE, STARTUP_TIMEOUT)

    def tv_window(self, program, layout):
        """The program's one TV window, once it stands at the layout's place."""
        window = program.wait_window(TV_TITLE, TV_TIMEOUT)

        def fitting():
            info = window_info(window.id)
            return info if tv_window_fits(info, layout) else None
        return wait_until(
            fitting, 10,
            lambda: f"the {layout.name} TV window's client area at ({layout.left}, "
                    f"{layout.top}) {layout.width}x{layout.height} below its menu bar; "
                    f"the X client window is {window_info(window.id)}")

    def open_tv_window(self, program, choose, layout):
        """Chooses a layout in the start-up window; returns both windows' WindowInfo."""
        startup = self.startup_window(program)
        choose(startup)
        return startup, self.tv_window(program, layout)


class StartupWindowTest(WindowsTestCase):
    def test_startup_window_stands_alone_centred_with_its_fixed_size(self):
        program = self.start_program()
        startup = self.startup_window(program)
        width, height = STARTUP_CLIENT_SIZE
        self.assertEqual((startup.width, startup.height), (width, height))
        assert_fixed_size_and_minimizable(self, startup)
        extents = frame_extents(startup.id)
        self.assertIsNotNone(extents, "the window manager put no frame around the window")
        top_extent = extents[2]

        def centred():
            x, y = window_info(startup.id).centre
            return (abs(x - SCREEN_WIDTH / 2) <= 3
                    and abs(y - SCREEN_HEIGHT / 2) <= top_extent + 3)
        wait_until(centred, 10, lambda: f"the start-up window centred on the screen: "
                                            f"{window_info(startup.id)}, frame {extents}")

        self.assertEqual(len(program.windows(mapped=True)), 1, program.describe_windows())
        self.assertEqual(self.web_host.count("/updata/ver.asp"), 1)
        for page in (LARGE.channel_page, SMALL.channel_page):
            self.assertEqual(self.web_host.count(page), 0, f"{page} asked for")

    def test_startup_window_is_shown_once_the_version_answer_has_come(self):
        answer_delay = 2.0
        self.web_host.set_version(None, delay=answer_delay)
        program = self.start_program()
        request = self.web_host.wait_for_path("/updata/ver.asp", STARTUP_TIMEOUT, program)
        program.wait_window(STARTUP_TITLE, STARTUP_TIMEOUT + answer_delay)
        self.assertGreaterEqual(time.monotonic() - request.time, answer_delay - 0.05,
                                "the start-up window was shown before the version answer")

    def test_layout_choice_closes_the_startup_window_and_opens_that_tv_window(self):
        for how, choose, layout in LAYOUT_CHOICES:
            with self.subTest(how), self.start_program() as program:
                self.web_host.clear()
                startup, _ = self.open_tv_window(program, choose, layout)
                wait_until(lambda: window_info(startup.id) is None, 15,
                               lambda: f"the start-up window destroyed; "
                                       f"{program.describe_windows()}")
                # The program's windows, not counting its icon embedded in the tray.
                shown = [w for w in program.windows(mapped=True)
                         if window_title(w.id).startswith(STARTUP_TITLE)]
                self.assertEqual(len(shown), 1, program.describe_windows())
                self.web_host.wait_for_path(f"/loaded?page={layout.name}", PAGE_TIMEOUT, program)
                routes = [r.route for r in self.web_host.requests()]
                self.assertEqual(self.web_host.paths().count(layout.channel_page), 1, routes)
                self.assertEqual(routes.count(layout.channel_page), 1, routes)
                self.assertNotIn(layout.other_channel_page, routes)

    def test_forum_labels_start_the_browser_with_the_forum_address(self):
        program = self.start_program()
        startup = self.startup_window(program)
        forum = [self.forum_url]
        started = 0
        for name, label in [("官方论坛:", LABEL3), ("官方论坛进入", LABEL8)]:
            with self.subTest(label=name):
                click_in(startup, *centre_of_twips(*label))
                started += 1
                self.assertEqual(program.xdg_open.wait_calls(started), [forum] * started)
                self.assertEqual(window_info(startup.id), startup,
                                 "the start-up window did not stay as it was")
        with self.subTest("a double click starts one browser"):
            click_in(startup, *centre_of_twips(*LABEL3), repeat=2)
            # A click on the other label comes after the double click's effects.
            click_in(startup, *centre_of_twips(*LABEL8))
            started += 2
            program.xdg_open.wait_calls(started)
            # Starts still under way have a moment to show up.
            self.assertTrue(holds_throughout(
                lambda: len(program.xdg_open.calls()) == started, 1.0),
                program.xdg_open.calls())
            self.assertEqual(program.xdg_open.calls(), [forum] * started)
        self.assertEqual(program.windows(mapped=True), [window_info(startup.id)])
        self.assertEqual(self.web_host.count(LARGE.channel_page), 0)
        self.assertEqual(self.web_host.count(SMALL.channel_page), 0)

    def test_closing_the_startup_window_ends_the_program_without_a_tv_window(self):
        for how in CLOSERS:
            with self.subTest(how), self.start_program() as program:
                self.web_host.clear()
                close_with(how, self.startup_window(program))
                self.assertEqual(program.wait_exit(EXIT_TIMEOUT), 0)
                for page in (LARGE.channel_page, SMALL.channel_page):
                    self.assertEqual(self.web_host.count(page), 0, f"{page} asked for")
                self.assertEqual(program.xdg_open.calls(), [])


class TvWindowTest(WindowsTestCase):
    def test_channel_page_fills_the_client_area_above_a_blank_strip(self):
        for choose, layout in [(press("Return"), LARGE), (press("Tab", "Return"), SMALL)]:
            with self.subTest(layout.name), self.start_program() as program:
                self.web_host.clear()
                _, window = self.open_tv_window(program, choose, layout)
                assert_fixed_size_and_minimizable(self, window)
                self.assertNotIn("_NET_WM_STATE_ABOVE", net_wm_state(window.id))
                self.web_host.wait_for_path(f"/loaded?page={layout.name}", PAGE_TIMEOUT, program)
                last = []

                def shows_page_and_strip():
                    image = grab(layout.left, layout.top, layout.width, layout.height)
                    last[:] = client_area_faults(image, layout)
                    return not last
                try:
                    wait_until(shows_page_and_strip, 30, lambda: "; ".join(last))
                except AssertionError as fault:
                    raise AssertionError(
                        f"{fault} (screen: {self.screenshot(layout.name)})") from None

    def test_closing_a_tv_window_ends_the_program(self):
        cases = [(press("Return"), LARGE, CLOSERS[0]), (press("Tab", "Return"), SMALL, CLOSERS[1])]
        for choose, layout, how in cases:
            with self.subTest(layout=layout.name, how=how), self.start_program() as program:
                self.web_host.clear()
                _, window = self.open_tv_window(program, choose, layout)
                self.web_host.wait_for_path(layout.channel_page, PAGE_TIMEOUT, program)
                close_with(how, window)
                self.assertEqual(program.wait_exit(EXIT_TIMEOUT), 0)


if __name__ == "__main__":
    unittest.main()
