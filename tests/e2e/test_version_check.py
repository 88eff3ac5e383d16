"""The version check at start and the hand-off to the updater, with the built program as a
process under X against the stand-in web host.

The program asks the web host for /updata/ver.asp before its start-up window is shown.
When the answer's header "version" names another version than 3.4 it shows the message
box "升级" while none of its windows is visible, starts "update.exe" from its own folder
with the single argument "update" once the box is dismissed, and ends. Otherwise, the
request failing included, the start-up window "Solvane网络电视" is shown.

Every test watches the program's windows from its start to its end (WindowWatch), so that
"no other window was ever shown" is checked all through the run, not at one moment.

Slow: test_a_host_that_never_answers_holds_the_window_until_the_time_out waits out the
program's request time-out of 60 seconds; the other tests take a few seconds each.
"""

import os
import shutil
import socket
import tempfile
import time
import unittest

from program import StandIn
from testcase import E2ETestCase
from waits import holds_throughout, wait_until
from xdisplay import activate, click_in, close_window, colour_close, grab, key, WindowWatch

STARTUP_TITLE = "Solvane网络电视"
BOX_TITLE = "升级"
VERSION_PAGE = "/updata/ver.asp"
UPDATER = "update.exe"
REQUEST_TIMEOUT = 60  # seconds, the stored time-out of the start-up window's Inet1


# --------------------------------------------------------------------------------------
# The message box as drawn


def ink_bands(image, background, tolerance=48):
    """The rows of the image that hold pixels unlike `background`, grouped into bands of
    neighbouring rows: a list of (top, bottom, runs), where runs are the (left, right)
    column runs, inclusive, that hold such pixels within the band."""
    def ink(pixel):
        return not colour_close(pixel, background, tolerance)

    rows = [y for y in range(image.height) if any(ink(p) for p in image.row(y))]
    bands = []
    for y in rows:
        if bands and bands[-1][1] == y - 1:
            bands[-1][1] = y
        else:
            bands.append([y, y])
    result = []
    for top, bottom in bands:
        columns = [x for x in range(image.width)
                   if any(ink(image.pixel(x, y)) for y in range(top, bottom + 1))]
        runs = []
        for x in columns:
            if runs and runs[-1][1] == x - 1:
                runs[-1][1] = x
            else:
                runs.append([x, x])
        result.append((top, bottom, [tuple(r) for r in runs]))
    return result


def box_layout(window):
    """(text band, button rectangle) of a message box as drawn on the screen, or None
    while it is not drawn as one line of text above one single button. The text band is
    (left, top, right, bottom) of the text's ink; the button (left, top, right, bottom)
    of the button's ink, in pixels from the window's upper-left corner."""
    image = grab(window.x, window.y, window.width, window.height)
    bands = ink_bands(image, image.pixel(1, 1))
    if len(bands) != 2:
        return None
    (text_top, text_bottom, text_runs), (button_top, button_bottom, button_runs) = bands
    if len(button_runs) != 1:
        return None
    text = (text_runs[0][0], text_top, text_runs[-1][1], text_bottom)
    button = (button_runs[0][0], button_top, button_runs[0][1], button_bottom)
    return text, button


# --------------------------------------------------------------------------------------
# Ways to dismiss the message box


def press(key_name):
    def dismiss(box):
        activate(box.id)
        key(key_name)
    return dismiss


def click_button(box):
    _, (left, top, right, bottom) = wait_until(lambda: box_layout(box.info), 10,
                                                   "the message box drawn")
    click_in(box.info, (left + right) / 2, (top + bottom) / 2)


def close_box(box):
    close_window(box.id)  # the window manager's close, as its title-bar button does


