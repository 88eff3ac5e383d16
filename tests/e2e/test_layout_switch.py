"""The layout switch as the user meets it: the entry 切换…模式 of a TV window asks
"切换提示"; Yes closes the window and opens the other layout with its own channel page,
every other answer leaves the window as it was."""

import unittest

from testcase import E2ETestCase
from tvwindows import (LARGE_CLIENT_ORIGIN, message_box_buttons, message_box_icon,
                       open_tv_window, PAGE_NAME, SMALL_CLIENT_ORIGIN, TV_TITLE,
                       wait_page_shown, wait_tv_window)
from waits import holds_throughout, wait_until
from webhost import LINK_BOX, LINK_COLOUR
from xdisplay import (activate, click, close_window, colour_close, describe_windows, key,
                      net_wm_state, wait_window, window_info, window_title, windows_of)

QUESTION_TITLE = "切换提示"
SWITCH_ENTRY = {True: "切换600*400模式", False: "切换800*600模式"}  # by TvWindow.large
CHANNEL_PAGE = {True: "/tv/index.htm", False: "/tv/zu364/index.htm"}
CLIENT_ORIGIN = {True: LARGE_CLIENT_ORIGIN, False: SMALL_CLIENT_ORIGIN}
# A point of the client area inside the channel page and away from its link.
# How long nothing may happen after an answer that changes nothing.
QUIET_PERIOD = 1.5


def link_centre():
    left, top, width, height = LINK_BOX
    return left + width // 2, top + height // 2


def yes_by_click(box):
    yes, _ = message_box_buttons(box)
    click(*yes)


def no_by_click(box):
    _, no = message_box_buttons(box)
    click(*no)


def keys(*names):
    def press(box):
        activate(box.id)
        key(*names)
    return press


def close_box(box):
    close_window(box.id)


class LayoutSwitchTest(E2ETestCase):
    def setUp(self):
        super().setUp()
        self.program = self.start_program()

    # -- steps

    def open_first(self, large):
        window = open_tv_window(self.program, large)
        self.web_host.wait_for_path(f"/loaded?page={PAGE_NAME[large]}")
        wait_page_shown(window, PAGE_NAME[large])
        return window


    def follow_link(self, window):
        """Clicks the channel page's link once it is drawn; the window then shows
        /tv/other.htm."""
        point = link_centre()
        wait_until(lambda: colour_close(window.client_pixel(*point), LINK_COLOUR),
                       30, "the channel page's link drawn")
        left, top = window.client_origin
        click(left + point[0], top + point[1])
        self.web_host.wait_for_path("/loaded?page=other")
        wait_page_shown(window, "other")

    def wait_quiet(self, period=0.5):
        """Waits until the host has had no request for `period` seconds (a page asks for
        its icon just after its load event)."""
        def quiet():
            count = len(self.web_host.paths())
            return holds_throughout(lambda: len(self.web_host.paths()) == count, period)
        wait_until(quiet, 15, lambda: f"no more requests; seen {self.web_host.paths()}")

    def ask(self, window):
        """Picks the switch entry; returns the question box once it is shown."""
        window.pick(SWITCH_ENTRY[window.large])
        box = wait_window(self.program.pid, QUESTION_TITLE)
        self.assertEqual(window_title(box.id), QUESTION_TITLE)
        self.assertIn("_NET_WM_STATE_MODAL", net_wm_state(box.id))
        self.assertEqual(message_box_icon(box), "warning")
        return box

    def switch(self, window, answer_yes):
        """Asks and answers Yes in `window`; returns the other layout's window once its
        channel page has loaded."""
        self.web_host.clear()
        box = self.ask(window)
        self.screenshot(f"question-in-{PAGE_NAME[window.large]}")
        answer_yes(box)
        wait_until(lambda: window_info(window.id) is None, 15,
                       lambda: f"the {PAGE_NAME[window.large]} window gone; "
                               f"{describe_windows(self.program.pid)}")
        new = wait_tv_window(self.program.pid)
        self.assertEqual(new.large, not window.large)
        self.assertEqual(new.client_origin, CLIENT_ORIGIN[new.large])
        self.web_host.wait_for_path(CHANNEL_PAGE[new.large])
        self.web_host.wait_for_path(f"/loaded?page={PAGE_NAME[new.large]}")
        wait_page_shown(new, PAGE_NAME[new.large])
        self.assertTrue(self.program.running())
        self.assertEqual(windows_of(self.program.pid, QUESTION_TITLE), [])
        paths = self.web_host.paths()
        for stale in (CHANNEL_PAGE[window.large], "/tv/other.htm", "/loaded?page=other",
                      f"/loaded?page={PAGE_NAME[window.large]}"):
            self.assertNotIn(stale, paths)
        return new

    # -- the tests

    def test_yes_opens_the_other_layout_with_its_own_channel_page_and_back(self):
        large = self.open_first(large=True)
        self.assertEqual(large.client_origin, LARGE_CLIENT_ORIGIN)
        # In each window the user first follows the page's link: the page reached so is
        # lost at the switch.
        self.follow_link(large)
        small = self.switch(large, yes_by_click)
        self.assertEqual(self.web_host.count("/tv/zu364/index.htm"), 1)
        self.follow_link(small)
        large_again = self.switch(small, keys("alt+y"))
        self.assertNotEqual(large_again.id, large.id)
        self.assertEqual(self.web_host.count("/tv/index.htm"), 1)
        self.assertEqual(len(windows_of(self.program.pid, TV_TITLE)), 1)

    def test_every_other_answer_leaves_the_window_as_it_was(self):
        answers = [
            # how the user answers, what it does to the question box
            ("Return (No is the default)", keys("Return")),
            ("Escape", keys("Escape")),
            ("the close box", close_box),
            ("a click on 否", no_by_click),
            ("Alt+N", keys("alt+n")),
        ]
        window = self.open_first(large=True)
        for layout, ways in (("large", answers), ("small", answers[:2])):
            self.follow_link(window)
            self.wait_quiet()
            for name, answer in ways:
                with self.subTest(layout=layout, answer=name):
                    self.web_host.clear()
                    box = self.ask(window)
                    answer(box)
                    wait_until(lambda: window_info(box.id) is None, 15,
                                   f"the question gone after {name}")
                    unchanged = lambda: (window_info(window.id) == window.info
                                         and self.web_host.paths() == []
                                         and self.program.running()
                                         and len(windows_of(self.program.pid,
                                                                TV_TITLE)) == 1)
                    self.assertTrue(holds_throughout(unchanged, QUIET_PERIOD),
                                    f"after {name}: {describe_windows(self.program.pid)}; "
                                    f"requests {self.web_host.paths()}")
                    wait_page_shown(window, "other")
            if layout == "large":
                window = self.switch(window, keys("y"))

if __name__ == "__main__":
    unittest.main()
