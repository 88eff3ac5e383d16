"""The large window's notification-area icon and its audio, as a user meets them.

The program runs under Xvfb with openbox and trayer (scripts/with-display), against the
stand-in web host; one test runs it on a display of its own that has no notification
area. The icon's tip text and the players' stored settings are checked by the widget
tests (ctest gui.notify_area and gui.media_player, tests/gui/test_notify_area.cpp and
tests/gui/test_media_player.cpp); here the icon is seen in the tray and the audio at the
host.
"""

import time
import unittest

from testcase import E2ETestCase
from tvwindows import (LARGE, STARTUP_TITLE, TV_TITLE, ask_switch, assert_only, finish_switch,
                       open_tv_window, switch_layout)
from waits import holds_throughout, wait_until
from webhost import StreamedBody, silent_mp3
from xdisplay import (PrivateDisplay, activate, click, close_window, colour_close, grab,
                      is_tooltip, key, move_pointer, net_wm_state, park_pointer, pressing,
                      selection_owner, tray_icons, wait_gone, window_ids, window_info,
                      windows_of, x_run)

ICON_CLASS = "solvane-tv"
AUDIO = "/tv/mp3.mp3"
QUIET_PERIOD = 1.0  # how long nothing may happen after a step has had its effect


def program_icons(program):
    return tray_icons(pid=program.pid, class_name=ICON_CLASS)


def hidden(wid):
    """The window's WindowInfo while it exists and is not shown, else None."""
    info = window_info(wid)
    return info if info is not None and not info.mapped else None