class VersionCheckTestCase(E2ETestCase):
    def program_folder(self, name):
        """A path for the program's folder, ending in `name`, inside a fresh folder."""
        parent = tempfile.mkdtemp(prefix="solvane-update-")
        self.addCleanup(shutil.rmtree, parent, True)
        return os.path.join(parent, name)

    def start_watched(self, **kwargs):
        """The started program (start_program) and a WindowWatch on its windows from its
        first moment."""
        program = self.start_program(**kwargs)
        watch = WindowWatch(pid=program.pid).start()
        self.addCleanup(watch.stop)
        return program, watch

    def assert_only_the_box(self, watch, box):
        """Every window the watch saw is the message box: one window, one title."""
        seen = [(hex(s.id), s.title) for s in watch.sightings()]
        self.assertEqual(seen, [(hex(box.id), BOX_TITLE)])

    def assert_ends_with_status_0(self, program, watch, timeout=15):
        try:
            status = program.wait_exit(timeout)
        except AssertionError as error:
            raise AssertionError(f"{error}\nwindows seen: {watch.titles()}") from None
        self.assertEqual(status, 0)

    def assert_box_shows_a_line_above_one_button(self, box, label):
        layout = wait_until(lambda: box_layout(box.info), 10,
                                lambda: f"one line of text above one button in the box; "
                                        f"saved {self.screenshot(label + '-undrawn')}")
        self.screenshot(label)
        (left, top, right, bottom), (_, button_top, _, _) = layout
        height, width = bottom - top + 1, right - left + 1
        # Eleven full-width characters on one line: about ten times as wide as high.
        self.assertGreater(width, 8 * height, layout)
        self.assertLess(height, 24, layout)
        self.assertLess(bottom, button_top, layout)


class HandOffTest(VersionCheckTestCase):
    """A new version: the message box, then the updater, then the end; nothing else."""

    def test_updater_is_started_from_the_program_folder_after_the_box(self):
        cases = [
            # folder name, how the box is dismissed
            ("program folder with blanks", "Return", press("Return")),
            ('a "quoted" name', "its button", click_button),
            ("$(touch injected) `touch injected` ; & | 'x'", "Escape", press("Escape")),
            ('blanks and a "quote', "the close box", close_box),
        ]
        for name, how, dismiss in cases:
            with self.subTest(folder=name, dismissed_by=how):
                self.web_host.clear()
                self.web_host.set_version("3.5")
                folder = self.program_folder(name)
                updater = StandIn(os.path.join(folder, UPDATER))
                program, watch = self.start_watched(folder=folder)

                box = watch.wait_for(BOX_TITLE, timeout=30)
                self.assert_only_the_box(watch, box)
                asked = self.web_host.requests()
                self.assertEqual([r.path for r in asked], [VERSION_PAGE])
                self.assertLess(asked[0].time, box.first)
                # The box waits for the user: no updater yet, and the program goes on.
                self.assertTrue(holds_throughout(
                    lambda: program.running() and not updater.calls(), 0.5),
                    f"updater started {updater.calls()} or program ended before the box "
                    f"was dismissed")
                self.assert_box_shows_a_line_above_one_button(box, "box-" + how)

                dismiss(box)
                self.assert_ends_with_status_0(program, watch)
                self.assertEqual(updater.wait_calls(1), [["update"]])
                self.assertTrue(holds_throughout(lambda: len(updater.calls()) == 1, 1.0),
                                updater.calls())
                self.assertEqual(updater.records()[0]["argv0"], os.path.join(folder, UPDATER))
                watch.stop()
                self.assert_only_the_box(watch, box)
                # Nothing went through a shell: the shell syntax in the name ran nothing.
                self.assertEqual(os.listdir(program.cwd), [])
                self.assertEqual(os.listdir(os.path.dirname(folder)), [name])
                program.close()

    def test_a_missing_or_unstartable_updater_ends_the_program_after_the_box(self):
        def not_executable(path):
            stand_in = StandIn(path)
            os.chmod(stand_in.path, 0o644)
            return stand_in

        cases = [
            ("missing", lambda path: os.makedirs(os.path.dirname(path))),
            ("not executable", not_executable),
            ("a folder", os.makedirs),
        ]
        for name, prepare in cases:
            with self.subTest(updater=name):
                self.web_host.set_version("3.5")
                folder = self.program_folder("program folder")
                stand_in = prepare(os.path.join(folder, UPDATER))
                program, watch = self.start_watched(folder=folder)

                box = watch.wait_for(BOX_TITLE, timeout=30)
                self.assert_only_the_box(watch, box)
                wait_until(lambda: box_layout(box.info), 10, "the message box drawn")
                press("Return")(box)
                # A second box (an error report) would keep the program running.
                self.assert_ends_with_status_0(program, watch)
                watch.stop()
                self.assert_only_the_box(watch, box)
                if stand_in is not None:
                    self.assertEqual(stand_in.records(), [])
                program.close()


