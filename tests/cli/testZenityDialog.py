"""Interactive mode on a Linux desktop: zenity's file dialog in a real window under Xvfb, a
name typed into it with xdotool. Skipped (exit status 77) without Xvfb, zenity or xdotool."""

import os
import subprocess
import sys

import cliSupport
from cliSupport import lines, sample_book
from xDisplay import DialogCases, DialogTestCase, missing_tools, typing


class ZenityDialog(DialogCases, DialogTestCase):
    window_search = ("--class", "zenity")

    def typed_text(self, display, window):
        # Copied from the name's entry through the clipboard, which xclip reads.
        display.xdotool("windowfocus", "--sync", window)
        display.press("ctrl+a")
        display.press("ctrl+c")
        copied = subprocess.run(["xclip", "-selection", "clipboard", "-o"],
                                env={**os.environ, "DISPLAY": display.name},
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60)
        return copied.stdout.decode(errors="replace")

    def test_a_text_chosen_in_the_dialog(self):
        os.mkdir(self.path("texts"))
        self.write("texts/notes.txt", b"Chosen in a dialog.\n")

        stdout, status = self.run_with_dialog(typing(self.path("texts/notes.txt")))
        self.assertEqual(stdout, lines(b"\r\nnotes.hdb created.\r\n"))
        self.assertEqual(status, 0)
        self.assertEqual(self.files(self.path("texts")), ["notes.hdb", "notes.txt"])
        self.assert_handed_off("texts/notes.hdb")

    def test_a_display_that_refuses_zenity_is_no_cancel(self):
        # As under sudo or su: the display asks for a key, and XAUTHORITY names none.
        keys = os.path.join(self.root, "keys")
        subprocess.run(["xauth", "-f", keys, "add", ":0", ".", os.urandom(16).hex()],
                       check=True, stderr=subprocess.DEVNULL)
        read_end, write_end = os.pipe()
        server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-auth", keys,
                                   "-nolisten", "tcp"], pass_fds=[write_end],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            display = ":" + numbers.readline().strip()
        self.addCleanup(server.wait)
        self.addCleanup(server.terminate)
        self.write("book.pdb", sample_book())
        # Without a terminal to ask on, the run says so, rather than end as if cancelled.
        result = self.run_trevanto(extra_env={"DISPLAY": display,
                                              "XAUTHORITY": os.path.join(self.root, "none")})
        self.assertEqual((result.stdout, result.status),
                         (lines(b"error: no file dialog could be shown\r\n"), 1))

    def test_a_database_chosen_in_the_dialog(self):
        self.write("book.pdb", sample_book())

        stdout, status = self.run_with_dialog(typing(self.path("book.pdb")))
        self.assertEqual(stdout, self.path("book.hdb").encode() + lines(b" created.\r\n"))
        self.assertEqual(status, 0)
        self.assert_handed_off(self.path("book.hdb"))


if __name__ == "__main__":
    missing = missing_tools("Xvfb", "zenity", "xdotool", "xclip", "xauth")
    if cliSupport.ON_WINDOWS or missing:
        print("skipped:", ", ".join(missing) or "zenity is the POSIX program's dialog")
        sys.exit(77)
    cliSupport.main()
