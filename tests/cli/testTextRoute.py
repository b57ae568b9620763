"""Converting one text file named on the command line, through an intermediate database."""

import os
import pty
import random
import re
import select
import shutil
import stat
import subprocess
import unittest

import cliSupport
from cliSupport import EOL, REASON, CliTestCase, created, hdb_book_name, lines, sample_book

TEXT = b"It was the best of times,\r\nit was the worst of times.\r\n"


class TextRoute(CliTestCase):
    def test_converts_through_an_intermediate_that_is_deleted(self):
        self.write("notes.txt", TEXT)
        result = self.run_trevanto("notes.txt", "Reader")
        self.assertEqual(result.stdout, lines(b"\r\nnotes.hdb created.\r\n"))
        self.assertEqual(result.status, 0)
        self.assertEqual(self.files(), ["notes.hdb", "notes.txt"])
        hdb = self.read("notes.hdb")
        self.assertEqual(hdb_book_name(hdb), b"notes" + bytes(27))
        self.assertEqual(hdb[32:64], b"Reader" + bytes(26))
        self.assert_handed_off("notes.hdb")

    def test_names_follow_the_stem(self):
        cases = {
            "NOTES.TXT": ("NOTES.hdb", b"NOTES"),
            "./dotted.txt": ("dotted.hdb", b"dotted"),
            # The name without its last extension, dots and all.
            "my.book.txt": ("my.book.hdb", b"my.book"),
            "Dr. Jekyll and Mr. Hyde.txt": ("Dr. Jekyll and Mr. Hyde.hdb",
                                            b"Dr. Jekyll and Mr. Hyde"),
            "J.R.R. Tolkien - The Hobbit and More.txt": ("J.R.R. Tolkien - The Hobbit and More.hdb",
                                                         b"J.R.R. Tolkien - The Hobbit and"),
        }
        for argument, (hdb, book) in cases.items():
            with self.subTest(argument):
                self.write(argument, TEXT)
                result = self.run_trevanto(argument)
                self.assertEqual(result.stdout, EOL + hdb.encode() + lines(b" created.\r\n"))
                self.assertEqual(result.status, 0)
                self.assertEqual(hdb_book_name(self.read(hdb)), book.ljust(32, b"\0"))
                self.assertNotIn(hdb[:-3] + "pdb", self.files())

    def test_a_name_with_pdb_in_it_keeps_its_intermediate(self):
        self.write("pdbnotes.txt", TEXT)
        result = self.run_trevanto("pdbnotes.txt")
        self.assertEqual(result.status, 0)
        self.assertEqual(self.files(), ["pdbnotes.hdb", "pdbnotes.pdb", "pdbnotes.txt"])
        self.write("Dr. No.pdb.txt", TEXT)
        self.assertEqual(self.run_trevanto("Dr. No.pdb.txt").status, 0)
        self.assertIn("Dr. No.pdb.pdb", self.files())
        self.assertEqual(hdb_book_name(self.read("Dr. No.pdb.pdb")), b"Dr. No.pdb".ljust(32, b"\0"))

    def test_a_folder_named_with_pdb_keeps_no_intermediate(self):
        os.mkdir(self.path("pdbfiles"))
        self.write("pdbfiles/notes.txt", TEXT)
        for _ in range(2):
            result = self.run_trevanto(os.path.join("pdbfiles", "notes.txt"))
            self.assertEqual((result.stdout, result.status), (EOL + created("notes.hdb"), 0))
            self.assertEqual(self.files(), ["notes.hdb", "pdbfiles"])

    def test_a_text_in_another_folder_is_read_there_and_converted_here(self):
        os.mkdir(self.path("texts"))
        self.write("texts/book.txt", TEXT)
        result = self.run_trevanto("texts/book.txt")
        self.assertEqual(result.stdout, lines(b"\r\nbook.hdb created.\r\n"))
        self.assertEqual(result.status, 0)
        self.assertEqual(self.files(), ["book.hdb", "texts"])
        self.assertEqual(self.files(self.path("texts")), ["book.txt"])
        self.assert_handed_off("book.hdb")

    def test_a_long_stem_is_kept_in_the_file_names_and_cut_in_the_book_name(self):
        stem = "a-text-whose-stem-runs-well-past-thirty-one-bytes-\u00e9t\u00e9"
        name = stem + ".txt"
        self.write(name, TEXT)
        result = self.run_trevanto(name)
        self.assertEqual(result.status, 0)
        self.assertEqual(self.files(), sorted([stem + ".hdb", name]))
        self.assertEqual(hdb_book_name(self.read(stem + ".hdb")), stem.encode()[:31] + b"\0")

    def test_a_read_only_text_converts(self):
        self.write("notes.txt", TEXT)
        os.chmod(self.path("notes.txt"), stat.S_IRUSR)
        self.assertEqual(self.run_trevanto("notes.txt").status, 0)
        self.assertIn("notes.hdb", self.files())


