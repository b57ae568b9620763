"""File names and owners in any language, as UTF-8, in every mode but the dialog (see the
dialog tests). The expected bytes are the same for every build: the Windows program, under
wine, must print, write and hand off exactly what the Linux program does, names outside any
single-byte code page included."""

import os
import pty
import re
import select
import subprocess
import unittest

import cliSupport
from cliSupport import (CliTestCase, build_pdb, doc_header, hdb_book_name, lines, sample_book,
                        sparse_database, summary, windows_path)

TEXT = b"Il \xc3\xa9tait une fois.\r\n"
OWNER = "Владелец книг: полка №7"  # its 32nd byte is the first half of a letter


def field(text):
    return text.encode().ljust(32, b"\0")[:32]


def book_name(stem):
    """The first 31 bytes of `stem` at most, cut before a UTF-8 sequence rather than through
    it."""
    return stem.encode()[:31].decode(errors="ignore").encode()


def russian_book():
    text = "Жили-были дед да баба.\n".encode()
    return build_pdb([doc_header(1, len(text), 1), text], name="Сказки".encode())


class NamesInAnyLanguage(CliTestCase):
    def test_a_text_named_outside_every_code_page_with_a_long_owner(self):
        self.assertGreater(len(OWNER.encode()), 32)
        self.write("café红.txt", TEXT)
        result = self.run_trevanto("café红.txt", OWNER)
        self.assertEqual(result.stdout, lines("\r\ncafé红.hdb created.\r\n".encode()))
        self.assertEqual(result.status, 0)
        self.assertEqual(self.files(), ["café红.hdb", "café红.txt"])
        hdb = self.read("café红.hdb")
        self.assertEqual(hdb_book_name(hdb), field("café红"))
        self.assertEqual(hdb[32:64], OWNER.encode()[:32])
        self.assert_handed_off("café红.hdb")

    def test_a_database_named_in_cyrillic(self):
        self.write("книга.pdb", russian_book())
        result = self.run_trevanto("книга.pdb")
        self.assertEqual(result.stdout, lines("книга.hdb created.\r\n".encode()))
        self.assertEqual(result.status, 0)
        self.assertEqual(hdb_book_name(self.read("книга.hdb")), field("Сказки"))
        self.assert_handed_off("книга.hdb")

    def test_a_long_stem_is_cut_between_characters_in_the_book_name(self):
        stem = "Война-и-мир-Лев-Николаевич-Толстой"
        self.write(stem + ".txt", TEXT)
        result = self.run_trevanto(stem + ".txt")
        self.assertEqual(result.status, 0)
        name = book_name(stem)
        self.assertEqual(len(name), 30)
        self.assertEqual(hdb_book_name(self.read(stem + ".hdb")), name.ljust(32, b"\0"))

    def test_a_directory_of_such_names(self):
        self.write("книга.pdb", russian_book())
        self.write("café红.txt", TEXT)
        self.write("日本語.TXT", TEXT)
        result = self.run_trevanto("all", OWNER)
        messages = {"книга.pdb": "книга.hdb created.\r\n",
                    "café红.txt": "\r\ncafé红.hdb created.\r\n",
                    "日本語.TXT": "\r\n日本語.hdb created.\r\n"}
        expected = "".join(messages[name] for name in self.book_order() if name in messages)
        self.assertEqual(result.stdout, lines(expected.encode()) + summary(3, 0))
        self.assertEqual(result.status, 0)
        self.assertEqual(self.files(), sorted(["книга.pdb", "книга.hdb", "café红.txt",
                                               "café红.hdb", "日本語.TXT", "日本語.hdb"]))
        for hdb in ["книга.hdb", "café红.hdb", "日本語.hdb"]:
            self.assertEqual(self.read(hdb)[32:64], OWNER.encode()[:32])
        self.assert_not_handed_off()


# A database whose HDB file would pass 4 GiB - 1, made sparse.
TOO_LARGE = object()


class RefusalsInAnyLanguage(CliTestCase):
    """Names in any language meet the lookups and refusals that ASCII names meet."""

    def outcome(self, files, arguments):
        for entry in os.listdir(self.work):
            os.remove(self.path(entry))
        for name, content in files.items():
            if content is TOO_LARGE:
                sparse_database(self.path(name), [16] + [(1 << 28) - 20] * 16)
            elif isinstance(content, int):
                with open(self.path(name), "wb") as out:
                    out.truncate(content)
            else:
                self.write(name, content)
        result = self.run_trevanto(*arguments)
        return result.stdout.decode(), result.status

    def test_each_refusal_and_lookup_in_cyrillic_and_chinese(self):
        for stem in ["книга", "书", "plain"]:
            cases = [
                ({f"{stem}pdb.txt": TEXT, f"{stem}pdb.pdb": russian_book()}, [f"{stem}pdb.txt"],
                 f"error: {stem}pdb.pdb already exists\r\n", 1),
                ({f"{stem}.pdb.hdb": russian_book()}, [f"{stem}.pdb.hdb"],
                 f"error: {stem}.pdb.hdb would be its own output\r\n", 1),
                ({f"{stem}.txt": TEXT, f"{stem}.txt~": TEXT}, ["alltxt"],
                 f"\r\n{stem}.hdb created.\r\n\r\nerror: {stem}.txt~: {stem}.hdb was already made "
                 f"by {stem}.txt\r\n" + summary(1, 1, f"{stem}.txt~").decode(), 1),
                ({f"{stem}.txt": 65534 * 4096 + 1}, [f"{stem}.txt"],
                 f"error: {stem}.txt is too large\r\n", 1),
                ({f"{stem}.txt": TEXT, f"{stem}.pdb": russian_book()}, [f"{stem}.txt"],
                 f"\r\n{stem}.hdb created.\r\n", 0),
                ({f"{stem}.pdb": russian_book()}, [f"{stem}.pdb", f"{stem}.pdb"],
                 f"{stem}.hdb created.\r\nnote: {stem}.pdb was named before, and is converted "
                 f"once\r\nbooks converted: 1, not converted: 0, passed over: 1\r\n", 0),
                ({}, [f"{stem}.pdb"], f"error: {stem}.pdb not found\r\n", 1),
                ({f"{stem}.pdb": russian_book()}, [f"{stem}.pdb", f"{stem}?.txt"],
                 f"{stem}.hdb created.\r\nerror: {stem}?.txt matches no file\r\n"
                 + summary(1, 1, f"{stem}?.txt").decode(), 1),
                ({f"{stem}.pdb": TOO_LARGE}, [f"{stem}.pdb"], f"error: {stem}.pdb is too large\r\n",
                 1),
            ]
            for files, arguments, stdout, status in cases:
                with self.subTest(arguments=arguments, files=list(files)):
                    self.assertEqual(self.outcome(files, arguments),
                                     (lines(stdout.encode()).decode(), status))
                    for name, content in files.items():
                        if isinstance(content, bytes):
                            self.assertEqual(self.read(name), content)


