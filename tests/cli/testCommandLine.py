"""The syntax check, the usage text and the owner argument, as a user meets them."""

import os
import random
import subprocess
import unittest

import cliSupport
from cliSupport import (EOL, REASON, SYNTAX_ERROR, USAGE, CliTestCase, created, lines,
                        not_found, sample_book, summary)

TEXT = b"A text of its own.\r\n"


class UsageAndSyntax(CliTestCase):
    def assert_usage(self, stdout):
        self.assertTrue(stdout.startswith(USAGE), stdout)
        credits = stdout[len(USAGE):]
        self.assertEqual(credits.count(EOL), 2, credits)
        self.assertTrue(credits.endswith(EOL))

    def test_help_prints_the_usage_text_alone_and_converts_nothing(self):
        # "-h" itself, a file named so included, and any argument with "-h" that is no book's
        # name; "--help" as a success.
        self.write("-h", b"a file named -h")
        for argument, status in [("-h", 1), ("x-hy", 1), ("-h.doc", 1), ("--help", 0)]:
            with self.subTest(argument):
                result = self.run_trevanto(argument)
                self.assertEqual(result.status, status)
                self.assert_usage(result.stdout)
        self.assertEqual(self.files(), ["-h"])
        self.assert_not_handed_off()

    def test_a_books_name_holding_h_is_that_book_named_or_missing(self):
        for argument in ["e-h.txt", "the-hobbit.pdb", "-h.pdb"]:
            with self.subTest(argument):
                result = self.run_trevanto(argument)
                self.assertEqual((result.stdout, result.status), (not_found(argument), 1))
        self.assertEqual(self.files(), [])
        self.assert_not_handed_off()

    @unittest.skipIf(cliSupport.ON_WINDOWS, "Windows' line end is its own")
    def test_a_line_ends_as_the_system_ends_it(self):
        # A shell compares the version, and grep finds the end of a line.
        version = subprocess.run(["sh", "-c", '[ "$("$0" --version)" = "trevanto 0.997" ]',
                                  cliSupport.BINARY])
        self.assertEqual(version.returncode, 0)
        self.write("book.pdb", sample_book())
        self.write("notes.txt", TEXT)
        result = self.run_trevanto("book.pdb", "notes.txt")
        self.assertEqual(result.stdout, b"book.hdb created.\n\nnotes.hdb created.\n"
                                        b"books converted: 2, not converted: 0\n")
        self.assertNotIn(b"\r", self.run_trevanto("--help").stdout)

    @unittest.skipUnless(cliSupport.ON_WINDOWS, "the POSIX line end is tested above")
    def test_every_line_ends_in_cr_lf_on_windows_the_blank_one_too(self):
        self.write("book.pdb", sample_book())
        self.write("notes.txt", TEXT)
        result = self.run_trevanto("book.pdb", "notes.txt")
        self.assertEqual(result.stdout, b"book.hdb created.\r\n\r\nnotes.hdb created.\r\n"
                                        b"books converted: 2, not converted: 0\r\n")

    def test_arguments_without_a_key_fail_the_syntax_check(self):
        for argument in ["", "ALL", "All", "allx", "Book.Txt", "book.Pdb", "c.doc"]:
            with self.subTest(argument):
                result = self.run_trevanto(argument)
                self.assertEqual(result.status, 1)
                self.assertTrue(result.stdout.startswith(SYNTAX_ERROR + USAGE), result.stdout)
                self.assert_usage(result.stdout[len(SYNTAX_ERROR):])
        self.assertEqual(self.files(), [])


class Version(CliTestCase):
    def test_the_version_is_one_line(self):
        for arguments in (["--version"], ["--version", "book.pdb"]):
            with self.subTest(arguments=arguments):
                result = self.run_trevanto(*arguments)
                self.assertEqual((result.stdout, result.status), (lines(b"trevanto 0.997\r\n"), 0))
        self.assertEqual(self.files(), [])