def long_text(blocks):
    """Words over many blocks, with the line ends and control bytes that cleanup changes."""
    draw = random.Random(blocks)
    vocabulary = [b"lantern", b"river", b"night", b"\r\n", b"caf\xc3\xa9", b"\x01", b"  ", b"."]
    return b" ".join(draw.choice(vocabulary) for _ in range(blocks * 700))


class TextRouteOnEveryCore(CliTestCase):
    """The blocks of a text are compressed on as many threads as the processor has cores;
    TREVANTO_THREADS and TREVANTO_SEARCH, which only tests and benchmarks set, choose others."""

    def test_every_thread_count_and_search_gives_the_same_files(self):
        self.write("notes.txt", long_text(60))
        reference = None
        for threads in [None, "1", "2", "7"]:
            for search in [None, "words", "sse2"]:
                with self.subTest(threads=threads, search=search):
                    settings = {"TREVANTO_THREADS": threads, "TREVANTO_SEARCH": search}
                    result = self.run_trevanto(
                        "notes.txt", extra_env={k: v for k, v in settings.items() if v})
                    self.assertEqual(result.stdout, lines(b"\r\nnotes.hdb created.\r\n"))
                    self.assertEqual(self.files(), ["notes.hdb", "notes.txt"])
                    reference = reference or self.read("notes.hdb")
                    self.assertEqual(self.read("notes.hdb"), reference)
                    os.remove(self.path("notes.hdb"))

    def test_thread_counts_that_make_no_sense_change_nothing(self):
        self.write("notes.txt", long_text(30))
        reference = None
        for threads in [None, "-1", "0", "abc", " 3", "3 ", "+3", "18446744073709551617",
                        "99999999", "257", "256", "1"]:
            with self.subTest(threads=threads):
                result = self.run_trevanto(
                    "notes.txt", extra_env={"TREVANTO_THREADS": threads} if threads else None)
                self.assertEqual((result.stdout, result.status), (lines(b"\r\nnotes.hdb created.\r\n"), 0))
                self.assertEqual(self.files(), ["notes.hdb", "notes.txt"])
                reference = reference or self.read("notes.hdb")
                self.assertEqual(self.read("notes.hdb"), reference)

    @unittest.skipIf(cliSupport.PREFIX or cliSupport.SANITIZED,
                     "an address space limit, which wine, qemu and the sanitizers need more than")
    def test_where_threads_get_no_memory_the_run_converts_on_one(self):
        self.write("notes.txt", long_text(30))
        result = self.run_trevanto("notes.txt", extra_env={"TREVANTO_THREADS": "1"})
        reference = self.read("notes.hdb")
        for threads in ["2", "8"]:
            with self.subTest(threads=threads):
                os.remove(self.path("notes.hdb"))
                result = self.run_trevanto("notes.txt", memory_limit=12000 << 10,
                                           extra_env={"TREVANTO_THREADS": threads})
                self.assertEqual((result.stdout, result.status), (lines(b"\r\nnotes.hdb created.\r\n"), 0))
                self.assertEqual(self.read("notes.hdb"), reference)

    def test_a_write_failure_amid_many_threads_leaves_nothing(self):
        self.write("notes.txt", long_text(100))
        for threads in ["1", "4"]:
            with self.subTest(threads=threads):
                result = self.run_trevanto("notes.txt", file_size_limit=30000,
                                           extra_env={"TREVANTO_THREADS": threads})
                self.assert_output(result, b"\r\nerror: cannot convert notes.txt: " + REASON + b"\r\n",
                                   2)
                self.assertEqual(self.files(), ["notes.txt"])


