"""The large window's notification-area icon and its audio, as a user meets them.

The program runs under Xvfb with openbox and trayer (scripts/with-display), against the
stand-in web host; one test runs it on a display of its own that has no notification
area. The icon's tip text and the players' stored settings are checked by the widget
tests (NotifyAreaTest, MediaPlayerTest); here the icon is seen in the tray and the audio
at the host.
"""

import time
import unittest
from dataclasses import dataclass

from testcase import E2ETestCase
from tvwindows import centre_of_twips, twips_to_pixels
from waits import holds_throughout, wait_until
from webhost import silent_mp3, StreamedBody
from xdisplay import (activate, click, click_in, close_window, colour_close, describe_windows,
                      grab, key, menu_bar_captions, net_wm_state, PrivateDisplay,
                      selection_owner, tray_icons, window_ids, window_info, window_title,
                      window_types, windows_of, x_run)

START_CAPTION = "Solvane网络电视"
TV_CAPTION = "Solvane网络电视   ( 版本号:V10.12 )"  # both TV windows
QUESTION_TITLE = "切换提示"
BIG_SCREEN_BUTTON = centre_of_twips(2040, 2640, 1200, 500)  # "大屏幕"
ICON_CLASS = "solvane-tv"
AUDIO = "/tv/mp3.mp3"
TOOLTIP = "_NET_WM_WINDOW_TYPE_TOOLTIP"


@dataclass(frozen=True)
class Layout:
    name: str
    width: int  # client area, pixels
    height: int
    captions: int  # menu entries that have a caption
    switch: int  # the switch's place among them


LARGE = Layout("large", *twips_to_pixels(11940, 9405), captions=6, switch=2)
SMALL = Layout("small", *twips_to_pixels(8970, 6885), captions=4, switch=2)


def move_pointer(x, y):
    x_run("xdotool", "mousemove", int(x), int(y), check=True)


def park_pointer():
    """Puts the pointer in the screen's top-left corner, off every window of the program
    and off the tray."""
    move_pointer(0, 0)


def tv_windows(program):
    return windows_of(program.pid, TV_CAPTION, mapped=True)


def program_icons(program):
    return tray_icons(pid=program.pid, class_name=ICON_CLASS)


def is_tooltip(wid):
    return TOOLTIP in window_types(wid)


def hidden(wid):
    """The window's WindowInfo while it exists and is not shown, else None."""
    info = window_info(wid)
    return info if info is not None and not info.mapped else None


