"""Interactive mode without a display: the file is asked for on the terminal itself, through a
pseudo-terminal here, while standard output keeps only the program's messages."""

import os
import pty
import random
import select
import signal
import socket
import sys

import cliSupport
from cliSupport import CliTestCase, lines, sample_book, wait_channel, waiting_writer

PROMPT_END = b"(empty to cancel): "


def not_regular(path):
    return lines(f"error: {path} is not a regular file\r\n".encode())


class PromptTestCase(CliTestCase):
    def answer_prompt(self, answer, cwd=None, extra_env=None):
        """Runs trevanto without arguments on a terminal of its own, answers its prompt, and
        returns what the terminal showed, its standard output and its exit status."""
        out_read, out_write = os.pipe()
        pid, terminal = pty.fork()
        if pid == 0:
            try:
                os.dup2(out_write, 1)
                os.chdir(cwd or self.work)
                command = cliSupport.PREFIX + [cliSupport.BINARY]
                os.execvpe(command[0], command, {**self.environment(), **(extra_env or {})})
            finally:
                os._exit(127)
        os.close(out_write)
        shown = self.read_until(terminal, PROMPT_END)
        os.write(terminal, answer)
        stdout = b""
        # A run that hangs is ended, so that it fails the test rather than stop the suite.
        while True:
            if not select.select([out_read], [], [], 60)[0]:
                os.kill(pid, signal.SIGKILL)
                break
            chunk = os.read(out_read, 4096)
            if not chunk:
                break
            stdout += chunk
        os.close(out_read)
        _, status = os.waitpid(pid, 0)
        # The terminal stays until the test ends: under an emulator, the desktop opener that the
        # program started may not have left the terminal's session yet, and would be hung up.
        self.addCleanup(os.close, terminal)
        return shown, stdout, os.waitstatus_to_exitcode(status)

    @staticmethod
    def read_until(terminal, end):
        shown = b""
        while not shown.endswith(end):
            ready, _, _ = select.select([terminal], [], [], 20)
            if not ready:
                break
            shown += os.read(terminal, 1024)
        return shown


class TerminalPrompt(PromptTestCase):
    def test_a_database_chosen_by_name(self):
        self.write("book.pdb", sample_book())
        shown, stdout, status = self.answer_prompt(b"book.pdb\n")
        self.assertTrue(shown.endswith(PROMPT_END), shown)
        self.assertEqual(stdout, self.path("book.hdb").encode() + lines(b" created.\r\n"))
        self.assertEqual(status, 0)
        self.assert_handed_off(self.path("book.hdb"))

    def test_a_name_without_extension_gets_pdb(self):
        self.write("Book.pdb", sample_book())
        _, stdout, status = self.answer_prompt(b"Book\n")
        self.assertEqual(stdout, self.path("Book.hdb").encode() + lines(b" created.\r\n"))
        self.assertEqual(status, 0)

    def test_a_text_in_another_folder_is_converted_there(self):
        os.mkdir(self.path("texts"))
        self.write("texts/notes.txt", b"Some notes.\n")
        _, stdout, status = self.answer_prompt(self.path("texts/notes.txt").encode() + b"\n")
        self.assertEqual(stdout, lines(b"\nnotes.hdb created.\r\n"))
        self.assertEqual(status, 0)
        self.assertEqual(self.files(self.path("texts")), ["notes.hdb", "notes.txt"])
        self.assertEqual(self.files(), ["texts"])
        self.assert_handed_off("texts/notes.hdb")

    def test_a_text_in_a_folder_named_pdb_keeps_no_intermediate(self):
        # Only the text's own name decides.
        os.mkdir(self.path("pdb"))
        self.write("pdb/notes.txt", b"Some notes.\n")
        _, _, status = self.answer_prompt(b"pdb/notes.txt\n")
        self.assertEqual(status, 0)
        self.assertEqual(self.files(self.path("pdb")), ["notes.hdb", "notes.txt"])

    def test_a_text_in_a_folder_named_like_a_database_is_an_invalid_database(self):
        os.mkdir(self.path("old.pdb"))
        self.write("old.pdb/notes.txt", b"Some notes.\n")
        _, stdout, status = self.answer_prompt(b"old.pdb/notes.txt\n")
        self.assertEqual(stdout, b"error: invalid .pdb file " +
                         self.path("old.pdb/notes.txt").encode() + lines(b"\r\n"))
        self.assertEqual(status, 1)
        self.assert_not_handed_off()

    def test_a_pipe_is_answered_as_a_folder_of_its_name_is(self):
        for make in [os.mkdir, os.mkfifo]:
            with self.subTest(make.__name__):
                make(self.path(make.__name__ + ".pdb"))
                _, stdout, status = self.answer_prompt(make.__name__.encode() + b".pdb\n")
                self.assertEqual((stdout, status), (not_regular(self.path(make.__name__ + ".pdb")), 1))

    def test_a_writer_waiting_on_a_pipe_is_not_released(self):
        writer = waiting_writer(self, self.path("book.pdb"))
        _, stdout, status = self.answer_prompt(b"book.pdb\n")
        self.assertEqual((stdout, status), (not_regular(self.path("book.pdb")), 1))
        self.assertEqual(wait_channel(writer), "wait_for_partner")

    def test_empty_input_or_end_of_input_cancels(self):
        self.write("book.pdb", sample_book())
        for answer in [b"\n", b"\x04"]:
            with self.subTest(answer):
                _, stdout, status = self.answer_prompt(answer)
                self.assertEqual((stdout, status), (b"", 1))
        self.assertEqual(self.files(), ["book.pdb"])

    def test_without_display_or_terminal_no_file_is_chosen(self):
        self.write("book.pdb", sample_book())
        result = self.run_trevanto()
        self.assertEqual((result.stdout, result.status),
                         (lines(b"error: no file dialog could be shown\r\n"), 1))
        self.assertEqual(self.files(), ["book.pdb"])


