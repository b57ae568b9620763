"""The directory batch: key words and other arguments that convert the current directory."""

import os
import shutil
import signal
import socket
import subprocess
import unittest

import cliSupport
from cliSupport import (EOL, NO_BOOKS, CliTestCase, build_pdb, created, doc_header, lines,
                        not_found, sample_book, summary)

TEXT = b"A text file of the batch.\r\n"


class Batch(CliTestCase):
    def setUp(self):
        super().setUp()
        self.write("a.pdb", sample_book(name=b"Book A"))
        self.write("b.txt", TEXT)
        self.write("c.doc", b"not a book")

    def expected_output(self, converted):
        """The messages of the converted entries, in the order of their names."""
        messages = {"a.pdb": created("a.hdb"), "b.txt": EOL + created("b.hdb")}
        return (b"".join(messages[name] for name in self.book_order() if name in converted)
                + (summary(len(converted), 0) if converted else NO_BOOKS))

    def test_books_are_converted_in_the_order_of_their_names_whatever_the_listing(self):
        os.mkdir(self.path("shelf"))
        names = [f"{letter}{number}.pdb" for number in range(20) for letter in "zA"]
        names += ["\u00e9t\u00e9.pdb", "Z.pdb", "a b.pdb", "\u4e66.pdb"]
        for name in names:
            self.write(os.path.join("shelf", name), sample_book())
        in_order = sorted(names, key=lambda name: name.encode())
        if [name for name in self.listing(self.path("shelf")) if name in names] == in_order:
            self.skipTest("this file system lists the folder in the order of its names")
        expected = b"".join(created(name[:-3] + "hdb") for name in in_order)
        for arguments in [["allpdb"], ["*.pdb", "Owner"]]:
            with self.subTest(arguments=arguments):
                result = self.run_trevanto(*arguments, cwd=self.path("shelf"))
                self.assertEqual((result.stdout, result.status),
                                 (expected + summary(len(names), 0), 0))
                for name in names:
                    os.remove(self.path(os.path.join("shelf", name[:-3] + "hdb")))

    def test_all_converts_databases_and_text_files(self):
        result = self.run_trevanto("all")
        self.assertEqual(result.stdout, self.expected_output({"a.pdb", "b.txt"}))
        self.assertEqual(result.status, 0)
        self.assertEqual(self.files(), ["a.hdb", "a.pdb", "b.hdb", "b.txt", "c.doc"])
        self.assert_not_handed_off()

    def test_key_words_select_the_kind(self):
        cases = {
            "allpdb": {"a.pdb"},
            "alltxt": {"b.txt"},
            "xalltxt": {"b.txt"},
            "allpdballtxt": set(),
        }
        for argument, converted in cases.items():
            with self.subTest(argument):
                for hdb in ["a.hdb", "b.hdb"]:
                    if os.path.exists(self.path(hdb)):
                        os.remove(self.path(hdb))
                result = self.run_trevanto(argument)
                self.assertEqual(result.stdout, self.expected_output(converted))
                self.assertEqual(result.status, 0)
                written = sorted(name[:-3] + "hdb" for name in converted)
                self.assertEqual(self.files(), sorted(["a.pdb", "b.txt", "c.doc"] + written))
        self.assert_not_handed_off()

    def test_the_owner_argument_reaches_every_file(self):
        self.assertEqual(self.run_trevanto("all", "Reader").status, 0)
        for hdb in ["a.hdb", "b.hdb"]:
            self.assertEqual(self.read(hdb)[32:64], b"Reader" + bytes(26))

    def test_palmall_text_converts_itself_then_the_whole_directory(self):
        self.write("palmall.txt", TEXT)
        result = self.run_trevanto("palmall.txt")
        self.assertEqual(result.status, 0)
        # The listing shows the text named again: it is converted once.
        self.assertTrue(result.stdout.startswith(EOL + created("palmall.hdb")), result.stdout)
        self.assertTrue(result.stdout.endswith(summary(3, 0)), result.stdout)
        self.assertEqual(self.files(), ["a.hdb", "a.pdb", "b.hdb", "b.txt", "c.doc",
                                        "palmall.hdb", "palmall.txt"])
        self.assert_not_handed_off()