class SeveralBooks(CliTestCase):
    """Books named after the first are converted too, in the order given and each by its own
    route, whatever becomes of the others; the owner is the first argument after the first
    that is no book. Nothing is handed off, and the status is the worst of the run."""

    def setUp(self):
        super().setUp()
        self.write("a.pdb", sample_book(name=b"Book A"))
        self.write("b.txt", TEXT)
        os.mkdir(self.path("sub"))
        self.write("sub/C.PDB", sample_book(name=b"Book C"))

    def test_every_book_is_converted_with_the_owner_given(self):
        c = os.path.join("sub", "C.PDB")
        for arguments, owner in [(["a.pdb", "b.txt", c], b"<"),
                                 (["a.pdb", "b.txt", "Reader", c, "ignored"], b"Reader")]:
            with self.subTest(arguments=arguments):
                result = self.run_trevanto(*arguments)
                self.assertEqual((result.stdout, result.status),
                                 (created("a.hdb") + EOL + created("b.hdb") +
                                  created(os.path.join("sub", "C.hDB")) + summary(3, 0), 0))
                for hdb in ["a.hdb", "b.hdb", "sub/C.hDB"]:
                    self.assertEqual(self.read(hdb)[32:64], owner.ljust(32, b"\0"), hdb)
        self.assertEqual(self.read("sub/C.hDB")[:32], b"Book C".ljust(32, b"\0"))
        self.assertEqual(self.files(), ["a.hdb", "a.pdb", "b.hdb", "b.txt", "sub"])
        self.assert_not_handed_off()

    def test_a_book_that_fails_is_reported_and_the_others_converted(self):
        self.write("bad.pdb", b"no book")
        self.write("big.txt", random.Random(5).randbytes(60000))
        cases = [
            (["a.pdb", "bad.pdb", "gone.txt", "b.txt", "gone.pdb"],
             created("a.hdb") + lines(b"error: invalid .pdb file bad.pdb\r\n") + not_found("gone.txt")
             + EOL + created("b.hdb") + not_found("gone.pdb")
             + summary(2, 3, "bad.pdb", "gone.txt", "gone.pdb"), 1),
            (["big.txt", "a.pdb"],
             b"\r\nerror: cannot convert big.txt: " + REASON + b"\r\n" + created("a.hdb")
             + summary(1, 1, "big.txt"), 2),
            # The same book named twice, or by two names, is converted once.
            (["a.pdb", "./a.pdb"],
             created("a.hdb") + lines(b"note: ./a.pdb was named before, and is converted once\r\n"
                                      b"books converted: 1, not converted: 0, passed over: 1\r\n"),
             0),
        ]
        for arguments, stdout, status in cases:
            with self.subTest(arguments=arguments):
                result = self.run_trevanto(*arguments, file_size_limit=30000)
                self.assert_output(result, stdout, status)
        self.assertEqual(self.files(),
                         ["a.hdb", "a.pdb", "b.hdb", "b.txt", "bad.pdb", "big.txt", "sub"])
        self.assert_not_handed_off()


class NamedFiles(CliTestCase):
    """A first argument that names an existing file is that file, whatever key words its name
    holds; "*" and "palmall" keep their meaning."""

    def test_an_existing_file_is_converted_whatever_its_name_holds(self):
        self.write("a.pdb", sample_book(name=b"Another"))
        cases = [
            ("the-hobbit.pdb", sample_book(), lines(b"the-hobbit.hdb created.\r\n")),
            ("e-h.txt", b"text", lines(b"\r\ne-h.hdb created.\r\n")),
            ("jean-henri" + os.sep + "small.pdb", sample_book(),
             created("jean-henri" + os.sep + "small.hdb")),
        ]
        os.mkdir(self.path("jean-henri"))
        for name, content, message in cases:
            with self.subTest(name):
                self.write(name, content)
                result = self.run_trevanto(name)
                self.assertEqual((result.stdout, result.status), (message, 0))
                self.assertFalse(os.path.exists(self.path("a.hdb")))
                os.remove(self.path(name))

    @unittest.skipIf(cliSupport.ON_WINDOWS, "no POSIX permissions under wine")
    def test_an_unreadable_named_file_is_reported_not_replaced_by_another(self):
        self.write("a.pdb", sample_book())
        os.mkdir(self.path("Small"))
        self.write("Small/book.pdb", sample_book())
        os.chmod(self.path("Small/book.pdb"), 0)
        nobody = 65534 if os.geteuid() == 0 else None
        os.chmod(self.root, 0o755)
        os.chmod(self.work, 0o777)
        result = self.run_trevanto("Small/book.pdb", as_user=nobody)
        self.assertEqual((result.stdout, result.status),
                         (lines(b"error: cannot open Small/book.pdb: Permission denied\r\n"), 1))
        self.assertEqual(sorted(os.listdir(self.work)), ["Small", "a.pdb"])


class LostMessages(CliTestCase):
    @unittest.skipUnless(os.path.exists("/dev/full"), "no /dev/full, whose every write fails")
    def test_a_run_whose_messages_are_lost_fails_and_writes_what_it_would(self):
        self.write("a.pdb", sample_book())
        self.write("b.txt", b"A text.\r\n")
        told = self.run_trevanto("all")
        made = {name: self.read(name) for name in ["a.hdb", "b.hdb"]}
        for name in made:
            os.remove(self.path(name))
        for arguments in (["all"], ["a.pdb"]):
            with self.subTest(arguments=arguments), open("/dev/full", "wb") as full:
                self.assertEqual(self.run_trevanto(*arguments, stdout=full).status, 1)
        self.assertEqual(told.status, 0)
        self.assertEqual({name: self.read(name) for name in made}, made)
        self.assertEqual(self.files(), ["a.hdb", "a.pdb", "b.hdb", "b.txt"])
        self.assert_handed_off("a.hdb")