class TrayAndAudioTest(E2ETestCase):
    # -- the user's steps

    def open_large(self):
        """Starts the program and picks "大屏幕"; (program, the large window)."""
        program = self.start_program()
        start = program.wait_window(START_CAPTION, timeout=60)
        click_in(start, *BIG_SCREEN_BUTTON)
        return program, self.wait_layout(program, LARGE)

    def wait_layout(self, program, layout, timeout=60):
        """Waits until the program's one TV window is the layout's; its WindowInfo."""
        def shown():
            windows = tv_windows(program)
            if len(windows) == 1 and windows[0].width == layout.width:
                return windows[0]
            return None
        return wait_until(shown, timeout, lambda: f"the {layout.name} window alone; "
                                                  f"{describe_windows(program.pid)}")

    def pick_switch(self, program, window, layout):
        """Chooses the window's switch entry; returns the question box."""
        park_pointer()
        menu_height = window.height - layout.height

        def captions():
            found = menu_bar_captions(window, menu_height)
            return found if len(found) == layout.captions else None
        entries = wait_until(captions, 15, lambda: f"{layout.captions} captions in the menu bar "
                                                   f"of the {layout.name} window")
        click(*entries[layout.switch])
        box = program.wait_window(QUESTION_TITLE, timeout=15)
        activate(box.id)
        return box

    def switch(self, program, window, layout, to):
        """Switches from the window (of `layout`) to the other layout, answering Yes;
        returns (the time of the answer, the new window)."""
        self.pick_switch(program, window, layout)
        answered = time.monotonic()
        key("alt+y")
        return answered, self.wait_layout(program, to)

    def unexpected_windows(self, program, *expected):
        """The program's shown windows but `expected`, its tray icons and tooltips."""
        icons = {icon.id for icon in program_icons(program)}
        return [f"{w.id:#x} {window_title(w.id)!r}"
                for w in windows_of(program.pid, mapped=True)
                if w.id not in expected and w.id not in icons and not is_tooltip(w.id)]

    def assert_only(self, program, window, period):
        """Throughout `period` the program runs, shows `window` as before (or leaves it
        minimized: where the window manager keeps a hidden window does not count) and
        nothing besides (no message box)."""
        def as_before():
            info = window_info(window.id)
            same = info is not None and (info == window if window.mapped else not info.mapped)
            return (program.running() and same
                    and not self.unexpected_windows(program, window.id))
        if not holds_throughout(as_before, period):
            self.fail(f"running: {program.running()}; expected {window}; "
                      f"{describe_windows(program.pid)}")

    def assert_icons(self, program, count, period=1.0, what=""):
        """The program has `count` tray icons, now and throughout `period`."""
        wait_until(lambda: len(program_icons(program)) == count, 15,
                   lambda: f"{count} tray icons {what}: {program_icons(program)}")
        if not holds_throughout(lambda: len(program_icons(program)) == count, period):
            self.fail(f"{count} tray icons {what}: {program_icons(program)}")
        return program_icons(program)

    # -- the icon

    def test_one_icon_while_a_large_window_is_open(self):
        program = self.start_program()
        start = program.wait_window(START_CAPTION, timeout=60)
        self.assertEqual(program_icons(program), [], "the start-up window adds no icon")
        click_in(start, *BIG_SCREEN_BUTTON)
        large = self.wait_layout(program, LARGE)

        [icon] = self.assert_icons(program, 1, what="beside the first large window")
        self.assert_icon_is_drawn(icon)
        self.screenshot("tray")

        # Pointing at the icon shows its tip beside it.
        move_pointer(*icon.centre)
        tip = wait_until(lambda: [w for w in windows_of(program.pid, mapped=True)
                                  if is_tooltip(w.id)], 15, "a tooltip over the icon")[0]
        self.assertLess(abs(tip.bottom - icon.y), 60, (tip, icon))
        self.assertGreater(tip.width, 100, "a tip of some text")
        self.screenshot("tip")
        park_pointer()

        _, small = self.switch(program, large, LARGE, SMALL)
        self.assert_icons(program, 0, what="beside the small window")

        _, large = self.switch(program, small, SMALL, LARGE)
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
        program, large = self.open_large()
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
                    self.assert_only(program, large, 1.0)
                    self.assertEqual("_NET_WM_STATE_HIDDEN" in net_wm_state(large.id),
                                     minimized)
                    self.assertEqual(program_icons(program), [icon])

    def test_without_a_notification_area_the_large_window_opens_all_the_same(self):
        display = PrivateDisplay().start()
        self.addCleanup(display.stop)
        self.enterContext(display.current())  # the program and the X helpers use it
        self.assertEqual(selection_owner("_NET_SYSTEM_TRAY_S0"), 0, "no tray here")

        program, large = self.open_large()
        self.web_host.wait_for_path(AUDIO)  # the load went on past the refused icon
        self.assertEqual(window_ids(class_name=ICON_CLASS, only_visible=True), [large.id])
        self.assert_only(program, large, 2.0)

    # -- the audio

    def test_the_large_window_asks_for_the_audio_once_as_it_opens(self):
        program = self.start_program()
        start = program.wait_window(START_CAPTION, timeout=60)
        self.assertEqual(self.web_host.count(AUDIO), 0, "the start-up window plays nothing")
        picked = time.monotonic()
        click_in(start, *BIG_SCREEN_BUTTON)
        self.wait_layout(program, LARGE)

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
        program, large = self.open_large()
        audio.wait(lambda s: len(s) == 1 and s[0].sent >= 16000, 30, "the player reading")

        # No: the window stays and so does its audio.
        self.pick_switch(program, large, LARGE)
        key("alt+n")
        program.wait_no_window(QUESTION_TITLE)
        self.assertTrue(holds_throughout(
            lambda: [s.ended for s in audio.streams()] == [None] and tv_windows(program) == [large],
            1.5), audio.streams())

        answered, small = self.switch(program, large, LARGE, SMALL)
        first = audio.wait(lambda s: s[0].ended, 15, "the first stream to end")[0]
        self.assertEqual(first.how, "closed by the client")
        self.assertGreaterEqual(first.ended, answered)
        # The small window asks for no audio.
        self.assertTrue(holds_throughout(lambda: self.web_host.count(AUDIO) == 1, 2.0),
                        audio.streams())

        back, large = self.switch(program, small, SMALL, LARGE)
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
                program, large = self.open_large()
                self.web_host.wait_for_path(AUDIO)
                self.assert_only(program, large, 3.0)
                program.kill()
                self.web_host.clear()


if __name__ == "__main__":
    unittest.main()