class GroupedFlushes(CliTestCase):
    """A batch, and several books, flush their HDB files in groups: each file is the one a run of
    its book alone writes, and each line is printed in the order of the books."""

    def test_a_batch_writes_what_runs_one_by_one_write(self):
        books = {f"b{number:03}.pdb": sample_book(name=f"Book {number}".encode(),
                                                  text=f"Text {number}.\n".encode() * number)
                 for number in range(300)}
        texts = {f"t{number}.txt": f"A text, {number}.\r\n".encode() * number for number in range(5)}
        for name, content in {**books, **texts}.items():
            self.write(name, content)
        result = self.run_trevanto("all")
        self.assertEqual(result.status, 0)
        expected = b"".join((EOL if name.endswith(".txt") else b"") + created(name[:-3] + "hdb")
                            for name in self.book_order() if name in books or name in texts)
        self.assertEqual(result.stdout, expected + summary(305, 0))
        grouped = {name: self.read(name) for name in self.files() if name.endswith(".hdb")}
        self.assertEqual(len(grouped), 305)
        for name in ["b000.pdb", "b150.pdb", "b299.pdb", "t0.txt", "t4.txt"]:
            with self.subTest(name):
                hdb = name[:-3] + "hdb"
                os.remove(self.path(hdb))
                self.assertEqual(self.run_trevanto(name).stdout[-len(created(hdb)):], created(hdb))
                self.assertEqual(self.read(hdb), grouped[hdb])


    @unittest.skipIf(cliSupport.ON_WINDOWS or cliSupport.PREFIX, "interrupted by a POSIX signal")
    def test_finished_books_are_named_before_a_long_one_and_kept_when_it_is_interrupted(self):
        small = [f"b{number}.pdb" for number in range(10)]
        for name in small:
            self.write(name, sample_book())
        self.write("big.txt", b"A long text, read for a long while.\n" * 1_200_000)
        run = subprocess.Popen([cliSupport.BINARY, *small, "big.txt"], cwd=self.work,
                               env={**self.environment(), "TREVANTO_THREADS": "1"},
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE)
        # Named while the long text is still being converted, which the interruption ends.
        told = b"".join(run.stdout.readline() for _ in small)
        run.send_signal(signal.SIGINT)
        run.communicate(timeout=120)
        self.assertEqual(told, b"".join(created(name[:-3] + "hdb") for name in small))
        self.assertEqual([name for name in self.files() if not name.endswith((".pdb", ".txt"))],
                         [name[:-3] + "hdb" for name in small])

    @unittest.skipIf(cliSupport.ON_WINDOWS, "a limit of open files is a POSIX system's")
    def test_a_batch_of_any_size_needs_few_open_files(self):
        # Far more books than files may be open at once: no book holds one open past its turn,
        # and a group holds none while it waits.
        book = sample_book()
        for number in range(2000):
            self.write(f"b{number:04}.pdb", book)
        self.write("t.txt", TEXT)
        for arguments in [["-q", "all"], ["-q", "b*.pdb", "t.txt"]]:
            with self.subTest(arguments):
                result = self.run_trevanto(*arguments, open_files_limit=32)
                self.assertEqual((result.stdout, result.status), (summary(2001, 0), 0))
        self.assertEqual(len([name for name in self.files() if name.endswith(".hdb")]), 2001)


