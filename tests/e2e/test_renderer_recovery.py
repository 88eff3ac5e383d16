"""A TV window whose page's renderer process dies, as the user meets it: the program and
the window live on, and the window's pages come back by themselves, the channel page
asked for and loaded anew and the strip along the bottom blank again; a renderer that
dies a fourth time within a minute is left as it is."""

import os
import signal
import time
import unittest

from testcase import E2ETestCase
from tvwindows import LARGE, assert_only
from waits import holds_throughout, wait_until
from webhost import WHITE, loaded_path
from xdisplay import colour_close

RECOVERY_TIMEOUT = 15  # "within a few seconds"
# How long a page that does not come back is watched: a reload comes within a second.
QUIET_PERIOD = 3.0
STRIP_POINT = (LARGE.width // 2, LARGE.page_bottom + 13)  # in the blank strip's middle


class RendererRecoveryTest(E2ETestCase):
    def kill_renderers(self, program):
        """Kills the processes that render the program's pages; returns their ids."""
        renderers = program.wait_until(program.renderer_pids, 15, "a renderer process")
        for pid in renderers:
            os.kill(pid, signal.SIGKILL)
        wait_until(lambda: not set(program.renderer_pids()) & set(renderers), 10,
                   f"renderers {renderers} gone")
        return renderers

    def strip_colour(self, window):
        return window.client_pixel(*STRIP_POINT)

    def test_the_pages_come_back_three_times_within_a_minute_and_no_more(self):
        program, window = self.open_tv_window(LARGE)
        wait_until(lambda: colour_close(self.strip_colour(window), WHITE), 10, "the strip blank")
        first_death = time.monotonic()
        for death in (1, 2, 3):
            with self.subTest(death=death):
                self.web_host.clear()
                killed = self.kill_renderers(program)
                self.web_host.wait_for_path(loaded_path(LARGE.name), RECOVERY_TIMEOUT, program)
                window.wait_page_shown(timeout=RECOVERY_TIMEOUT)
                self.assertEqual([r.route for r in self.web_host.requests()
                                  if r.route == LARGE.channel_page], [LARGE.channel_page])
                # The strip shows its blank page again; a strip left dead turns grey (below).
                self.assertTrue(holds_throughout(
                    lambda: colour_close(self.strip_colour(window), WHITE), 1.0),
                    f"the strip after death {death}: {self.strip_colour(window)}")
                assert_only(program, window.info, 0.5, what=f"after death {death}")
                self.assertFalse(set(program.renderer_pids()) & set(killed))
                if death == 1:
                    self.screenshot("after-one-death")

        self.web_host.clear()
        self.kill_renderers(program)
        self.assertLess(time.monotonic() - first_death, 55, "four deaths within a minute")
        assert_only(program, window.info, QUIET_PERIOD, also=lambda: self.web_host.paths() == [],
                    what=lambda: f"after the fourth death; requests {self.web_host.paths()}")
        # Left as it is: neither the page nor the strip is drawn any more.
        wait_until(lambda: not colour_close(self.strip_colour(window), WHITE), 10,
                   lambda: f"the strip left dead: {self.strip_colour(window)}")
        self.screenshot("after-the-fourth-death")


if __name__ == "__main__":
    unittest.main()