def listening_display():
    """An X display that a socket of this test answers on, in the abstract namespace; its name
    and the socket."""
    for number in random.sample(range(1000, 60000), 50):
        listener = socket.socket(socket.AF_UNIX)
        try:
            listener.bind(f"\0/tmp/.X11-unix/X{number}")
        except OSError:
            listener.close()
            continue
        listener.listen()
        return f":{number}", listener
    raise AssertionError("no free display number")


class DialogThatCannotBeShown(PromptTestCase):
    """A dialog program that cannot show its window is no cancel: the terminal is asked."""

    def install_dialog(self, name, exit_command):
        """A stand-in for a dialog program that notes it was run and ends by `exit_command`."""
        self.ran = os.path.join(self.root, "dialogs-run")
        path = os.path.join(self.tools, name)
        with open(path, "w") as out:
            out.write(f"#!/bin/sh\necho {name} >> '{self.ran}'\n{exit_command}\n")
        os.chmod(path, 0o755)

    def dialogs_run(self):
        if not os.path.exists(self.ran):
            return []
        with open(self.ran) as ran:
            return ran.read().split()

    def test_a_display_that_does_not_answer(self):
        # zenity would end as a cancel does, were it started.
        self.install_dialog("zenity", "exit 1")
        self.write("book.pdb", sample_book())
        _, stdout, status = self.answer_prompt(b"book.pdb\n", extra_env={"DISPLAY": ":59999"})
        self.assertEqual((stdout, status), (self.path("book.hdb").encode() + lines(b" created.\r\n"), 0))
        self.assertEqual(self.dialogs_run(), [])

    def test_dialog_programs_that_cannot_show_their_window_on_a_display_that_answers(self):
        cases = {
            "they fail": ("exit 255", "kill -ABRT $$"),
            # As under sudo or su, XAUTHORITY unset: the display answers, and refuses them.
            # zenity first floods its errors with warnings, more than a pipe holds.
            "the display refuses them": (
                "yes '(zenity:1): dconf-WARNING **: failed to commit' | head -c 200000 >&2\n"
                "echo 'Authorization required, but no authorization protocol specified' >&2\n"
                "echo '(zenity:1): Gtk-WARNING **: cannot open display: :9' >&2\nexit 1",
                "echo 'qt.qpa.xcb: could not connect to display :9' >&2\nexit 1"),
        }
        display, listener = listening_display()
        self.addCleanup(listener.close)
        self.write("book.pdb", sample_book())
        for case, (zenity, kdialog) in cases.items():
            with self.subTest(case):
                self.install_dialog("zenity", zenity)
                self.install_dialog("kdialog", kdialog)
                if os.path.exists(self.ran):
                    os.remove(self.ran)
                _, stdout, status = self.answer_prompt(b"book.pdb\n",
                                                       extra_env={"DISPLAY": display})
                self.assertEqual((stdout, status),
                                 (self.path("book.hdb").encode() + lines(b" created.\r\n"), 0))
                self.assertEqual(self.dialogs_run(), ["zenity", "kdialog"])

    def test_a_dialog_program_cancelled_is_a_cancel_whatever_it_warns(self):
        self.install_dialog("zenity", "echo '(zenity:1): dconf-WARNING **: failed to commit' >&2\n"
                                      "exit 1")
        display, listener = listening_display()
        self.addCleanup(listener.close)
        result = self.run_trevanto(extra_env={"DISPLAY": display})
        self.assertEqual(result.status, 1)
        self.assertNotIn(b"no file dialog", result.stdout)
        self.assertEqual(self.dialogs_run(), ["zenity"])


if __name__ == "__main__":
    if cliSupport.ON_WINDOWS:
        print("the terminal prompt is the POSIX program's")
        sys.exit(77)
    cliSupport.main()
