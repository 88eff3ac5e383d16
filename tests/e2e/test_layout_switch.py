"""The layout switch as the user meets it: the entry 切换…模式 of a TV window asks
"切换提示"; Yes closes the window and opens the other layout with its own channel page,
every other answer leaves the window as it was."""

import unittest

import solvane_e2e as e2e

QUESTION_TITLE = "切换提示"
SWITCH_ENTRY = {True: "切换600*400模式", False: "切换800*600模式"}  # by TvWindow.large
CHANNEL_PAGE = {True: "/tv/index.htm", False: "/tv/zu364/index.htm"}
CLIENT_ORIGIN = {True: e2e.LARGE_CLIENT_ORIGIN, False: e2e.SMALL_CLIENT_ORIGIN}
# A point of the client area inside the channel page and away from its link.
# How long nothing may happen after an answer that changes nothing.
QUIET_PERIOD = 1.5


def link_centre():
    left, top, width, height = e2e.LINK_BOX
    return left + width // 2, top + height // 2


def yes_by_click(box):
    yes, _ = e2e.message_box_buttons(box)
    e2e.click(*yes)


def no_by_click(box):
    _, no = e2e.message_box_buttons(box)
    e2e.click(*no)


def keys(*names):
    def press(box):
        e2e.activate(box.id)
        e2e.key(*names)
    return press


def close_box(box):
    e2e.close_window(box.id)


class LayoutSwitchTest(e2e.E2ETestCase):
    def setUp(self):
        super().setUp()
        self.program = self.start_program()

    # -- steps

    def open_first(self, large):
        window = e2e.open_tv_window(self.program, large)
        self.web_host.wait_for_path(f"/loaded?page={e2e.PAGE_NAME[large]}")
        e2e.wait_page_shown(window, e2e.PAGE_NAME[large])
        return window


    def follow_link(self, window):
        """Clicks the channel page's link once it is drawn; the window then shows
        /tv/other.htm."""
        point = link_centre()
        e2e.wait_until(lambda: e2e.colour_close(window.client_pixel(*point), e2e.LINK_COLOUR),
                       30, "the channel page's link drawn")
        left, top = window.client_origin
        e2e.click(left + point[0], top + point[1])
        self.web_host.wait_for_path("/loaded?page=other")
        e2e.wait_page_shown(window, "other")

    def wait_quiet(self, period=0.5):
        """Waits until the host has had no request for `period` seconds (a page asks for
        its icon just after its load event)."""
        def quiet():
            count = len(self.web_host.paths())
            return e2e.holds_throughout(lambda: len(self.web_host.paths()) == count, period)
        e2e.wait_until(quiet, 15, lambda: f"no more requests; seen {self.web_host.paths()}")

    def ask(self, window):
        """Picks the switch entry; returns the question box once it is shown."""
        window.pick(SWITCH_ENTRY[window.large])
        box = e2e.wait_window(self.program.pid, QUESTION_TITLE)
        self.assertEqual(e2e.window_title(box.id), QUESTION_TITLE)
        self.assertIn("_NET_WM_STATE_MODAL", e2e.net_wm_state(box.id))
        self.assertEqual(e2e.message_box_icon(box), "warning")
        return box

    def switch(self, window, answer_yes):
        """Asks and answers Yes in `window`; returns the other layout's window once its
        channel page has loaded."""
        self.web_host.clear()
        box = self.ask(window)
        self.screenshot(f"question-in-{e2e.PAGE_NAME[window.large]}")
        answer_yes(box)
        e2e.wait_until(lambda: e2e.window_info(window.id) is None, 15,
                       lambda: f"the {e2e.PAGE_NAME[window.large]} window gone; "
                               f"{e2e.describe_windows(self.program.pid)}")
        new = e2e.wait_tv_window(self.program.pid)
        self.assertEqual(new.large, not window.large)
        self.assertEqual(new.client_origin, CLIENT_ORIGIN[new.large])
        self.web_host.wait_for_path(CHANNEL_PAGE[new.large])
        self.web_host.wait_for_path(f"/loaded?page={e2e.PAGE_NAME[new.large]}")
        e2e.wait_page_shown(new, e2e.PAGE_NAME[new.large])
        self.assertTrue(self.program.running())
        self.assertEqual(e2e.windows_of(self.program.pid, QUESTION_TITLE), [])
        paths = self.web_host.paths()
        for stale in (CHANNEL_PAGE[window.large], "/tv/other.htm", "/loaded?page=other",
                      f"/loaded?page={e2e.PAGE_NAME[window.large]}"):
            self.assertNotIn(stale, paths)
        return new

    # -- the tests

    def test_yes_opens_the_other_layout_with_its_own_channel_page_and_back(self):
        large = self.open_first(large=True)
        self.assertEqual(large.client_origin, e2e.LARGE_CLIENT_ORIGIN)
        # In each window the user first follows the page's link: the page reached so is
        # lost at the switch.
        self.follow_link(large)
        small = self.switch(large, yes_by_click)
        self.assertEqual(self.web_host.count("/tv/zu364/index.htm"), 1)
        self.follow_link(small)
        large_again = self.switch(small, keys("alt+y"))
        self.assertNotEqual(large_again.id, large.id)
        self.assertEqual(self.web_host.count("/tv/index.htm"), 1)
        self.assertEqual(len(e2e.windows_of(self.program.pid, e2e.TV_TITLE)), 1)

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
                    e2e.wait_until(lambda: e2e.window_info(box.id) is None, 15,
                                   f"the question gone after {name}")
                    unchanged = lambda: (e2e.window_info(window.id) == window.info
                                         and self.web_host.paths() == []
                                         and self.program.running()
                                         and len(e2e.windows_of(self.program.pid,
                                                                e2e.TV_TITLE)) == 1)
                    self.assertTrue(e2e.holds_throughout(unchanged, QUIET_PERIOD),
                                    f"after {name}: {e2e.describe_windows(self.program.pid)}; "
                                    f"requests {self.web_host.paths()}")
                    e2e.wait_page_shown(window, "other")
            if layout == "large":
                window = self.switch(window, keys("y"))

if __name__ == "__main__":
    unittest.main()