class NoNewVersionTest(VersionCheckTestCase):
    """No new version: the start-up window, after exactly one request, and no message."""

    def test_start_up_window_is_shown_after_one_request(self):
        delay = 1.5
        cases = [
            # name, arguments of set_version (None: the host refuses the connection),
            # seconds the host holds its answer back
            ("3.4, answered late", dict(value="3.4", delay=delay), delay),
            ("no header", dict(value=None), 0.0),
            ("empty header", dict(value=""), 0.0),
            ("connection refused", None, 0.0),
        ]
        for name, version, held_back in cases:
            with self.subTest(name):
                self.web_host.clear()
                if version is None:
                    self.web_host.stop()
                    with self.assertRaises(ConnectionRefusedError):
                        socket.create_connection((self.web_host.host, self.web_host.port), 5)
                else:
                    self.web_host.set_version(**version)
                program, watch = self.start_watched()

                shown = watch.wait_for(STARTUP_TITLE, timeout=30)
                window = program.wait_window(STARTUP_TITLE, timeout=5)
                self.assertEqual(window.id, shown.id)
                self.assertEqual(watch.titles(), [STARTUP_TITLE])
                requests = self.web_host.requests()
                if version is None:
                    self.assertEqual(requests, [])
                else:
                    self.assertEqual([(r.method, r.path) for r in requests],
                                     [("GET", VERSION_PAGE)])
                    # Asked before the window was mapped, and answered before that too.
                    self.assertLess(requests[0].time + held_back, shown.first)
                # The check ran once; the window waits for the user, and nothing else shows.
                self.assertTrue(holds_throughout(
                    lambda: (self.web_host.requests() == requests and program.running()
                             and watch.titles() == [STARTUP_TITLE]), 1.0),
                    f"{self.web_host.paths()}, {watch.titles()}, running: {program.running()}")
                watch.stop()
                program.close()

    def test_a_host_that_never_answers_holds_the_window_until_the_time_out(self):
        """Slow: about a minute, the request time-out built into the program."""
        self.web_host.raw(self.web_host.never_answer, path=VERSION_PAGE)
        program, watch = self.start_watched()
        asked = self.web_host.wait_for_path(VERSION_PAGE, timeout=30)

        quiet_until = asked.time + REQUEST_TIMEOUT - 1
        self.assertTrue(holds_throughout(
            lambda: not watch.sightings() and program.running(),
            quiet_until - time.monotonic()),
            f"{[(s.title, round(s.first - asked.time, 1)) for s in watch.sightings()]} "
            f"within {REQUEST_TIMEOUT - 1}s of the request; running: {program.running()}")
        shown = watch.wait_for(STARTUP_TITLE, timeout=asked.time + 75 - time.monotonic())
        self.assertGreaterEqual(shown.first - asked.time, REQUEST_TIMEOUT - 1)
        self.assertEqual(watch.titles(), [STARTUP_TITLE])
        self.assertEqual(self.web_host.count(VERSION_PAGE), 1)


if __name__ == "__main__":
    unittest.main()
