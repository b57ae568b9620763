"""A real X display for dialog tests: Xvfb on a free display number, and xdotool to find a
dialog's window, type into it and press keys."""

import os
import shutil
import subprocess
import time

import cliSupport
from cliSupport import sample_book


def missing_tools(*tools):
    return [tool for tool in tools if shutil.which(tool) is None]


class XDisplay:
    """A display of the test's own, or with `name` one that is already running."""

    def __init__(self, name=None):
        self.name = name
        self.server = None

    def __enter__(self):
        if self.name:
            return self
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten",
             "tcp"], pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            self.name = ":" + numbers.readline().strip()
        return self

    def __exit__(self, *_):
        if self.server:
            self.server.terminate()
            self.server.wait()

    def xdotool(self, *arguments, timeout=60):
        return subprocess.run(["xdotool", *arguments], env={**os.environ, "DISPLAY": self.name},
                              stdout=subprocess.PIPE, timeout=timeout, check=True).stdout

    def wait_for_window(self, *search, program=None, timeout=300):
        """The first visible window that `xdotool search` finds, once it is there; a busy
        machine may take long to show it, and the wait ends at once when `program`, which is to
        show it, has ended without."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if program is not None and program.poll() is not None:
                raise AssertionError(f"the program ended, status {program.returncode}, with no "
                                     f"window for {search}: {program.stdout.read()!r}")
            found = subprocess.run(["xdotool", "search", "--onlyvisible", *search],
                                   env={**os.environ, "DISPLAY": self.name},
                                   stdout=subprocess.PIPE).stdout.split()
            if found:
                return found[0].decode()
            time.sleep(0.2)
        raise TimeoutError(f"no window for {search}")

    def type_into(self, window, text):
        self.xdotool("windowfocus", "--sync", window)
        self.xdotool("type", "--delay", "40", text)

    def window_exists(self, window):
        return subprocess.run(["xdotool", "getwindowname", window],
                              env={**os.environ, "DISPLAY": self.name}, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0

    def press_until_closed(self, window, key, attempts=5):
        """Presses `key` until the window is gone: a first press may only take the entry's
        completion."""
        for _ in range(attempts):
            subprocess.run(["xdotool", "windowfocus", "--sync", window],
                           env={**os.environ, "DISPLAY": self.name}, stderr=subprocess.DEVNULL,
                           timeout=60)
            self.press(key)
            deadline = time.monotonic() + 2
            while time.monotonic() < deadline:
                if not self.window_exists(window):
                    return
                time.sleep(0.1)

    def type_confirmed(self, window, text, shown, limit=20):
        """Types `text` into the dialog until it shows it, as `shown` reads it: keys typed
        before the dialog is ready for them may go astray."""
        for _ in range(5):
            self.type_into(window, text)
            deadline = time.monotonic() + limit
            while time.monotonic() < deadline:
                if shown(self, window) == text:
                    return
                time.sleep(0.1)
            self.xdotool("windowfocus", "--sync", window)
            for key in ["End", "shift+Home", "BackSpace"]:
                self.press(key)
        raise AssertionError(f"the dialog never showed {text!r}")

    def press(self, key):
        # The window may close under the key press: xdotool then reports an error of X.
        subprocess.run(["xdotool", "key", key], env={**os.environ, "DISPLAY": self.name},
                       stderr=subprocess.DEVNULL, timeout=60)


def typing(text):
    """An answer to a dialog: the name typed until the dialog shows it, then Enter until the
    dialog has taken it."""
    def answer(test, display, window):
        display.type_confirmed(window, text, test.typed_text)
        display.press_until_closed(window, "Return")
    return answer


class DialogTestCase(cliSupport.CliTestCase):
    """Runs the program without arguments on a display and answers the dialog it shows."""

    display_name = None  # a display already running; else the test starts one of its own
    window_search = ()   # what xdotool looks for to find the dialog's window

    def typed_text(self, display, window):
        """The name the dialog shows as typed so far."""
        raise NotImplementedError

    def run_with_dialog(self, answer_dialog):
        with XDisplay(self.display_name) as display:
            env = {**self.environment(), "DISPLAY": display.name}
            program = subprocess.Popen(cliSupport.PREFIX + [cliSupport.BINARY], cwd=self.work,
                                       env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                       stderr=subprocess.DEVNULL, start_new_session=True)
            try:
                window = display.wait_for_window(*self.window_search, program=program)
                answer_dialog(self, display, window)
                stdout, _ = program.communicate(timeout=60)
            finally:
                program.kill()
            return stdout, program.returncode


class DialogCases:
    """The cases every dialog answers alike, for a DialogTestCase to take in."""

    def test_cancelling_the_dialog(self):
        self.write("book.pdb", sample_book())
        stdout, status = self.run_with_dialog(
            lambda test, display, window: display.press_until_closed(window, "Escape"))
        self.assertEqual((stdout, status), (b"", 1))
        self.assertEqual(self.files(), ["book.pdb"])
        self.assert_not_handed_off()
