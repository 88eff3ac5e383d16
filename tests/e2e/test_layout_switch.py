"""The layout switch as the user meets it: the entry 切换…模式 of a TV window asks
"切换提示"; Yes closes the window and opens the other layout with its own channel page,
every other answer leaves the window as it was."""

import unittest

from testcase import E2ETestCase
from tvwindows import (LARGE, QUESTION_TITLE, SMALL, TV_TITLE, ask_switch, assert_only,
                       finish_switch, message_box_buttons, message_box_icon)
from waits import holds_throughout, wait_until
from webhost import LINK_BOX, LINK_COLOUR, loaded_path
from xdisplay import click, closing, colour_close, net_wm_state, pressing, wait_gone

# How long nothing may happen after an answer or a switch has had its effect.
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


class LayoutSwitchTest(E2ETestCase):
    # -- steps

    def open_first(self):
        self.program, window = self.open_tv_window(LARGE)
        return window

    def follow_link(self, window):
        """Clicks the channel page's link once it is drawn; the window then shows
        /tv/other.htm."""
        point = link_centre()
        wait_until(lambda: colour_close(window.client_pixel(*point), LINK_COLOUR),
                   30, "the channel page's link drawn")
        left, top = window.client_origin
        click(left + point[0], top + point[1])
        self.web_host.wait_page_loaded("other")
        window.wait_page_shown("other")

    def wait_quiet(self, period=0.5):
        """Waits until the host has had no request for `period` seconds (a page asks for
        its icon just after its load event)."""
        def quiet():
            count = len(self.web_host.paths())
            return holds_throughout(lambda: len(self.web_host.paths()) == count, period)
        wait_until(quiet, 15, lambda: f"no more requests; seen {self.web_host.paths()}")

    def ask(self, window):
        """Picks the switch entry; returns the question box once it is shown."""
        box = ask_switch(self.program, window)
        self.assertIn("_NET_WM_STATE_MODAL", net_wm_state(box.id))
        self.assertEqual(message_box_icon(box), "warning")
        return box

    def switch(self, window, answer_yes):
        """Asks and answers Yes in `window`; returns the other layout's window once its
        channel page has loaded, and nothing else has happened for a while."""
        self.web_host.clear()
        box = self.ask(window)
        self.screenshot(f"question-in-{window.layout.name}")
        answer_yes(box)
        new = finish_switch(self.program, window)
        self.web_host.wait_for_path(new.layout.channel_page, program=self.program)
        self.web_host.wait_page_loaded(new.layout.name, program=self.program)
        stale = {window.layout.channel_page, "/tv/other.htm", loaded_path("other"),
                 loaded_path(window.layout.name)}

        def switched_once():
            return (self.web_host.count(new.layout.channel_page) == 1
                    and not stale & set(self.web_host.paths())
                    and not self.program.windows(QUESTION_TITLE))
        assert_only(self.program, new.info, QUIET_PERIOD, also=switched_once,
                    what=lambda: f"the {new.layout.name} window after the switch; "
                                 f"requests {self.web_host.paths()}")
        return new

    # -- the tests

    def test_yes_opens_the_other_layout_with_its_own_channel_page_and_back(self):
        large = self.open_first()
        # In each window the user first follows the page's link: the page reached so is
        # lost at the switch.
        self.follow_link(large)
        small = self.switch(large, yes_by_click)
        self.follow_link(small)
        large_again = self.switch(small, pressing("alt+y"))
        self.assertNotEqual(large_again.id, large.id)
        self.assertEqual(len(self.program.windows(TV_TITLE)), 1)

    def test_every_other_answer_leaves_the_window_as_it_was(self):
        answers = [
            # how the user answers, what it does to the question box
            ("Return (No is the default)", pressing("Return")),
            ("Escape", pressing("Escape")),
            ("the close box", closing),
            ("a click on 否", no_by_click),
            ("Alt+N", pressing("alt+n")),
        ]
        window = self.open_first()
        for layout, ways in ((LARGE, answers), (SMALL, answers[:2])):
            self.follow_link(window)
            self.wait_quiet()
            for name, answer in ways:
                with self.subTest(layout=layout.name, answer=name):
                    self.web_host.clear()
                    box = self.ask(window)
                    answer(box)
                    wait_gone(box.id, what=f"the question gone after {name}")
                    assert_only(self.program, window.info, QUIET_PERIOD,
                                also=lambda: (self.web_host.paths() == []
                                              and len(self.program.windows(TV_TITLE)) == 1),
                                what=lambda: f"after {name}; requests {self.web_host.paths()}")
                    window.wait_page_shown("other")
            if layout == LARGE:
                window = self.switch(window, pressing("y"))


if __name__ == "__main__":
    unittest.main()
