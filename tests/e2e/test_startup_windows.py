"""The start-up window and the two TV windows, seen from outside the program.

Places and sizes are those of the windows' definitions (tvwindows), in twips turned into
pixels (15 twips a pixel at 96 dpi). A TV window's X client window holds its menu bar
above the client area proper, so its top edge lies one menu bar's height above the
client area.
"""

import unittest

from testcase import E2ETestCase
from tvwindows import (LARGE, LAYOUTS, SMALL, STARTUP_CLIENT_SIZE, STARTUP_CONTROLS,
                       STARTUP_TITLE, assert_only, centre_of_twips, clicking, open_tv_window,
                       wait_centred)
from waits import holds_throughout, wait_until
from webhost import LINK_BOX, LINK_COLOUR, PAGE_COLOURS, VERSION_PAGE, WHITE
from xdisplay import (allowed_actions, click_in, closing, colour_close, grab, net_wm_state,
                      pressing, size_hints, wait_gone)

STARTUP_TIMEOUT = 30  # the program is up and its version check answered
PAGE_TIMEOUT = 30
EXIT_TIMEOUT = 20
QUIET_PERIOD = 1.0  # how long nothing more may happen after a step has had its effect
CHANNEL_PAGES = {layout.channel_page for layout in LAYOUTS}

# Ways to choose a layout in the start-up window, and the layout each must open.
LAYOUT_CHOICES = [
    ("Return on the focused 大屏幕", pressing("Return"), LARGE),
    ("space on the focused 大屏幕", pressing("space"), LARGE),
    ("Tab, then Return", pressing("Tab", "Return"), SMALL),
    ("shift+Tab, then Return", pressing("shift+Tab", "Return"), SMALL),
    ("Tab twice, then Return", pressing("Tab", "Tab", "Return"), LARGE),
    ("Escape, then Return", pressing("Escape", "Return"), LARGE),
    ("click on 大屏幕", clicking("大屏幕"), LARGE),
    ("click on 小屏幕", clicking("小屏幕"), SMALL),
]

# Ways to close a window.
CLOSERS = [("alt+F4", pressing("alt+F4")), ("the window manager's close", closing)]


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


class StartupWindowTest(E2ETestCase):
    def channel_pages_asked(self):
        """The requests for either channel page, as sent."""
        return [r.path for r in self.web_host.requests() if r.route in CHANNEL_PAGES]

    def test_startup_window_stands_alone_centred_with_its_fixed_size(self):
        program = self.start_program()
        startup = program.wait_window(STARTUP_TITLE, STARTUP_TIMEOUT)
        self.assertEqual((startup.width, startup.height), STARTUP_CLIENT_SIZE)
        assert_fixed_size_and_minimizable(self, startup)
        wait_centred(startup)

        def alone():
            return (len(program.windows(mapped=True)) == 1
                    and self.web_host.count(VERSION_PAGE) == 1
                    and not self.channel_pages_asked())
        self.assertTrue(holds_throughout(alone, QUIET_PERIOD),
                        f"{program.describe_windows()}; requests {self.web_host.paths()}")

    def test_layout_choice_closes_the_startup_window_and_opens_that_tv_window(self):
        for how, choose, layout in LAYOUT_CHOICES:
            with self.subTest(how), self.start_program() as program:
                self.web_host.clear()
                startup = program.wait_window(STARTUP_TITLE, STARTUP_TIMEOUT)
                window = open_tv_window(program, layout, choose)
                wait_gone(startup.id, what=lambda: f"the start-up window destroyed; "
                                                   f"{program.describe_windows()}")
                self.web_host.wait_page_loaded(layout.name, PAGE_TIMEOUT, program)
                # The TV window alone, and its channel page asked for once, without a query.
                assert_only(program, window.info, QUIET_PERIOD,
                            also=lambda: self.channel_pages_asked() == [layout.channel_page],
                            what=lambda: f"the {layout.name} window after {how}; requests "
                                         f"{self.web_host.paths()}")

    def test_forum_labels_start_the_browser_with_the_forum_address(self):
        program = self.start_program()
        startup = program.wait_window(STARTUP_TITLE, STARTUP_TIMEOUT)
        forum = [self.forum_url]
        started = 0

        def as_before(what):
            """The start-up window stays alone and as it was, the browser was started
            `started` times, and no channel page was asked for."""
            assert_only(program, startup, QUIET_PERIOD,
                        also=lambda: (program.xdg_open.calls() == [forum] * started
                                      and not self.channel_pages_asked()),
                        what=lambda: f"after {what}: {program.xdg_open.calls()}")

        for caption in ("官方论坛:", "官方论坛进入"):
            with self.subTest(label=caption):
                clicking(caption)(startup)
                started += 1
                self.assertEqual(program.xdg_open.wait_calls(started), [forum] * started)
                as_before(f"a click on {caption}")
        with self.subTest("a double click starts one browser"):
            click_in(startup, *centre_of_twips(*STARTUP_CONTROLS["官方论坛:"]), repeat=2)
            # A click on the other label comes after the double click's effects.
            clicking("官方论坛进入")(startup)
            started += 2
            program.xdg_open.wait_calls(started)
            as_before("a double click and a click")

    def test_closing_the_startup_window_ends_the_program_without_a_tv_window(self):
        for how, close in CLOSERS:
            with self.subTest(how), self.start_program() as program:
                self.web_host.clear()
                close(program.wait_window(STARTUP_TITLE, STARTUP_TIMEOUT))
                self.assertEqual(program.wait_exit(EXIT_TIMEOUT), 0)
                # Nor does anything started on the way out show up late.
                self.assertTrue(holds_throughout(
                    lambda: not self.channel_pages_asked() and not program.xdg_open.calls(),
                    QUIET_PERIOD), f"{self.web_host.paths()}, {program.xdg_open.calls()}")


class TvWindowTest(E2ETestCase):
    def test_channel_page_fills_the_client_area_above_a_blank_strip(self):
        for layout in LAYOUTS:
            with self.subTest(layout.name), self.start_program() as program:
                self.web_host.clear()
                window = open_tv_window(program, layout)
                assert_fixed_size_and_minimizable(self, window.info)
                self.assertTrue(holds_throughout(
                    lambda: "_NET_WM_STATE_ABOVE" not in net_wm_state(window.id), QUIET_PERIOD),
                    "the window was put on top")
                self.web_host.wait_page_loaded(layout.name, PAGE_TIMEOUT, program)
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
        for layout, (how, close) in zip(LAYOUTS, CLOSERS):
            with self.subTest(layout=layout.name, how=how), self.start_program() as program:
                close(open_tv_window(program, layout))
                self.assertEqual(program.wait_exit(EXIT_TIMEOUT), 0)


if __name__ == "__main__":
    unittest.main()