class Options(CliTestCase):
    def test_quiet_tells_only_failures_and_the_closing_lines(self):
        self.write("a.pdb", sample_book())
        self.write("bad.pdb", b"no book")
        self.write("t.txt", TEXT)
        self.write("latin.txt", b"caf\xe9\n")
        for arguments in [["-q", "a.pdb", "bad.pdb", "t.txt", "latin.txt", "../x.y"],
                          ["--quiet", "all", "../x.y"]]:
            with self.subTest(arguments=arguments):
                result = self.run_trevanto(*arguments)
                self.assertEqual((result.stdout, result.status),
                                 (lines(b"error: invalid .pdb file bad.pdb\r\n")
                                  + summary(3, 1, "bad.pdb"), 1))
                self.assertEqual(self.read("a.hdb")[32:38], b"../x.y")
        # One book: nothing at all, and it is handed off as ever.
        result = self.run_trevanto("-q", "a.pdb")
        self.assertEqual((result.stdout, result.status), (b"", 0))
        self.assert_handed_off("a.hdb")

    def test_an_owner_said_makes_every_further_argument_a_book(self):
        self.write("a.pdb", sample_book())
        self.write("cover.jpg", b"\xff\xd8")
        result = self.run_trevanto("--owner", "Me, Myself", "a.pdb", "cover.jpg")
        self.assertEqual((result.stdout, result.status),
                         (created("a.hdb") + lines(b"error: cover.jpg is not a book\r\n")
                          + summary(1, 1, "cover.jpg"), 1))
        self.assertEqual(self.read("a.hdb")[32:44], b"Me, Myself\0\0")
        result = self.run_trevanto("--owner=../Books", "all")
        self.assertEqual((result.stdout, result.status), (created("a.hdb") + summary(1, 0), 0))
        self.assertEqual(self.read("a.hdb")[32:42], b"../Books\0\0")

    def test_a_folder_named_converts_its_books_as_all_would_there(self):
        os.mkdir(self.path("Books"))
        self.write("Books/a.pdb", sample_book())
        self.write("Books/t.txt", TEXT)
        self.write("Books/page.html", b"<p>x</p>")
        result = self.run_trevanto("Books", "Reader")
        self.assertEqual((result.stdout, result.status),
                         (created("a.hdb") + EOL + created("t.hdb") + summary(2, 0), 0))
        self.assertEqual(self.files(self.path("Books")),
                         ["a.hdb", "a.pdb", "page.html", "t.hdb", "t.txt"])
        self.assertEqual(self.read("Books/t.hdb")[32:38], b"Reader")
        self.assert_not_handed_off()

    def test_skip_existing_passes_over_a_book_whose_hdb_file_is_newer(self):
        for name in ["a.pdb", "b.pdb", "c.pdb", "t.txt"]:
            self.write(name, TEXT if name.endswith(".txt") else sample_book())
        for name in ["a.hdb", "b.hdb", "t.hdb"]:
            self.write(name, b"an older conversion")
        # a and t converted after their books were written, b before; c never.
        for name, when in [("a.pdb", 1000), ("a.hdb", 2000), ("b.hdb", 1000), ("b.pdb", 2000),
                           ("t.txt", 1000), ("t.hdb", 2000), ("c.pdb", 1000)]:
            os.utime(self.path(name), (when, when))
        result = self.run_trevanto("--skip-existing", "all")
        passed_over = lines(b"note: %s is newer than its book, which is passed over\r\n")
        self.assertEqual((result.stdout, result.status),
                         (passed_over.replace(b"%s", b"a.hdb") + created("b.hdb") + created("c.hdb")
                          + passed_over.replace(b"%s", b"t.hdb")
                          + lines(b"books converted: 2, not converted: 0, passed over: 2\r\n"), 0))
        self.assertEqual(self.read("a.hdb"), b"an older conversion")
        self.assertNotEqual(self.read("b.hdb"), b"an older conversion")
        # Without the option, as ever.
        result = self.run_trevanto("a.pdb", "t.txt")
        self.assertEqual(result.stdout, created("a.hdb") + EOL + created("t.hdb") + summary(2, 0))

    def test_an_output_folder_takes_every_hdb_file_and_kept_intermediate(self):
        os.mkdir(self.path("out"))
        os.mkdir(self.path("Books"))
        self.write("Books/a.pdb", sample_book())
        self.write("notes.txt", TEXT)
        self.write("keptpdb.txt", TEXT)
        result = self.run_trevanto("-o", "out", "Books/a.pdb", "notes.txt", "keptpdb.txt")
        self.assertEqual((result.stdout, result.status),
                         (created("out/a.hdb") + EOL + created("out/notes.hdb") + EOL
                          + created("out/keptpdb.hdb") + summary(3, 0), 0))
        self.assertEqual(self.files(self.path("out")),
                         ["a.hdb", "keptpdb.hdb", "keptpdb.pdb", "notes.hdb"])
        self.assertEqual(self.files(), ["Books", "keptpdb.txt", "notes.txt", "out"])
        self.assertEqual(self.files(self.path("Books")), ["a.pdb"])
        # The other spellings, with a key word: the books already converted are found there.
        result = self.run_trevanto("--output=out/", "--skip-existing", "all")
        passed_over = lines(b"note: out/%s is newer than its book, which is passed over\r\n")
        self.assertEqual((result.stdout, result.status),
                         (passed_over.replace(b"%s", b"keptpdb.hdb")
                          + passed_over.replace(b"%s", b"notes.hdb")
                          + lines(b"books converted: 0, not converted: 0, passed over: 2\r\n"), 0))
        # A folder named: the run works there, and the output folder stays the one named.
        os.remove(self.path("out/a.hdb"))
        result = self.run_trevanto("-o=out", "Books")
        self.assertEqual((result.stdout.endswith(summary(1, 0)), result.status), (True, 0))
        self.assertEqual(self.files(self.path("Books")), ["a.pdb"])
        self.assertIn("a.hdb", self.files(self.path("out")))

    def test_an_output_folder_that_is_none_is_refused_before_any_book(self):
        self.write("notes.txt", TEXT)
        for folder in ["gone", "notes.txt"]:
            with self.subTest(folder):
                result = self.run_trevanto("-o", folder, "notes.txt")
                self.assertEqual((result.stdout, result.status),
                                 (lines(f"error: {folder} is not a folder\r\n".encode()), 1))
                self.assertEqual(self.files(), ["notes.txt"])

    def test_what_is_no_option_book_key_word_or_folder_stays_a_syntax_error(self):
        self.write("-q", b"a file, no folder")
        for arguments in [["nothing", "Owner"], ["-q", "Owner"], ["--", "-q"], ["--owner"],
                          ["-x", "a.pdb"], ["-o"], ["-o=", "a.pdb"], ["--encoding"],
                          ["--encoding", "", "a.pdb"]]:
            with self.subTest(arguments=arguments):
                result = self.run_trevanto(*arguments)
                self.assertTrue(result.stdout.startswith(SYNTAX_ERROR + USAGE), result.stdout)
                self.assertEqual(result.status, 1)
        self.assertEqual(self.files(), ["-q"])


