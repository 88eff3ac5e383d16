"""The TV windows' menu commands as the user meets them: the service's web pages handed to
the web browser, the keep-on-top toggle and the screen-capture tool's launcher."""

import os
import shutil
import subprocess
import tempfile
import unittest

from program import StandIn, logged_starts
from testcase import E2ETestCase
from tvwindows import (APP_TITLE, LARGE, LAYOUTS, SMALL, ask_switch, assert_only,
                       message_box_icon, switch_layout)
from waits import holds_throughout, wait_until
from webhost import PAGE_COLOURS
from xdisplay import (activate, colour_close, grab, net_wm_state, pressing, stacking_order,
                      wait_gone, window_ids, window_info)

QUIET_PERIOD = 1.0  # how long nothing more may happen after a command has had its effect
ABOVE = "_NET_WM_STATE_ABOVE"


def box_pixels(box):
    return grab(box.x, box.y, box.width, box.height).data


class TvTestCase(E2ETestCase):
    """Starts the program and opens a TV window."""

    def open(self, layout, **kwargs):
        self.program, window = self.open_tv_window(layout, **kwargs)
        return window

    def message_boxes(self):
        return self.program.windows(APP_TITLE, mapped=True)

    def dismiss(self, box):
        pressing("Return")(box)
        wait_gone(box.id, what="the message box gone")

    def assert_unchanged(self, window, what, also=None):
        """The window stays where and as it was, showing its channel page, with nothing
        else shown, and the program runs on, for a while."""
        assert_only(self.program, window.info, QUIET_PERIOD, also=also, what=f"after {what}")
        window.wait_page_shown()


class WebPageCommandsTest(TvTestCase):
    def cases(self):
        home, guestbook = self.web_host.url(""), self.web_host.url("/guestbook/Index.asp")
        return {LARGE: [("官方网站", home), ("留言中心", guestbook)],
                SMALL: [("官方网站", home + "/"), ("留言中心", guestbook)]}

    def test_each_pick_hands_the_address_to_the_web_browser(self):
        window = self.open(LARGE)
        for layout in LAYOUTS:
            if window.layout != layout:
                window = switch_layout(self.program, window)
            page_loads = self.web_host.count("/loaded")
            menu_bar = window.menu_bar().data
            for entry, address in self.cases()[layout]:
                with self.subTest(layout=layout.name, entry=entry):
                    before = len(self.program.xdg_open.calls())
                    picks = (window.pick, window.pick, window.pick_by_keys)
                    for count, pick in enumerate(picks, 1):  # every pick starts one more
                        pick(entry)
                        calls = self.program.xdg_open.wait_calls(before + count)
                        self.assertEqual(calls[before:], [[address]] * count)
                    self.assert_unchanged(
                        window, entry,
                        also=lambda: (len(self.program.xdg_open.calls()) == before + len(picks)
                                      and self.web_host.count("/loaded") == page_loads))
                    self.assertEqual(window.menu_bar().data, menu_bar)

    def test_without_a_web_browser_the_error_is_reported_and_the_window_stays(self):
        no_programs = tempfile.mkdtemp(prefix="solvane-e2e-path-")
        self.addCleanup(shutil.rmtree, no_programs, True)
        window = self.open(LARGE, env={"PATH": no_programs})
        report = None
        for layout in LAYOUTS:
            if window.layout != layout:
                window = switch_layout(self.program, window)
            for entry, _ in self.cases()[layout]:
                with self.subTest(layout=layout.name, entry=entry):
                    window.pick(entry)
                    box = self.program.wait_window(APP_TITLE)
                    self.assertEqual(message_box_icon(box), "critical")
                    if report is None:  # "实时错误 '53':" and "文件未找到", for a person
                        self.screenshot("error-report")
                        report = box_pixels(box)
                    self.assertEqual(box_pixels(box), report, "the same report each time")
                    self.dismiss(box)
                    self.assert_unchanged(window, f"the report for {entry}")
        self.assertEqual(self.program.xdg_open.calls(), [])


