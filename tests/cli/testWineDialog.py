"""Interactive mode of the Windows program: wine's own open-file dialog in a real window under
Xvfb, a name typed into it with xdotool, the result handed to the program registered for
".hdb". The display is the one the wine prefix was prepared on, where wine's desktop lives.
Skipped (exit status 77) for the POSIX program, or without that display or xdotool."""

import os
import subprocess
import sys

import cliSupport
from cliSupport import sample_book, windows_path
from xDisplay import DialogCases, DialogTestCase, missing_tools, typing


RUN_DISPLAY = cliSupport.wine_display()


class WineDialog(DialogCases, DialogTestCase):
    display_name = RUN_DISPLAY
    window_search = ("--name", "^Open$")

    def typed_text(self, display, window):
        # Read from the dialog's name box by the Windows helper, as one window reads another.
        shown = subprocess.run(cliSupport.PREFIX + [cliSupport.WINDOWS_HELPER, "dialogtext"],
                               env={**self.environment(), "DISPLAY": display.name},
                               stdout=subprocess.PIPE, timeout=60)
        return shown.stdout.decode(errors="replace").rstrip("\r\n")

    # The dialog opens in a folder of its own choosing, so names are typed with their folder.

    def test_a_database_typed_in_the_dialog(self):
        # Each in a folder of its own: (folder, what is typed, the database).
        cases = [("plain", "book", "book.pdb"),  # a name without extension is a database
                 ("oddCase", "Book.Pdb", "Book.Pdb"),  # as a text it would be its own intermediate
                 ("anyLanguage", "книга.pdb", "книга.pdb"),
                 ("Книги", "book", "book.pdb")]
        for folder, typed, book in cases:
            with self.subTest(folder):
                os.mkdir(self.path(folder))
                self.write(f"{folder}/{book}", sample_book())
                hdb = book[:-3] + "h" + book[-2:]
                stdout, status = self.run_with_dialog(
                    typing(windows_path(self.path(f"{folder}/{typed}"))))
                self.assertEqual(stdout, windows_path(self.path(f"{folder}/{hdb}")).encode() +
                                 b" created.\r\n")
                self.assertEqual(status, 0)
                self.assertEqual(self.read(f"{folder}/{book}"), sample_book())
                self.assertEqual(self.files(self.path(folder)), sorted([book, hdb]))
                self.assert_handed_off(f"{folder}/{hdb}")
                os.remove(self.handoff_record)

    def test_a_text_in_another_folder_is_converted_there(self):
        os.mkdir(self.path("texts"))
        self.write("texts/notes.txt", b"Chosen in the Windows dialog.\r\n")
        stdout, status = self.run_with_dialog(typing(windows_path(self.path("texts/notes.txt"))))
        self.assertEqual(stdout, b"\r\nnotes.hdb created.\r\n")
        self.assertEqual(status, 0)
        self.assertEqual(self.files(self.path("texts")), ["notes.hdb", "notes.txt"])
        self.assert_handed_off("texts/notes.hdb")


if __name__ == "__main__":
    if not cliSupport.ON_WINDOWS:
        print("skipped: wine's dialog is the Windows program's")
        sys.exit(77)
    if missing_tools("xdotool") or not RUN_DISPLAY:
        print("skipped: no display for the run, or no xdotool")
        sys.exit(77)
    cliSupport.main()