class BatchEntries(CliTestCase):
    def test_an_invalid_database_is_reported_and_passed_over(self):
        self.write("a.pdb", sample_book())
        self.write("bad.pdb", build_pdb([doc_header(), b"x"], type_=b"TEXT"))
        self.write("z.pdb", sample_book())
        result = self.run_trevanto("all")
        self.assertEqual(result.status, 1)
        self.assertIn(lines(b"error: invalid .pdb file bad.pdb\r\n"), result.stdout)
        self.assertTrue(result.stdout.endswith(summary(2, 1, "bad.pdb")), result.stdout)
        self.assertEqual(self.files(), ["a.hdb", "a.pdb", "bad.pdb", "z.hdb", "z.pdb"])

    def test_which_names_count(self):
        self.write("a.pdb.bak", sample_book())
        self.write("Book.Pdb", sample_book())
        self.write("notes.Txt", TEXT)
        result = self.run_trevanto("all")
        self.assertEqual(result.stdout, created("a.pdb.hak") + summary(1, 0))
        self.assertEqual(self.files(), ["Book.Pdb", "a.pdb.bak", "a.pdb.hak", "notes.Txt"])

    def test_a_text_and_a_database_of_one_stem_make_one_hdb_file(self):
        self.write("b.txt", TEXT)
        self.write("b.pdb", sample_book(name=b"Database B"))
        result = self.run_trevanto("all")
        self.assertEqual(result.status, 1)
        # By the order of their names, whatever the disk's: the database first.
        refused = lines(b"error: b.txt: b.hdb was already made by b.pdb\r\n") + summary(1, 1, "b.txt")
        self.assertEqual(result.stdout, created("b.hdb") + EOL + refused)
        self.assertEqual(self.read("b.hdb")[:32], b"Database B".ljust(32, b"\0"))
        self.assertEqual(self.read("b.pdb"), sample_book(name=b"Database B"))
        self.assertEqual(self.files(), ["b.hdb", "b.pdb", "b.txt"])

    def test_a_text_named_pdb_keeps_its_intermediate(self):
        self.write("pdbnotes.txt", TEXT)
        result = self.run_trevanto("all")
        self.assertEqual(result.status, 0)
        self.assertEqual(self.files(), ["pdbnotes.hdb", "pdbnotes.pdb", "pdbnotes.txt"])
        # The listing may show the kept intermediate too: made by this run, it is no book.
        self.assertEqual(result.stdout, EOL + created("pdbnotes.hdb") + summary(1, 0))
        self.assertEqual(self.read("pdbnotes.hdb")[:32], b"pdbnotes".ljust(32, b"\0"))

    def test_an_empty_directory(self):
        result = self.run_trevanto("all")
        self.assertEqual((result.stdout, result.status), (NO_BOOKS, 0))


def make_socket(path):
    with socket.socket(socket.AF_UNIX) as listener:
        listener.bind(path)


def make_unreadable(path):
    with open(path, "wb") as out:
        out.write(sample_book())
    os.chmod(path, 0)


NOT_REGULAR = "error: {} is not a regular file\r\n"
TWELVE_BOOKS = [f"b{number:02}.pdb" for number in range(12)]