class OwnerArgument(CliTestCase):
    def owner_field(self, hdb):
        return self.read(hdb)[32:64]

    def test_owner_defaults_to_a_less_than_sign(self):
        self.write("book.pdb", sample_book())
        self.assertEqual(self.run_trevanto("book.pdb").status, 0)
        self.assertEqual(self.owner_field("book.hdb"), b"<" + bytes(31))

    def test_the_second_argument_is_the_owner_and_a_third_changes_nothing(self):
        self.write("book.pdb", sample_book())
        self.assertEqual(self.run_trevanto("book.pdb", "Reader", "ignored").status, 0)
        self.assertEqual(self.owner_field("book.hdb"), b"Reader" + bytes(26))

    def test_a_long_owner_fills_the_field_without_terminator(self):
        self.write("book.pdb", sample_book())
        self.assertEqual(self.run_trevanto("book.pdb", "o" * 40).status, 0)
        self.assertEqual(self.owner_field("book.hdb"), b"o" * 32)

    def test_an_owner_that_looks_like_a_file_name_is_told_and_changes_no_status(self):
        self.write("book.pdb", sample_book())
        self.write("sawyer.txt", TEXT)
        cases = [(["book.pdb", "sawyer.tx", "sawyer.txt"], "sawyer.tx",
                  created("book.hdb") + EOL + created("sawyer.hdb") + summary(2, 0)),
                 (["allpdb", "../Books"], "../Books", created("book.hdb") + summary(1, 0))]
        for arguments, owner, messages in cases:
            with self.subTest(arguments=arguments):
                result = self.run_trevanto(*arguments)
                self.assertEqual((result.stdout, result.status),
                                 (lines(f"note: {owner} is taken as the owner\r\n".encode())
                                  + messages, 0))
                self.assertEqual(self.owner_field("book.hdb"), owner.encode().ljust(32, b"\0"))


if __name__ == "__main__":
    cliSupport.main()