@unittest.skipUnless(cliSupport.ON_WINDOWS, "short (8.3) names are Windows'")
class ShortNames(CliTestCase):
    def short_name(self, name):
        shown = subprocess.run(cliSupport.PREFIX + [cliSupport.WINDOWS_HELPER, "short",
                                                    cliSupport.windows_path(self.path(name))],
                               stdout=subprocess.PIPE, env=self.environment(), check=True)
        return shown.stdout.decode().strip().rsplit("\\", 1)[-1]

    def test_a_short_name_is_taken_for_its_long_one(self):
        # As the shell may hand over the names of a deep text and book.
        self.write("a long text with its story.txt", b"A long story.\n")
        self.write("A long book name.PDB", sample_book())
        names = [self.short_name(name) for name in ["a long text with its story.txt",
                                                     "A long book name.PDB"]]
        self.assertTrue(all("~" in name for name in names), names)
        result = self.run_trevanto(*names)
        self.assertEqual(result.status, 0, result.stdout)
        self.assertIn("a long text with its story.hdb", self.files())
        self.assertIn("A long book name.hDB", self.files())
        self.assertEqual(hdb_book_name(self.read("a long text with its story.hdb")),
                         b"a long text with its story\0\0\0\0\0\0")


@unittest.skipUnless(cliSupport.ON_WINDOWS, "the Windows program's manifest and console")
class WindowsSpeaksUtf8(CliTestCase):
    def test_the_manifest_sets_the_utf8_code_page(self):
        with open(cliSupport.BINARY, "rb") as program:
            self.assertIn(b'<activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/'
                          b'WindowsSettings">UTF-8</activeCodePage>', program.read())
        # The helper carries the same manifest: wine honours it.
        acp = subprocess.run(cliSupport.PREFIX + [cliSupport.WINDOWS_HELPER, "acp"],
                             stdout=subprocess.PIPE, env=self.environment(), check=True)
        self.assertEqual(acp.stdout.split(), [b"65001"])

    def in_console(self, commands):
        """What a console shows for `commands` run by cmd in it, as a UTF-8 terminal shows it."""
        return self.in_terminal(["cmd", "/c", " & ".join(commands)])

    def in_terminal(self, command):
        """What a console on a terminal shows for the Windows `command`, as a UTF-8 terminal
        shows it."""
        main, terminal = pty.openpty()
        program = subprocess.Popen(cliSupport.PREFIX + command,
                                   cwd=self.work, stdin=terminal, stdout=terminal,
                                   stderr=terminal, start_new_session=True,
                                   env={**self.environment(), "LC_ALL": "C.UTF-8"})
        os.close(terminal)
        shown = b""
        while True:
            ready, _, _ = select.select([main], [], [], 60)
            try:
                chunk = os.read(main, 4096) if ready else b""
            except OSError:  # the terminal is gone with the program
                chunk = b""
            if not chunk:
                break
            shown += chunk
        os.close(main)
        program.wait(timeout=60)
        # Without the terminal's escape sequences and carriage returns.
        return re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]|\r", b"", shown).decode()

    def test_a_console_shows_the_names_and_keeps_its_own_code_page(self):
        self.write("книга.pdb", russian_book())
        shown = self.in_console(["chcp 850", windows_path(cliSupport.BINARY) + " книга.pdb",
                                 windows_path(cliSupport.WINDOWS_HELPER) + " consolecp"])
        self.assertIn("книга.hdb created.", shown)
        self.assertEqual(shown.split()[-1], "850", shown)
        # A console shared with cmd is not the program's own: it asks for no key.
        self.assertNotIn("Press any key", shown)

    def test_a_console_shows_the_controls_of_a_name_escaped(self):
        # U+009B begins a control sequence where a console takes the one-byte form.
        self.write("c\u009b2J.pdb", russian_book())
        shown = self.in_terminal([cliSupport.BINARY, "c\u009b2J.pdb"])
        self.assertIn("c\\u009b2J.hdb created.", shown)
        self.assertIn("c\u009b2J.hdb", self.files())


if __name__ == "__main__":
    cliSupport.main()