class OddEntries(CliTestCase):
    """A batch, and a run of several books, pass over every book they cannot convert, wherever
    the listing shows it: each is named with its cause, the others are converted, and the run
    ends with the highest status of its books."""

    ODD_KINDS = {"a folder": (os.mkdir, NOT_REGULAR)}
    if not cliSupport.ON_WINDOWS:
        ODD_KINDS.update({
            "a pipe": (os.mkfifo, NOT_REGULAR),
            "a socket": (make_socket, NOT_REGULAR),
            "a device": (lambda path: os.symlink("/dev/null", path), NOT_REGULAR),
            "a dangling link": (lambda path: os.symlink("gone", path),
                                "error: cannot open {}: No such file or directory\r\n"),
            "a link loop": (lambda path: os.symlink(os.path.basename(path), path),
                            "error: cannot open {}: Too many levels of symbolic links\r\n"),
            "an unreadable book": (make_unreadable,
                                   "error: cannot open {}: Permission denied\r\n"),
        })

    def setUp(self):
        super().setUp()
        for name in TWELVE_BOOKS:
            self.write(name, sample_book())
        self.order = [name for name in self.book_order() if name in TWELVE_BOOKS]
        # As root, the program runs as nobody: root may read any file.
        self.as_user = 65534 if not cliSupport.ON_WINDOWS and os.geteuid() == 0 else None
        os.chmod(self.root, 0o755)
        os.chmod(self.work, 0o777)

    def replace_with(self, name, make):
        os.remove(self.path(name))
        make(self.path(name))

    def restore(self, name):
        path = self.path(name)
        os.rmdir(path) if os.path.isdir(path) and not os.path.islink(path) else os.remove(path)
        self.write(name, sample_book())
        for entry in self.files():
            if entry.endswith(".hdb"):
                os.remove(self.path(entry))

    def test_a_batch_passes_over_an_odd_entry_first_in_the_middle_or_last(self):
        for kind, (make, message) in self.ODD_KINDS.items():
            for position in [0, len(self.order) // 2, -1]:
                odd = self.order[position]
                with self.subTest(kind=kind, entry=odd):
                    self.replace_with(odd, make)
                    result = self.run_trevanto("all", as_user=self.as_user)
                    expected = b"".join(lines(message.format(odd).encode()) if name == odd
                                        else created(name[:-3] + "hdb")
                                        for name in self.book_order() if name in TWELVE_BOOKS)
                    self.assertEqual((result.stdout, result.status),
                                     (expected + summary(len(TWELVE_BOOKS) - 1, 1, odd), 1))
                    self.assertEqual(len([name for name in self.files() if name.endswith(".hdb")]),
                                     len(TWELVE_BOOKS) - 1)
                    self.restore(odd)

    def test_several_books_pass_over_an_odd_one(self):
        for kind, (make, message) in self.ODD_KINDS.items():
            with self.subTest(kind=kind):
                self.replace_with("b01.pdb", make)
                result = self.run_trevanto("b00.pdb", "b01.pdb", "b02.pdb", as_user=self.as_user)
                self.assertEqual((result.stdout, result.status),
                                 (created("b00.hdb") + lines(message.format("b01.pdb").encode())
                                  + created("b02.hdb") + summary(2, 1, "b01.pdb"), 1))
                self.restore("b01.pdb")

    def test_a_text_entry_that_is_no_file_is_passed_over(self):
        makers = [os.mkdir] if cliSupport.ON_WINDOWS else [
            os.mkdir, lambda path: os.symlink("/dev/null", path)]
        self.write("z.txt", TEXT)
        for make in makers:
            with self.subTest(make=make):
                make(self.path("d.txt"))
                result = self.run_trevanto("alltxt", as_user=self.as_user)
                expected = b"".join(lines(NOT_REGULAR.format("d.txt").encode()) if name == "d.txt"
                                    else EOL + created("z.hdb")
                                    for name in self.book_order() if name.endswith(".txt"))
                self.assertEqual((result.stdout, result.status),
                                 (expected + summary(1, 1, "d.txt"), 1))
                self.restore("d.txt")
                os.remove(self.path("d.txt"))
        self.assertEqual(self.files(), sorted(TWELVE_BOOKS + ["z.txt"]))

    @unittest.skipIf(cliSupport.PREFIX or not shutil.which("strace"),
                     "strace stops the native program midway")
    def test_books_removed_or_made_unreadable_midway_are_passed_over(self):
        removed, unreadable = self.order[-2], self.order[-1]

        def change_the_folder():
            os.remove(self.path(removed))
            os.chmod(self.path(unreadable), 0)

        # Stopped as it opens the third book, when the listing is read already.
        result = self.run_paused(["allpdb"], self.order[2], "openat", change_the_folder,
                                 as_user=self.as_user)
        converted = [name[:-3] + "hdb" for name in self.order[:-2]]
        self.assertEqual((result.stdout, result.status),
                         (b"".join(created(hdb) for hdb in converted) + not_found(removed)
                          + lines(f"error: cannot open {unreadable}: Permission denied\r\n".encode())
                          + summary(len(TWELVE_BOOKS) - 2, 2, removed, unreadable), 1))
        self.assertEqual(self.files(), sorted(converted + self.order[:-2] + [unreadable]))


class NamedBooks(CliTestCase):
    """A first argument with a book's extension is that book, whatever key words it holds."""

    def test_a_name_that_names_nothing_converts_nothing_else(self):
        self.write("a.pdb", sample_book(name=b"Book A"))
        self.write("b.txt", TEXT)
        os.mkdir(self.path("Randall"))
        for argument in ["small.pdb", "install.pdb", "all.pdb", "allpdb.pdb", "alltxt.txt",
                         "ball.txt", os.path.join("Randall", "Books", "bok.pdb")]:
            with self.subTest(argument):
                result = self.run_trevanto(argument)
                self.assertEqual((result.stdout, result.status), (not_found(argument), 1))
                self.assertEqual(self.files(), ["Randall", "a.pdb", "b.txt"])
        self.assert_not_handed_off()


BOOKS = ["one.pdb", "two.pdb"]


class Patterns(CliTestCase):
    """A pattern the shell left as it was stands for the books it matches, as the shell would
    have matched them: in the folder it names, regular files only, in the shell's order."""

    def setUp(self):
        super().setUp()
        os.mkdir(self.path("books"))
        self.write("books/one.pdb", sample_book(name=b"One"))
        self.write("books/two.pdb", sample_book(name=b"Two"))
        self.write("books/notes.txt", TEXT)
        os.mkdir(self.path("books/folder.pdb"))

    def test_one_match_is_a_single_book(self):
        result = self.run_trevanto(os.path.join("books", "*.txt"), "Reader")
        self.assertEqual((result.stdout, result.status), (EOL + created("notes.hdb"), 0))
        self.assertEqual(self.read("notes.hdb")[32:64], b"Reader".ljust(32, b"\0"))
        self.assert_handed_off("notes.hdb")

    def test_several_matches_are_several_books(self):
        pattern = os.path.join("books", "*.pdb")
        result = self.run_trevanto(pattern, "Reader")
        # In the order the shell gives: sorted on POSIX, as the folder lists them on Windows.
        order = ([name for name in self.listing(self.path("books")) if name in BOOKS]
                 if cliSupport.ON_WINDOWS else BOOKS)
        hdbs = [os.path.join("books", name[:-3] + "hdb") for name in order]
        self.assertEqual((result.stdout, result.status),
                         (b"".join(created(hdb) for hdb in hdbs) + summary(2, 0), 0))
        self.assertEqual(self.files(self.path("books")),
                         ["folder.pdb", "notes.txt", "one.hdb", "one.pdb", "two.hdb", "two.pdb"])
        self.assertEqual(self.read(hdbs[1])[32:64], b"Reader".ljust(32, b"\0"))
        self.assertEqual(self.read(os.path.join("books", "two.hdb"))[:32], b"Two".ljust(32, b"\0"))
        self.assert_not_handed_off()

    def test_no_match_is_no_book(self):
        for pattern in ["*.pdb", "?.txt", os.path.join("books", "x*.pdb"),
                        os.path.join("gone", "*.pdb")]:
            with self.subTest(pattern):
                result = self.run_trevanto(pattern)
                self.assertEqual((result.stdout, result.status),
                                 (lines(f"error: {pattern} matches no file\r\n".encode()), 1))
        self.assertEqual(self.files(), ["books"])
        self.assert_not_handed_off()

    @unittest.skipIf(cliSupport.ON_WINDOWS, "Windows names hold no wildcards")
    def test_a_name_that_names_a_file_is_that_file_whatever_wildcards_it_holds(self):
        for name in ["Why? [v2].pdb", "Cheese?.pdb", "Cheese!.pdb", "[ab].pdb", "a.pdb"]:
            self.write(name, sample_book())
        for argument in ["Why? [v2].pdb", "Cheese?.pdb", "[ab].pdb"]:
            with self.subTest(argument):
                result = self.run_trevanto(argument)
                self.assertEqual((result.stdout, result.status), (created(argument[:-3] + "hdb"), 0))
                self.assertEqual([name for name in self.files() if name.endswith(".hdb")],
                                 [argument[:-3] + "hdb"])
                os.remove(self.path(argument[:-3] + "hdb"))
        # Naming no file, "[ab]" stands for "a" or "b".
        os.remove(self.path("[ab].pdb"))
        result = self.run_trevanto("[ab].pdb")
        self.assertEqual((result.stdout, result.status), (created("a.hdb"), 0))

    def test_a_pattern_matches_the_names_a_user_sees(self):
        # Windows also gives the files whose short names fit: LONG~1.PDB for long.pdbx.
        for name in ["long.pdbx", "backup.pdb~", "c.pdb1"]:
            self.write(os.path.join("books", name), sample_book())
        result = self.run_trevanto(os.path.join("books", "*.pdb"))
        self.assertEqual(result.status, 0)
        self.assertEqual([name for name in self.files(self.path("books")) if "h" in name],
                         ["one.hdb", "two.hdb"])

    def test_a_question_mark_stands_for_one_character(self):
        result = self.run_trevanto(os.path.join("books", "on?.pdb"))
        self.assertEqual((result.stdout, result.status),
                         (created(os.path.join("books", "one.hdb")), 0))


class NamedFileWins(CliTestCase):
    def test_an_existing_database_whose_name_holds_all_is_that_database(self):
        self.write("a.pdb", sample_book(name=b"Book A"))
        self.write("small.pdb", sample_book(name=b"Small"))
        result = self.run_trevanto("small.pdb")
        self.assertEqual(result.stdout, created("small.hdb"))
        self.assertEqual(result.status, 0)
        self.assertEqual(self.files(), ["a.pdb", "small.hdb", "small.pdb"])
        self.assert_handed_off("small.hdb")

    def test_an_invalid_named_database_ends_the_run(self):
        self.write("a.pdb", sample_book())
        self.write("small.pdb", b"junk")
        result = self.run_trevanto("small.pdb")
        self.assertEqual(result.stdout, lines(b"error: invalid .pdb file small.pdb\r\n"))
        self.assertEqual(result.status, 1)
        self.assertEqual(self.files(), ["a.pdb", "small.pdb"])

    def test_an_existing_text_whose_name_holds_alltxt_is_that_text(self):
        self.write("b.txt", TEXT)
        self.write("alltxt.txt", TEXT)
        result = self.run_trevanto("alltxt.txt")
        self.assertEqual(result.stdout, EOL + created("alltxt.hdb"))
        self.assertEqual(self.files(), ["alltxt.hdb", "alltxt.txt", "b.txt"])
        self.assert_handed_off("alltxt.hdb")

    def test_a_key_word_stays_a_key_word_beside_a_file_of_its_name(self):
        self.write("all", b"a file named all")
        self.write("a.pdb", sample_book())
        result = self.run_trevanto("all")
        self.assertEqual((result.stdout, result.status), (created("a.hdb") + summary(1, 0), 0))


# A C library stand-in whose readdir fails with EIO after the first entries, as a failing disk
# or a 32-bit program without large-file support meets it.
FAILING_READDIR = r"""
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
static int entries;
struct dirent* readdir(DIR* d) {
    if (entries++ >= 3) { errno = EIO; return 0; }
    return ((struct dirent* (*)(DIR*))dlsym(RTLD_NEXT, "readdir"))(d);
}
struct dirent64* readdir64(DIR* d) {
    if (entries++ >= 3) { errno = EIO; return 0; }
    return ((struct dirent64* (*)(DIR*))dlsym(RTLD_NEXT, "readdir64"))(d);
}
"""


class UnreadableDirectory(CliTestCase):
    @unittest.skipIf(cliSupport.PREFIX or cliSupport.SANITIZED or not shutil.which("cc"),
                     "a C library stand-in needs the native program and a C compiler")
    def test_a_listing_that_fails_midway_is_reported_not_taken_for_its_end(self):
        for name in ["a.pdb", "b.pdb", "c.pdb", "d.pdb", "e.pdb"]:
            self.write(name, sample_book())
        source = os.path.join(self.root, "failingReaddir.c")
        with open(source, "w") as out:
            out.write(FAILING_READDIR)
        library = os.path.join(self.root, "failingReaddir.so")
        subprocess.run(["cc", "-shared", "-fPIC", "-o", library, source, "-ldl"], check=True)
        result = self.run_trevanto("all", extra_env={"LD_PRELOAD": library})
        self.assertRegex(result.stdout, lines(b"error: cannot read the current directory\r\n"
                                              b"books converted: ") + rb"\d" +
                         lines(b", not converted: 0\r\n") + rb"\Z")
        self.assertEqual(result.status, 1)

    def test_a_directory_that_cannot_be_listed(self):
        if cliSupport.ON_WINDOWS:
            self.skipTest("no POSIX permissions under wine")
        os.chmod(self.root, 0o711)
        os.chmod(self.work, 0o311)
        nobody = 65534 if os.geteuid() == 0 else None
        result = self.run_trevanto("all", as_user=nobody)
        # It does not know that there are no books.
        self.assertEqual(result.stdout, lines(b"error: cannot read the current directory\r\n")
                         + summary(0, 0))
        self.assertEqual(result.status, 1)
        os.chmod(self.work, 0o755)


if __name__ == "__main__":
    cliSupport.main()