class TrayAndAudioTest(E2ETestCase):
    # -- the user's steps

    def start_at_the_startup_window(self):
        """Starts the program and waits for its start-up window."""
        program = self.start_program()
        program.wait_window(STARTUP_TITLE, timeout=60)
        return program

    def switch(self, program, window):
        """Switches from the window to the other layout, answering Yes with Alt+Y;
        returns (the time of the answer, the new window)."""
        box = ask_switch(program, window)
        activate(box.id)
        answered = time.monotonic()
        key("alt+y")
        return answered, finish_switch(program, window)

    def assert_icons(self, program, count, period=QUIET_PERIOD, what=""):
        """The program has `count` tray icons, now and throughout `period`."""
        wait_until(lambda: len(program_icons(program)) == count, 15,
                   lambda: f"{count} tray icons {what}: {program_icons(program)}")
        if not holds_throughout(lambda: len(program_icons(program)) == count, period):
            self.fail(f"{count} tray icons {what}: {program_icons(program)}")
        return program_icons(program)

    # -- the icon

    def test_one_icon_while_a_large_window_is_open(self):
        program = self.start_at_the_startup_window()
        self.assert_icons(program, 0, what="beside the start-up window")
        large = open_tv_window(program, LARGE)

        [icon] = self.assert_icons(program, 1, what="beside the first large window")
        self.assert_icon_is_drawn(icon)
        self.screenshot("tray")

        # Pointing at the icon, coming from elsewhere, shows its tip beside it.
        park_pointer()
        move_pointer(*icon.centre)
        tip = wait_until(lambda: [w for w in windows_of(program.pid, mapped=True)
                                  if is_tooltip(w.id)], 15, "a tooltip over the icon")[0]
        self.assertLess(abs(tip.bottom - icon.y), 60, (tip, icon))
        self.assertGreater(tip.width, 100, "a tip of some text")
        self.screenshot("tip")
        park_pointer()

        small = switch_layout(program, large)
        self.assert_icons(program, 0, what="beside the small window")

        large = switch_layout(program, small)
        [again] = self.assert_icons(program, 1, what="beside the second large window")
        self.assertNotEqual(again.id, icon.id, "the new window's own icon")
        self.assert_icon_is_drawn(again)

        close_window(large.id)
        self.assertEqual(program.wait_exit(30), 0)
        wait_until(lambda: not tray_icons(class_name=ICON_CLASS), 15,
                   lambda: f"no icon left: {tray_icons(class_name=ICON_CLASS)}")

    def assert_icon_is_drawn(self, icon):
        """The icon's window shows an image: many of its pixels differ from the tray's
        background just left of it, in several colours."""
        wait_until(lambda: self.icon_pixels_differing(icon) > icon.width * icon.height // 4,
                   15, lambda: f"the icon drawn in {icon}; "
                               f"{self.icon_pixels_differing(icon)} pixels differ")
        image = grab(icon.x, icon.y, icon.width, icon.height)
        colours = {image.pixel(x, y) for x in range(image.width) for y in range(image.height)}
        self.assertGreater(len(colours), 8, "an image, not a filled square")

    @staticmethod
    def icon_pixels_differing(icon):
        background = grab(icon.x - 3, icon.y + icon.height // 2, 1, 1).pixel(0, 0)
        image = grab(icon.x, icon.y, icon.width, icon.height)
        return sum(1 for x in range(image.width) for y in range(image.height)
                   if not colour_close(image.pixel(x, y), background, 24))

    def test_clicks_on_the_icon_do_nothing(self):
        program, window = self.open_tv_window(LARGE)
        large = window.info
        [icon] = self.assert_icons(program, 1, period=0)
        clicks = [
            # name, button, repeat
            ("left", 1, 1),
            ("double left", 1, 2),
            ("middle", 2, 1),
            ("right", 3, 1),
        ]
        for minimized in (False, True):
            if minimized:
                x_run("xdotool", "windowminimize", large.id, check=True)
                large = wait_until(lambda: hidden(large.id), 15, "the large window minimized")
                self.assertIn("_NET_WM_STATE_HIDDEN", net_wm_state(large.id))
            for name, button, repeat in clicks:
                with self.subTest(click=name, minimized=minimized):
                    click(*icon.centre, button=button, repeat=repeat)
                    # No menu, no box, and the window neither restored nor moved.
                    assert_only(program, large, QUIET_PERIOD, what=f"a {name} click")
                    self.assertEqual("_NET_WM_STATE_HIDDEN" in net_wm_state(large.id),
                                     minimized)
                    self.assertEqual(program_icons(program), [icon])

    def test_without_a_notification_area_the_large_window_opens_all_the_same(self):
        display = PrivateDisplay().start()
        self.addCleanup(display.stop)
        self.enterContext(display.current())  # the program and the X helpers use it
        self.assertEqual(selection_owner("_NET_SYSTEM_TRAY_S0"), 0, "no tray here")

        program, large = self.open_tv_window(LARGE)
        self.web_host.wait_for_path(AUDIO)  # the load went on past the refused icon
        assert_only(program, large.info, 2.0, what="without a notification area")
        self.assertEqual(window_ids(class_name=ICON_CLASS, only_visible=True), [large.id])

    # -- the audio

    def test_the_large_window_asks_for_the_audio_once_as_it_opens(self):
        program = self.start_at_the_startup_window()
        self.assertTrue(holds_throughout(lambda: self.web_host.count(AUDIO) == 0, QUIET_PERIOD),
                        "the start-up window plays nothing")
        picked = time.monotonic()
        open_tv_window(program, LARGE)

        request = self.web_host.wait_for_path(AUDIO)
        self.assertGreaterEqual(request.time, picked)
        self.assertEqual((request.method, request.header("Host")), ("GET", self.web_host.address))
        self.assertIn(request.header("Range"), (None, "bytes=0-"))
        # The second player names the file without a scheme and asks for nothing.
        self.assertTrue(holds_throughout(lambda: self.web_host.count(AUDIO) == 1, 2.0),
                        self.web_host.paths())

    def test_switching_ends_the_audio_and_back_starts_it_from_the_beginning(self):
        # Ten minutes of audio, sent at four times its pace: it cannot end by itself here.
        audio = StreamedBody(silent_mp3(600), "audio/mpeg", rate=16000)
        self.web_host.raw(audio, path=AUDIO)
        program, large = self.open_tv_window(LARGE)
        audio.wait(lambda s: len(s) == 1 and s[0].sent >= 16000, 30, "the player reading")

        # No: the window stays and so does its audio.
        box = ask_switch(program, large)
        pressing("alt+n")(box)
        wait_gone(box.id, what="the question gone")
        self.assertTrue(holds_throughout(
            lambda: ([s.ended for s in audio.streams()] == [None]
                     and program.windows(TV_TITLE, mapped=True) == [large.info]),
            1.5), audio.streams())

        answered, small = self.switch(program, large)
        first = audio.wait(lambda s: s[0].ended, 15, "the first stream to end")[0]
        self.assertEqual(first.how, "closed by the client")
        self.assertGreaterEqual(first.ended, answered)
        # The small window asks for no audio.
        self.assertTrue(holds_throughout(lambda: self.web_host.count(AUDIO) == 1, 2.0),
                        audio.streams())

        back, large = self.switch(program, small)
        streams = audio.wait(lambda s: len(s) == 2, 30, "a second request")
        second = streams[1]
        self.assertGreaterEqual(second.request.time, back)
        self.assertIn(second.request.header("Range"), (None, "bytes=0-"), "from the beginning")
        self.assertTrue(holds_throughout(
            lambda: len(audio.streams()) == 2 and audio.streams()[1].ended is None, 1.5),
            audio.streams())

    def test_audio_that_cannot_be_had_brings_up_no_message(self):
        cases = [
            ("missing", lambda host: host.remove_route(AUDIO)),
            ("connection closed unanswered", lambda host: host.raw(b"", path=AUDIO)),
            ("not audio", lambda host: host.route(AUDIO, body=b"<html>no sound</html>")),
        ]
        for name, serve in cases:
            with self.subTest(name):
                self.web_host.reset_routes()
                serve(self.web_host)
                program, large = self.open_tv_window(LARGE)
                self.web_host.wait_for_path(AUDIO)
                assert_only(program, large.info, 3.0, what=f"audio {name}")
                program.kill()
                self.web_host.clear()


if __name__ == "__main__":
    unittest.main()
