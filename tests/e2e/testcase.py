"""The unittest base class of the end-to-end tests (E2ETestCase): a stand-in web host for
each test, the program started and ended with it, screenshots for a person to look at."""

import os
import re
import sys
import tempfile
import unittest

import tvwindows
from program import Program
from webhost import WebHost, forum_host_address
from xdisplay import save_screenshot


class E2ETestCase(unittest.TestCase):
    """Runs a WebHost (self.web_host) on the web host's address (SOLVANE_E2E_WEB_HOST)
    for each test.

    start_program() starts the program and registers its cleanup (open_tv_window also
    opens a TV window in it); when the test ends, the end of the program's output is
    written to stderr, which ctest shows for a failed test.
    """

    def setUp(self):
        super().setUp()
        if not os.environ.get("DISPLAY"):
            self.skipTest("no X display: run the end-to-end tests under scripts/with-display")
        self.web_host = WebHost().start()
        self.addCleanup(self.web_host.stop)

    def start_program(self, **kwargs):
        """A started Program (see Program for the arguments), ended after the test."""
        program = Program(**kwargs)
        self.addCleanup(self._end_program, program)
        return program.start()

    def open_tv_window(self, layout, choose=None, **kwargs):
        """Starts the program (start_program(**kwargs)) and opens the layout's TV window
        (tvwindows.open_tv_window); returns (program, TvWindow) once the window shows its
        channel page and the page has told the host that it loaded."""
        program = self.start_program(**kwargs)
        window = tvwindows.open_tv_window(program, layout, choose)
        self.web_host.wait_page_loaded(layout.name, program=program)
        return program, window

    def _end_program(self, program):
        output = program.output_tail()
        program.close()
        if output:
            sys.stderr.write(f"\n--- end of the program's output ({self.id()}):\n{output}\n")

    def screenshot(self, label):
        """Saves the screen as a PNG named after the test and `label`; returns its path.
        The folder is SOLVANE_E2E_ARTIFACTS, or solvane-e2e-screens in the temp folder."""
        folder = os.environ.get("SOLVANE_E2E_ARTIFACTS") or os.path.join(
            tempfile.gettempdir(), "solvane-e2e-screens")
        os.makedirs(folder, exist_ok=True)
        name = re.sub(r"[^A-Za-z0-9_.-]+", "_", f"{self.id()}-{label}") + ".png"
        return save_screenshot(os.path.join(folder, name))

    @property
    def forum_url(self):
        return "http://" + forum_host_address()