class MarkedTexts(CliTestCase):
    """A text saved as UTF-16 or UTF-32, with its byte-order mark, or as UTF-8 with one, is the
    same book as the text saved as UTF-8 without it: the same records, the same HDB file."""

    TEXT = ("Grüße aus Köln – 你好, 世界 – \U0001F4D6\r\n" * 400).encode()

    def converted(self, folder, content):
        os.mkdir(self.path(folder))
        name = os.path.join(folder, "Grüße pdb.txt")
        self.write(name, content)
        result = self.run_trevanto("Grüße pdb.txt", cwd=self.path(folder))
        self.assertEqual((result.stdout, result.status), (EOL + created("Grüße pdb.hdb"), 0))
        return [self.read(os.path.join(folder, "Grüße pdb." + kind)) for kind in ("pdb", "hdb")]

    def test_utf16_utf32_and_marked_utf8_texts_give_the_books_of_their_utf8_twin(self):
        text = self.TEXT.decode()
        self.assertGreater(len(self.TEXT), 4 * 4096, "characters cut by the blocks")
        twin = self.converted("utf8", self.TEXT)
        for folder, content in [("le", b"\xff\xfe" + text.encode("utf-16-le")),
                                ("be", b"\xfe\xff" + text.encode("utf-16-be")),
                                ("marked utf8", b"\xef\xbb\xbf" + self.TEXT),
                                ("utf32 le", b"\xff\xfe\0\0" + text.encode("utf-32-le")),
                                ("utf32 be", b"\0\0\xfe\xff" + text.encode("utf-32-be"))]:
            with self.subTest(folder):
                self.assertEqual(self.converted(folder, content), twin)

    def test_utf16_without_a_mark_is_read_so_with_a_note(self):
        twin = self.converted("utf8", self.TEXT)
        os.mkdir(self.path("unmarked"))
        self.write("unmarked/Grüße pdb.txt", self.TEXT.decode().encode("utf-16-le"))
        result = self.run_trevanto("Grüße pdb.txt", cwd=self.path("unmarked"))
        self.assertEqual((result.stdout, result.status),
                         (lines("note: Grüße pdb.txt: read as UTF-16, little-endian, as its bytes "
                                "show; it has no byte-order mark\r\n".encode())
                          + EOL + created("Grüße pdb.hdb"), 0))
        self.assertEqual([self.read(os.path.join("unmarked", "Grüße pdb." + kind))
                          for kind in ("pdb", "hdb")], twin)

    @unittest.skipUnless(shutil.which("txt2pdbdoc"), "no txt2pdbdoc to decode the text with")
    def test_a_text_not_utf8_keeps_its_bytes_with_one_note_where_they_stop_being_utf8(self):
        text = "Caf\u00e9 cr\u00e8me, na\u00efve.\n".encode("latin-1") * 2000
        self.write("latinpdb.txt", text)
        result = self.run_trevanto("latinpdb.txt")
        self.assertEqual((result.stdout, result.status),
                         (lines(b"note: latinpdb.txt: it is not UTF-8 (from byte 3 on), its bytes "
                                b"are kept as they are: name its encoding with --encoding, or "
                                b"save it as UTF-8, and it reads as written\r\n")
                          + EOL + created("latinpdb.hdb"), 0))
        self.assertEqual(self.decoded_bytes("latinpdb.pdb"), text)

    @unittest.skipIf(cliSupport.ON_WINDOWS, "a pseudo-terminal is POSIX's")
    def test_a_long_text_shows_its_progress_on_a_terminal_and_never_in_a_pipe(self):
        self.write("big.txt", b"A line of the long text.\n" * 40000)
        # At once rather than after a second, so that the test needs no text that takes one.
        environment = {**self.environment(), "TREVANTO_PROGRESS_AFTER": "0"}
        pid, terminal = pty.fork()
        if pid == 0:
            try:
                os.chdir(self.work)
                command = cliSupport.PREFIX + [cliSupport.BINARY, "big.txt"]
                os.execvpe(command[0], command, environment)
            finally:
                os._exit(127)
        shown = b""
        while select.select([terminal], [], [], 60)[0]:
            try:
                chunk = os.read(terminal, 4096)
            except OSError:  # the terminal is hung up once the program ends
                break
            if not chunk:
                break
            shown += chunk
        os.waitpid(pid, 0)
        os.close(terminal)
        # The terminal ends each line with CR LF.
        progress = re.findall(rb"\rbig\.txt: (\d+)%", shown)
        self.assertTrue(progress, shown)
        self.assertEqual([int(share) for share in progress],
                         sorted(int(share) for share in progress))
        width = len(b"big.txt: ") + len(progress[-1]) + 1
        self.assertTrue(shown.endswith(b"\r" + b" " * width + b"\r\r\nbig.hdb created.\r\n"),
                        shown)
        os.remove(self.path("big.hdb"))
        piped = subprocess.run(cliSupport.PREFIX + [cliSupport.BINARY, "big.txt"], cwd=self.work,
                               env=environment, stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
        self.assertEqual(piped.stdout, EOL + created("big.hdb"))

    def test_a_file_of_control_bytes_is_no_text_and_nothing_is_written(self):
        self.write("zeros.txt", bytes(20000))
        result = self.run_trevanto("zeros.txt")
        self.assertEqual((result.stdout, result.status),
                         (lines(b"error: zeros.txt is not a text\r\n"), 1))
        self.assertEqual(self.files(), ["zeros.txt"])

    def test_a_mark_alone_is_an_empty_text(self):
        empty = self.converted("empty", b"")
        for folder, mark in [("utf16", b"\xff\xfe"), ("utf8", b"\xef\xbb\xbf"),
                             ("utf32", b"\0\0\xfe\xff")]:
            with self.subTest(folder):
                self.assertEqual(self.converted(folder, mark), empty)

    def test_a_broken_utf16_or_utf32_text_is_refused_and_nothing_is_written(self):
        for content, form in [(b"\xff\xfe" + "ab".encode("utf-16-le") + b"c", b"UTF-16"),
                              (b"\xff\xfe" + "a".encode("utf-16-le") + b"\x3d\xd8", b"UTF-16"),
                              (b"\xfe\xff\xdc\x00\x00a", b"UTF-16"),
                              (b"\xff\xfe\0\0" + "a".encode("utf-32-le") + b"\0\xd8\0\0", b"UTF-32"),
                              (b"\0\0\xfe\xff\0\x11\0\0", b"UTF-32")]:
            with self.subTest(content=content):
                self.write("broken.txt", content)
                result = self.run_trevanto("broken.txt")
                self.assertEqual((result.stdout, result.status),
                                 (lines(b"error: broken.txt is not valid " + form + b"\r\n"), 1))
                self.assertEqual(self.files(), ["broken.txt"])


class WhereWindowsDiffers(CliTestCase):
    """Windows separates folders with backslashes too, and its file names ignore case."""

    def test_a_backslash_separates_folders_only_on_windows(self):
        if cliSupport.ON_WINDOWS:
            os.mkdir(self.path("texts"))
            self.write("texts/book.txt", TEXT)
            expected_hdb, expected_files = "book.hdb", ["book.hdb", "texts"]
        else:
            self.write("texts\\book.txt", TEXT)
            expected_hdb, expected_files = "texts\\book.hdb", ["texts\\book.hdb",
                                                               "texts\\book.txt"]
        result = self.run_trevanto("texts\\book.txt")
        self.assertEqual(result.stdout, EOL + expected_hdb.encode() + lines(b" created.\r\n"))
        self.assertEqual(result.status, 0)
        self.assertEqual(self.files(), expected_files)

    def test_a_kept_intermediate_meets_a_database_differing_only_in_case_on_windows(self):
        self.write("bookpdb.txt", TEXT)
        self.write("BOOKPDB.PDB", sample_book())
        result = self.run_trevanto("bookpdb.txt")
        if cliSupport.ON_WINDOWS:
            self.assertEqual(result.stdout, lines(b"error: bookpdb.pdb already exists\r\n"))
            self.assertEqual(result.status, 1)
            self.assertEqual(self.files(), ["BOOKPDB.PDB", "bookpdb.txt"])
        else:
            self.assertEqual(result.stdout, lines(b"\r\nbookpdb.hdb created.\r\n"))
            self.assertEqual(result.status, 0)
            self.assertEqual(self.files(),
                             ["BOOKPDB.PDB", "bookpdb.hdb", "bookpdb.pdb", "bookpdb.txt"])
        self.assertEqual(self.read("BOOKPDB.PDB"), sample_book())


class BesideADatabaseOfItsStem(CliTestCase):
    """A text converts beside a database of its stem, as other PalmDoc tools leave one, which
    it never touches; only an intermediate to be kept needs that name."""

    def test_a_text_converts_and_leaves_the_database_alone(self):
        for name in ["book.txt", "BOOK.TXT"]:
            with self.subTest(name):
                self.write(name, TEXT)
                stem = name[:-4]
                self.write(stem + ".pdb", sample_book())
                result = self.run_trevanto(name)
                self.assertEqual((result.stdout, result.status),
                                 (EOL + created(stem + ".hdb"), 0))
                self.assertEqual(self.read(stem + ".pdb"), sample_book())
                self.assertEqual(hdb_book_name(self.read(stem + ".hdb")), stem.encode().ljust(32, b"\0"))
                self.assertEqual(self.files(), sorted([name, stem + ".pdb", stem + ".hdb"]))
                self.assert_handed_off(stem + ".hdb")
                for entry in os.listdir(self.work):
                    os.remove(self.path(entry))
                os.remove(self.handoff_record)

    def test_an_intermediate_to_be_kept_is_refused_where_its_name_is_taken(self):
        self.write("bookpdb.txt", TEXT)
        self.write("bookpdb.pdb", sample_book())
        result = self.run_trevanto("bookpdb.txt")
        self.assertEqual((result.stdout, result.status), (lines(b"error: bookpdb.pdb already exists\r\n"), 1))
        self.assertEqual(self.files(), ["bookpdb.pdb", "bookpdb.txt"])
        self.assertEqual(self.read("bookpdb.pdb"), sample_book())
        self.assert_not_handed_off()


class TextRouteRefusals(CliTestCase):

    def test_a_text_too_large_for_a_database(self):
        with open(self.path("huge.txt"), "wb") as huge:
            huge.truncate(65534 * 4096 + 1)
        result = self.run_trevanto("huge.txt")
        self.assertEqual(result.stdout, lines(b"error: huge.txt is too large\r\n"))
        self.assertEqual(result.status, 1)
        self.assertEqual(self.files(), ["huge.txt"])

    def test_a_missing_text_or_a_folder(self):
        os.mkdir(self.path("folder.txt"))
        for argument, message in [("missing.txt", lines(b"error: missing.txt not found\r\n")),
                                  ("folder.txt", lines(b"error: folder.txt is not a regular file\r\n"))]:
            with self.subTest(argument):
                result = self.run_trevanto(argument)
                self.assertEqual((result.stdout, result.status), (message, 1))
        self.assertEqual(self.files(), ["folder.txt"])

    def test_an_intermediate_that_cannot_be_written_is_removed(self):
        self.write("notes.txt", bytes(range(256)) * 40)
        result = self.run_trevanto("notes.txt", file_size_limit=1000)
        self.assert_output(result, b"\r\nerror: cannot convert notes.txt: " + REASON + b"\r\n", 2)
        self.assertEqual(self.files(), ["notes.txt"])
        self.assert_not_handed_off()

    def test_an_intermediate_that_cannot_be_created(self):
        # Nobody, root included, creates files in /proc.
        self.write("notes.txt", TEXT)
        result = self.run_trevanto(self.path("notes.txt"), cwd="/proc")
        self.assert_output(result, b"error: cannot convert " + self.path("notes.txt").encode()
                           + b": " + REASON + b"\r\n", 2)
        self.assertEqual(self.files(), ["notes.txt"])


if __name__ == "__main__":
    cliSupport.main()
