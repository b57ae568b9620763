"""Interactive mode of the Windows program: wine's own open-file dialog in a real window under
Xvfb, a name typed into it with xdotool, the result handed to the program registered for
".hdb". The display is the one the wine prefix was prepared on, where wine's desktop lives.
Skipped (exit status 77) for the POSIX program, or without that display or xdotool."""

import os
import subprocess
import sys

import cliSupport
from cliSupport import sample_book, windows_path
from xDisplay import DialogTestCase, missing_tools, typing


RUN_DISPLAY = cliSupport.wine_display()


class WineDialog(DialogTestCase):
    display_name = RUN_DISPLAY
    window_search = ("--name", "^Open$")

    def typed_text(self, display, window):
        # Read from the dialog's name box by the Windows helper, as one window reads another.
        shown = subprocess.run(cliSupport.PREFIX + [cliSupport.WINDOWS_HELPER, "dialogtext"],
                               env={**self.environment(), "DISPLAY": display.name},
                               stdout=subprocess.PIPE, timeout=60)
        return shown.stdout.decode(errors="replace").rstrip("\r\n")

    # The dialog opens in a folder of its own choosing, so names are typed with their folder.

    def test_a_name_typed_without_extension_is_a_database(self):
        self.write("book.pdb", sample_book())
        stdout, status = self.run_with_dialog(typing(windows_path(self.path("book"))))
        self.assertEqual(stdout, windows_path(self.path("book.hdb")).encode() +
                         b" created.\r\n")
        self.assertEqual(status, 0)
        self.assert_handed_off("book.hdb")

    def test_a_text_in_another_folder_is_converted_there(self):
        os.mkdir(self.path("texts"))
        self.write("texts/notes.txt", b"Chosen in the Windows dialog.\r\n")
        stdout, status = self.run_with_dialog(typing(windows_path(self.path("texts/notes.txt"))))
        self.assertEqual(stdout, b"\nnotes.hdb created.\r\n")
        self.assertEqual(status, 0)
        self.assertEqual(self.files(self.path("texts")), ["notes.hdb", "notes.txt"])
        self.assert_handed_off("texts/notes.hdb")

    def test_a_name_in_any_language(self):
        self.write("книга.pdb", sample_book())
        stdout, status = self.run_with_dialog(typing(windows_path(self.path("книга.pdb"))))
        self.assertEqual(stdout, windows_path(self.path("книга.hdb")).encode() +
                         b" created.\r\n")
        self.assertEqual(status, 0)
        self.assert_handed_off("книга.hdb")

    def test_a_name_typed_without_extension_in_a_folder_named_in_any_language(self):
        os.mkdir(self.path("Книги"))
        self.write("Книги/book.pdb", sample_book())
        stdout, status = self.run_with_dialog(typing(windows_path(self.path("Книги/book"))))
        self.assertEqual(stdout, windows_path(self.path("Книги/book.hdb")).encode() +
                         b" created.\r\n")
        self.assertEqual(status, 0)
        self.assert_handed_off("Книги/book.hdb")

    def test_a_database_named_with_odd_case_is_a_database(self):
        # As a text, "Book.Pdb" would have the chosen file itself for its intermediate.
        self.write("Book.Pdb", sample_book())
        stdout, status = self.run_with_dialog(typing(windows_path(self.path("Book.Pdb"))))
        self.assertEqual(stdout, windows_path(self.path("Book.hdb")).encode() + b" created.\r\n")
        self.assertEqual(status, 0)
        self.assertEqual(self.read("Book.Pdb"), sample_book())
        self.assertEqual(self.files(), ["Book.Pdb", "Book.hdb"])
        self.assert_handed_off("Book.hdb")

    def test_cancelling_the_dialog(self):
        self.write("book.pdb", sample_book())
        stdout, status = self.run_with_dialog(
            lambda test, display, window: display.press_until_closed(window, "Escape"))
        self.assertEqual((stdout, status), (b"", 1))
        self.assertEqual(self.files(), ["book.pdb"])
        self.assert_not_handed_off()



if __name__ == "__main__":
    if not cliSupport.ON_WINDOWS:
        print("skipped: wine's dialog is the Windows program's")
        sys.exit(77)
    if missing_tools("xdotool") or not RUN_DISPLAY:
        print("skipped: no display for the run, or no xdotool")
        sys.exit(77)
    cliSupport.main()