class KeepOnTopTest(TvTestCase):
    # Over both TV windows' channel pages, off tvwindows.PAGE_POINT.
    OTHER_GEOMETRY = (500, 440, 200, 100)
    OTHER_COLOUR = (0xFF, 0x00, 0x00)

    def setUp(self):
        super().setUp()
        x, y, width, height = self.OTHER_GEOMETRY
        other = subprocess.Popen(
            ["xmessage", "-name", "solvaneother", "-geometry", f"{width}x{height}+{x}+{y}",
             "-bg", "#ff0000", "-fg", "#ff0000", "-buttons", "", "another program"])
        self.addCleanup(other.wait, 10)
        self.addCleanup(other.kill)
        self.other = wait_until(
            lambda: (window_ids(instance_name="solvaneother", only_visible=True) or [0])[0],
            15, "the other program's window")

    def other_point(self):
        x, y = window_info(self.other).centre
        return int(x), int(y)

    def assert_on_top(self, window, on_top):
        """Activates the other program's window and checks who is in front: the TV
        window stays there when it is on top, else the other window comes up over it."""
        activate(self.other)
        state = net_wm_state(window.id)
        self.assertEqual(ABOVE in state, on_top, state)

        def tv_in_front():
            order = stacking_order()
            return order.index(window.id) > order.index(self.other)
        if on_top:
            self.assertTrue(holds_throughout(tv_in_front, 0.5), stacking_order())
        else:
            wait_until(lambda: not tv_in_front(), 10,
                           lambda: f"the other window over the TV window: {stacking_order()}")
        seen = PAGE_COLOURS[window.layout.name] if on_top else self.OTHER_COLOUR
        wait_until(lambda: colour_close(grab(*self.other_point(), 1, 1).pixel(0, 0),
                                                seen), 10, f"{seen} seen in front")

    def toggle(self, window, on_top):
        """Picks 窗体置前 and waits for the window manager to put the window on top or to
        release it; the window keeps its place and size."""
        window.pick("窗体置前")
        wait_until(lambda: (ABOVE in net_wm_state(window.id)) == on_top, 10,
                       lambda: f"on top {on_top}: {net_wm_state(window.id)}")
        self.assertEqual(window_info(window.id), window.info)
        self.assert_on_top(window, on_top)

    def check_toggle(self, window):
        """Three picks: on top, released, on top; the caption tells the next pick."""
        put_caption = window.entry_pixels("窗体置前")
        self.assert_on_top(window, False)
        for on_top in (True, False, True):
            self.toggle(window, on_top)
            caption = window.entry_pixels("窗体置前")
            self.assertEqual(caption == put_caption, not on_top, "the caption 窗体置前")
            self.screenshot(f"on-top-{on_top}")  # the caption reads 取消置前 while on top
        return put_caption

    def test_small_window_stays_on_top_until_released_and_a_new_one_starts_released(self):
        small = self.open(SMALL)
        put_caption = self.check_toggle(small)
        # No to the switch question changes nothing: the window stays on top.
        box = ask_switch(self.program, small)
        pressing("Return")(box)
        wait_gone(box.id, what="the question gone")
        self.assert_on_top(small, True)
        large = switch_layout(self.program, small)
        self.assert_on_top(large, False)
        small = switch_layout(self.program, large)
        self.assert_on_top(small, False)
        self.assertEqual(small.entry_pixels("窗体置前"), put_caption)
        self.toggle(small, True)

    def test_large_window_toggles_the_same_way(self):
        self.check_toggle(self.open(LARGE))


