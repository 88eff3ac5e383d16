"""The program on a Wayland desktop (a Wayland session beside the X server, as XWayland
gives one): its windows come up on the X display at their places, and the small window
can be kept on top. Where the user names the platform (QT_QPA_PLATFORM=wayland), or where
there is no X server, they are on the compositor instead.

The compositor is weston on its headless backend; the program's protocol log
(WAYLAND_DEBUG) tells which windows it opened there."""

import unittest

from testcase import E2ETestCase
from tvwindows import LARGE, STARTUP_CLIENT_SIZE, STARTUP_TITLE, open_tv_window, switch_layout, wait_centred
from waits import holds_throughout
from wayland import HeadlessCompositor, toplevel_titles
from xdisplay import net_wm_state

ABOVE = "_NET_WM_STATE_ABOVE"


class WaylandDesktopTest(E2ETestCase):
    def setUp(self):
        super().setUp()
        self.compositor = HeadlessCompositor().start()
        self.addCleanup(self.compositor.stop)

    def test_the_windows_are_on_the_x_display_at_their_places(self):
        program = self.start_program(env=self.compositor.session(WAYLAND_DEBUG="client"))
        startup = program.wait_window(STARTUP_TITLE, 30)
        self.assertEqual((startup.width, startup.height), STARTUP_CLIENT_SIZE)
        wait_centred(startup)

        large = open_tv_window(program, LARGE)  # waits for it at its place
        small = switch_layout(program, large)   # the same for the small window
        small.pick("窗体置前")
        program.wait_until(lambda: ABOVE in net_wm_state(small.id), 10,
                           "the small window kept on top")
        self.assertEqual(toplevel_titles(program.output()), [], "a window on the compositor")

    def test_a_platform_the_user_names_or_the_only_one_there_is_is_used(self):
        cases = [
            ("QT_QPA_PLATFORM=wayland", {"QT_QPA_PLATFORM": "wayland"}),
            ("no X server", {"DISPLAY": None}),
        ]
        for name, env in cases:
            with self.subTest(name):
                program = self.start_program(
                    env=self.compositor.session(WAYLAND_DEBUG="client", **env))
                program.wait_until(lambda: STARTUP_TITLE in toplevel_titles(program.output()),
                                   30, "the start-up window on the compositor")
                self.assertTrue(holds_throughout(
                    lambda: program.running() and program.windows() == [], 1.0),
                    f"running {program.running()}; on the X display: "
                    f"{program.describe_windows()}")
                self.assertEqual(toplevel_titles(program.output()), [STARTUP_TITLE])
                program.close()


if __name__ == "__main__":
    unittest.main()
