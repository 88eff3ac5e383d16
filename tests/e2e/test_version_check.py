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
from tvwindows import STARTUP_TITLE, UPDATE_TITLE, message_box_layout
from waits import holds_throughout, wait_until
from webhost import VERSION_PAGE
from xdisplay import WindowWatch, click_in, closing, pressing

UPDATER = "update.exe"
REQUEST_TIMEOUT = 60  # seconds, the start-up window's stored request time-out


def click_button(box):
    """Clicks the middle of the message box's one button (box: a Sighting)."""
    _, (left, top, right, bottom) = wait_until(lambda: message_box_layout(box.info), 10,
                                               "the message box drawn")
    click_in(box.info, (left + right) / 2, (top + bottom) / 2)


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
        self.assertEqual(seen, [(hex(box.id), UPDATE_TITLE)])

    def assert_ends_with_status_0(self, program, watch, timeout=15):
        try:
            status = program.wait_exit(timeout)
        except AssertionError as error:
            raise AssertionError(f"{error}\nwindows seen: {watch.titles()}") from None
        self.assertEqual(status, 0)

    def assert_box_shows_a_line_above_one_button(self, box, label):
        layout = wait_until(lambda: message_box_layout(box.info), 10,
                            lambda: f"one line of text above one button in the box; "
                                    f"saved {self.screenshot(label + '-undrawn')}")
        self.screenshot(label)
        (left, top, right, bottom), (_, button_top, _, _) = layout
        height, width = bottom - top + 1, right - left + 1
        # Eleven full-width characters on one line: about ten times as wide as high.
        self.assertGreater(width, 8 * height, layout)
        self.assertLess(height, 24, layout)
        self.assertLess(bottom, button_top, layout)


def stand_in_updater(path):
    return StandIn(path)


def not_executable_updater(path):
    stand_in = StandIn(path)
    os.chmod(stand_in.path, 0o644)
    return stand_in


def no_updater(path):
    os.makedirs(os.path.dirname(path))


def folder_for_updater(path):
    os.makedirs(path)


class HandOffTest(VersionCheckTestCase):
    """A new version: the message box, then the updater, then the end; nothing else."""

    def test_the_box_then_the_updater_from_the_program_folder_then_the_end(self):
        cases = [
            # folder name, how the box is dismissed, what lies at update.exe, it starts
            ("program folder with blanks", "Return", pressing("Return"), stand_in_updater, True),
            ('a "quoted" name', "its button", click_button, stand_in_updater, True),
            ("$(touch injected) `touch injected` ; & | 'x'", "Escape", pressing("Escape"),
             stand_in_updater, True),
            ('blanks and a "quote', "the close box", closing, stand_in_updater, True),
            ("program folder", "Return", pressing("Return"), no_updater, False),
            ("program folder", "Return", pressing("Return"), not_executable_updater, False),
            ("program folder", "Return", pressing("Return"), folder_for_updater, False),
        ]
        for name, how, dismiss, prepare, starts in cases:
            with self.subTest(folder=name, dismissed_by=how, updater=prepare.__name__):
                self.web_host.clear()
                self.web_host.set_version("3.5")
                folder = self.program_folder(name)
                updater = prepare(os.path.join(folder, UPDATER))
                program, watch = self.start_watched(folder=folder)

                def updater_calls():
                    return updater.calls() if updater else []

                box = watch.wait_for(UPDATE_TITLE, timeout=30)
                self.assert_only_the_box(watch, box)
                asked = self.web_host.requests()
                self.assertEqual([r.path for r in asked], [VERSION_PAGE])
                self.assertLess(asked[0].time, box.first)
                # The box waits for the user: no updater yet, and the program goes on.
                self.assertTrue(holds_throughout(
                    lambda: program.running() and not updater_calls(), 1.0),
                    f"updater started {updater_calls()} or program ended before the box "
                    f"was dismissed")
                self.assert_box_shows_a_line_above_one_button(
                    box, f"box-{how}-{prepare.__name__}")

                dismiss(box)
                # A second box (an error report) would keep the program running.
                self.assert_ends_with_status_0(program, watch)
                if starts:
                    self.assertEqual(updater.wait_calls(1), [["update"]])
                    self.assertEqual(updater.records()[0]["argv0"],
                                     os.path.join(folder, UPDATER))
                self.assertTrue(holds_throughout(
                    lambda: len(updater_calls()) == (1 if starts else 0), 1.0),
                    updater_calls())
                watch.stop()
                self.assert_only_the_box(watch, box)
                # Nothing went through a shell: the shell syntax in the name ran nothing.
                self.assertEqual(os.listdir(program.cwd), [])
                self.assertEqual(os.listdir(os.path.dirname(folder)), [name])
                program.close()


class NoNewVersionTest(VersionCheckTestCase):
    """No new version: the start-up window, after exactly one request, and no message."""

    def test_start_up_window_is_shown_after_one_request(self):
        delay = 1.5
        cases = [
            # name, arguments of set_version (None: the host refuses the connection),
            # seconds the host holds its answer back
            ("3.4, answered late", dict(value="3.4", delay=delay), delay),
            ("no header, answered late", dict(value=None, delay=delay), delay),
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
        watch.wait_for(STARTUP_TITLE, timeout=asked.time + 75 - time.monotonic())
        self.assertEqual(watch.titles(), [STARTUP_TITLE])
        self.assertEqual(self.web_host.count(VERSION_PAGE), 1)


if __name__ == "__main__":
    unittest.main()