class ScreenCaptureTest(TvTestCase):
    """Every pick of 画面截图 tests the files anew, so one run serves all the cases."""

    def setUp(self):
        super().setUp()
        scratch = tempfile.mkdtemp(prefix="solvane-e2e-capture-")
        self.addCleanup(shutil.rmtree, scratch, True)
        self.cwd = os.path.join(scratch, "current folder")
        os.makedirs(self.cwd)
        self.tool_log = os.path.join(scratch, "snapshot.calls.jsonl")

    def tool_records(self):
        """What the stand-in tools logged of their starts, wherever they lay."""
        return logged_starts(self.tool_log)

    def arrange(self, where):
        """Lays out `where`: (folder, path, kind) with folder "cwd" or "app" (the
        program's own folder) and kind "tool", "file", "folder" or "dangling link"; the
        folders "files" of both are emptied first."""
        folders = {"cwd": self.cwd, "app": self.program.folder}
        for folder in folders.values():
            shutil.rmtree(os.path.join(folder, "files"), ignore_errors=True)
        for folder, path, kind in where:
            path = os.path.join(folders[folder], path)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            if kind == "tool":
                StandIn(path, log_path=self.tool_log)
            elif kind == "file":
                with open(path, "wb") as f:
                    f.write(b"MZ")
            elif kind == "folder":
                os.makedirs(path)
            elif kind == "dangling link":
                os.symlink(os.path.join(os.path.dirname(path), "gone.exe"), path)

    def test_the_tool_starts_only_when_both_files_are_there(self):
        both = [("cwd", "files/snapshot.exe", "tool"), ("cwd", "files/cameradll.dll", "file")]
        dll = [("cwd", "files/cameradll.dll", "file")]
        cases = [
            # what lies where, what a pick does: "starts" the tool, "asks" to check the
            # installation, or reports an "error"
            ("both files", both, "starts"),
            ("both files, a second pick", both, "starts"),
            ("snapshot.exe missing", dll, "asks"),
            ("both missing", [("cwd", "files/readme.txt", "file")], "asks"),
            ("cameradll.dll missing", [("cwd", "files/snapshot.exe", "tool")], "asks"),
            ("no folder files", [], "asks"),
            ("snapshot.exe a folder", [("cwd", "files/snapshot.exe", "folder")] + dll, "asks"),
            ("cameradll.dll a folder",
             [("cwd", "files/snapshot.exe", "tool"), ("cwd", "files/cameradll.dll", "folder")],
             "asks"),
            ("snapshot.exe a dangling link",
             [("cwd", "files/snapshot.exe", "dangling link")] + dll, "asks"),
            ("both only in the program's folder",
             [("app", "files/snapshot.exe", "tool"), ("app", "files/cameradll.dll", "file")],
             "asks"),
            ("snapshot.exe no program", [("cwd", "files/snapshot.exe", "file")] + dll, "error"),
        ]
        window = self.open(LARGE, cwd=self.cwd)
        notice = None
        for name, where, outcome in cases:
            with self.subTest(name):
                for left_over in self.message_boxes():  # by a case that failed
                    self.dismiss(left_over)
                starts = len(self.tool_records())
                self.arrange(where)
                window.pick("画面截图")
                if outcome == "starts":
                    starts += 1
                    records = wait_until(
                        lambda: len(self.tool_records()) >= starts and self.tool_records(),
                        15, f"{starts} starts of the tool")
                    self.assertEqual(records[-1]["args"], [])
                    self.assertEqual(records[-1]["argv0"], "files/snapshot.exe")
                    self.assertEqual(os.path.realpath(records[-1]["cwd"]),
                                     os.path.realpath(self.cwd))
                else:
                    box = self.program.wait_window(APP_TITLE)
                    if outcome == "asks":
                        self.assertEqual(message_box_icon(box), "information")
                        if notice is None:  # "对不起，请检查您的软件是否安装完全或是否有丢失文件。"
                            self.screenshot("notice")
                            notice = box_pixels(box)
                        self.assertEqual(box_pixels(box), notice, "the same notice each time")
                    else:
                        self.assertEqual(message_box_icon(box), "critical")
                    self.dismiss(box)
                self.assert_unchanged(window, name,
                                      also=lambda: len(self.tool_records()) == starts)


if __name__ == "__main__":
    unittest.main()
