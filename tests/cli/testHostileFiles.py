"""Folders that hold what nobody expects: pipes, names that lead back to the input or out of its
folder, namesakes, books too large for the format, private files. The run never hangs, never
writes over the file it reads nor over an HDB file it made itself, and gives away nothing that
its input kept private."""

import os
import shutil
import stat
import subprocess
import threading
import unittest

import cliSupport
from cliSupport import (EOL, CliTestCase, created, lines, sample_book, sparse_database, summary,
                        wait_channel, waiting_writer)

TEXT = b"A text of the folder.\r\n"
GIB = 1 << 30


@unittest.skipIf(cliSupport.ON_WINDOWS, "pipes in a folder are a POSIX matter")
class Pipes(CliTestCase):
    """A pipe is treated as a folder of its name is: it is never opened in a way that waits."""

    CASES = [
        ("b.pdb", ["b.pdb"]),
        ("a.txt", ["a.txt"]),
        ("b.pdb", ["all"]),
        ("a.txt", ["alltxt"]),
        ("small.pdb", ["small.pdb"]),
    ]

    def outcome(self, name, arguments, make):
        for entry in os.listdir(self.work):
            path = self.path(entry)
            os.rmdir(path) if os.path.isdir(path) and not os.path.islink(path) else os.remove(path)
        self.write("z.pdb", sample_book())
        make(self.path(name))
        result = self.run_trevanto(*arguments, timeout=20)
        return result.stdout, result.status, self.files()

    def test_a_pipe_is_taken_as_a_folder_of_its_name(self):
        for name, arguments in self.CASES:
            with self.subTest(name=name, arguments=arguments):
                as_folder = self.outcome(name, arguments, os.mkdir)
                self.assertEqual(self.outcome(name, arguments, os.mkfifo), as_folder)

    def test_a_writer_waiting_on_a_pipe_is_never_released(self):
        # Were the pipe opened, even without a read, its writer would go on and lose its data.
        self.write("z.pdb", sample_book())
        for arguments in (["book.pdb"], ["all"]):
            with self.subTest(arguments=arguments):
                writer = waiting_writer(self, self.path("book.pdb"))
                result = self.run_trevanto(*arguments, timeout=20)
                self.assertEqual(result.status, 1)
                self.assertIn(lines(b"error: book.pdb is not a regular file\r\n"), result.stdout)
                self.assertEqual(wait_channel(writer), "wait_for_partner", "the writer waits on")
                with open(self.path("book.pdb"), "rb") as pipe:
                    self.assertEqual(pipe.read(), b"data\n")
                writer.wait(timeout=20)
                os.remove(self.path("book.pdb"))

    def test_a_name_swapped_between_a_book_and_a_pipe_never_releases_the_writer(self):
        # What the name named is known from the file opened, before anything could be read.
        writer = waiting_writer(self, self.path("pipe"))
        self.write("book.pdb", sample_book())
        swapping = threading.Event()

        def swap():
            while not swapping.is_set():
                self.write("regular", sample_book())
                os.replace(self.path("regular"), self.path("book.pdb"))
                os.symlink("pipe", self.path("link"))
                os.replace(self.path("link"), self.path("book.pdb"))

        swapper = threading.Thread(target=swap)
        swapper.start()
        try:
            for _ in range(150):
                self.assertIn(self.run_trevanto("book.pdb", timeout=20).status, (0, 1))
        finally:
            swapping.set()
            swapper.join()
        self.assertEqual(wait_channel(writer), "wait_for_partner", "the writer waits on")

    def test_a_device_is_no_database(self):
        os.symlink("/dev/zero", self.path("zero.pdb"))
        result = self.run_trevanto("zero.pdb", timeout=20)
        self.assertEqual((result.stdout, result.status),
                         (lines(b"error: zero.pdb is not a regular file\r\n"), 1))


class OutputNeverTheInput(CliTestCase):
    def test_a_name_whose_output_is_the_input_or_lies_elsewhere_is_refused(self):
        book, text = sample_book(), b"A text named as its own output.\r\n"
        cases = [
            ("book.pdb.hdb", "book.pdb.hdb", book,
             lines(b"error: book.pdb.hdb would be its own output\r\n")),
            ("ab.pdb/cd", "ab.pdb/cd", book,
             lines(b"error: ab.pdb/cd would have its output outside its folder\r\n")),
            ("a.hdb", "sub.txt/../a.hdb", text,
             lines(b"\r\nerror: sub.txt/../a.hdb would be its own output\r\n")),
        ]
        os.mkdir(self.path("ab.pdb"))
        os.mkdir(self.path("sub.txt"))
        for stored, argument, content, message in cases:
            with self.subTest(argument):
                self.write(stored, content)
                before = self.files()
                result = self.run_trevanto(argument)
                self.assertEqual((result.stdout, result.status), (message, 1))
                self.assertEqual(self.read(stored), content)
                self.assertEqual(self.files(), before)
        self.assert_not_handed_off()

    @unittest.skipUnless(cliSupport.ON_WINDOWS, "a file system that ignores case")
    def test_the_same_name_in_other_letters_is_the_same_file(self):
        self.write("x.pdb.HDB", sample_book())
        result = self.run_trevanto("x.pdb.HDB")
        self.assertEqual((result.stdout, result.status),
                         (lines(b"error: x.pdb.HDB would be its own output\r\n"), 1))
        self.assertEqual((self.files(), self.read("x.pdb.HDB")), (["x.pdb.HDB"], sample_book()))

    def test_a_batch_takes_no_hdb_file_for_a_book_whatever_its_name_holds(self):
        self.write("book.pdb.pdb", sample_book(name=b"Book"))
        self.write("notes.txt.pdb", sample_book(name=b"Notes"))
        self.write("z.pdb", sample_book())
        first = self.run_trevanto("all")
        self.assertEqual((first.stdout, first.status),
                         (created("book.pdb.hdb") + created("notes.txt.hdb") + created("z.hdb")
                          + summary(3, 0), 0))
        made = {name: self.read(name) for name in self.files() if name.endswith(".hdb")}
        # The second run meets the first one's outputs, and passes over them without a word.
        second = self.run_trevanto("all")
        self.assertEqual((second.stdout, second.status), (first.stdout, 0))
        self.assertEqual({name: self.read(name) for name in made}, made)


class LongPaths(CliTestCase):
    # The longest path the system opens, counted on Linux as given. Windows takes paths far
    # longer than its 260 characters of old, through the "\\?\" form; wine, as long as Linux.
    LONGEST = 400 if cliSupport.ON_WINDOWS else 4095

    def test_a_book_whose_hdb_path_fits_converts(self):
        start = len(cliSupport.windows_path(self.work)) + 1 if cliSupport.ON_WINDOWS else 0
        name = "book.pdb"
        # Paths relative to the working folder, which may be longer than its own path allows.
        work = os.open(self.work, os.O_RDONLY)
        self.addCleanup(os.close, work)
        # In a folder whose name holds a key word: a named book is that book.
        folder = "all books/"
        os.mkdir(folder, dir_fd=work)
        while (room := self.LONGEST - start - len(folder) - len(name)) > 0:
            folder += "f" * max(1, min(100, room - 1)) + "/"
            os.mkdir(folder, dir_fd=work)
        self.assertEqual(start + len(folder + name), self.LONGEST)
        with open(folder + name, "wb", opener=lambda path, flags: os.open(
                path, flags, 0o644, dir_fd=work)) as out:
            out.write(sample_book())
        self.write("other.pdb", sample_book())
        book = (folder + name).replace("/", os.sep)
        result = self.run_trevanto(book)
        self.assertEqual((result.stdout, result.status), (created(book[:-3] + "hdb"), 0))
        inner = os.open(folder, os.O_RDONLY, dir_fd=work)
        self.addCleanup(os.close, inner)
        self.assertEqual(sorted(os.listdir(inner)), ["book.hdb", "book.pdb"])
        self.assertEqual(self.files(), ["all books", "other.pdb"])


class OneRunOneHdb(CliTestCase):
    def test_namesakes_in_a_batch_leave_the_first_one_its_hdb(self):
        texts = {"notes.txt": b"first\n", "notes.txt~": b"backup\n", "notes.txt#": b"saved\n"}
        for name, text in texts.items():
            self.write(name, text)
        order = [name for name in self.book_order() if name in texts]
        result = self.run_trevanto("alltxt")
        first, *others = order
        refusals = b"".join(lines(f"\r\nerror: {name}: notes.hdb was already made by {first}\r\n"
                                  .encode()) for name in others)
        self.assertEqual(result.stdout,
                         EOL + created("notes.hdb") + refusals + summary(1, 2, *others))
        self.assertEqual(result.status, 1)
        self.assertEqual(self.files(), sorted(["notes.hdb", *texts]))
        made = self.read("notes.hdb")
        for name in order:
            os.remove(self.path(name))
        self.write(order[0], texts[order[0]])
        self.assertEqual(self.run_trevanto(order[0]).status, 0)
        self.assertEqual(self.read("notes.hdb"), made)


class TooLarge(CliTestCase):
    """A database whose HDB file would pass 4 GiB - 1, the most its 32-bit offsets reach."""

    def make_too_large(self, name):
        # Sixteen text records of almost 2^28 bytes: the database stays below 4 GiB, and its HDB
        # file, 213 bytes longer for its header, table and prefixes, passes it.
        size = sparse_database(self.path(name), [16] + [(1 << 28) - 20] * 16)
        self.assertLess(size, 4 * GIB)
        self.assertGreater(size + 213, 4 * GIB - 1)

    def test_is_refused_before_anything_is_written(self):
        self.make_too_large("big.pdb")
        # Should it be written all the same, it fails early rather than fill the disk.
        result = self.run_trevanto("big.pdb", file_size_limit=1 << 20)
        self.assertEqual((result.stdout, result.status), (lines(b"error: big.pdb is too large\r\n"), 1))
        self.assertEqual(self.files(), ["big.pdb"])

    def test_a_batch_passes_over_it(self):
        self.make_too_large("big.pdb")
        self.write("z.pdb", sample_book())
        result = self.run_trevanto("allpdb", file_size_limit=1 << 20)
        self.assertEqual(result.status, 1)
        self.assertIn(lines(b"error: big.pdb is too large\r\n"), result.stdout)
        self.assertEqual(self.files(), ["big.pdb", "z.hdb", "z.pdb"])


@unittest.skipIf(cliSupport.PREFIX or cliSupport.SANITIZED,
                 "an address space limit, which wine, qemu and the sanitizers need more than")
class BoundedMemory(CliTestCase):
    def test_a_record_0_larger_than_the_memory_allowed_converts(self):
        size = sparse_database(self.path("wide.pdb"), [(1 << 28) - 1, 5])
        result = self.run_trevanto("wide.pdb", memory_limit=96 << 20)
        self.assertEqual((result.stdout, result.status), (created("wide.hdb"), 0))
        self.assertEqual(os.path.getsize(self.path("wide.hdb")), size - 96 + 92 + 2 * 16 + 4 + 1)


@unittest.skipIf(cliSupport.ON_WINDOWS, "the folder's inherited rights apply on Windows")
class Privacy(CliTestCase):
    """An HDB file may be read by no more people than its input, nor than the HDB file it
    replaces; it is never executable."""

    def test_the_output_keeps_the_privacy_of_its_input(self):
        cases = [
            ("book.pdb", 0o600, None, 0o600),
            ("book.pdb", 0o640, None, 0o640),
            ("book.pdb", 0o644, 0o600, 0o600),
            ("book.pdb", 0o755, None, 0o644),
            ("notes.txt", 0o600, None, 0o600),
            ("notes.txt", 0o644, 0o640, 0o640),
        ]
        for source, mode, old_mode, expected in cases:
            with self.subTest(source=source, mode=oct(mode), old=old_mode and oct(old_mode)):
                for name in os.listdir(self.work):
                    os.remove(self.path(name))
                self.write(source, sample_book() if source.endswith(".pdb") else TEXT)
                os.chmod(self.path(source), mode)
                hdb = source[:-3] + "hdb"
                if old_mode is not None:
                    self.write(hdb, b"old")
                    os.chmod(self.path(hdb), old_mode)
                self.assertEqual(self.run_trevanto(source, umask=0o022).status, 0)
                self.assertEqual(stat.S_IMODE(os.stat(self.path(hdb)).st_mode), expected)

    @unittest.skipUnless(os.geteuid() == 0, "books of other users and groups need root")
    def test_a_group_that_may_read_the_input_keeps_its_bits_only_as_the_outputs_group(self):
        # The book is root's and its group's; the runner, nobody, reads it as a member of that
        # group, and makes files of its own group: that group may not read them.
        os.chmod(self.root, 0o755)
        os.chmod(self.work, 0o777)
        group = 100
        for source in ["book.pdb", "pdbnotes.txt"]:
            with self.subTest(source):
                self.write(source, sample_book() if source.endswith(".pdb") else TEXT)
                os.chown(self.path(source), 0, group)
                os.chmod(self.path(source), 0o640)
                result = self.run_trevanto(source, as_user=65534, groups=(65534, [group]))
                self.assertEqual(result.status, 0)
                outputs = [source[:-3] + "hdb"] + (["pdbnotes.pdb"] if "notes" in source else [])
                for output in outputs:
                    status = os.stat(self.path(output))
                    self.assertEqual((status.st_uid, status.st_gid, stat.S_IMODE(status.st_mode)),
                                     (65534, 65534, 0o600), output)
        # Where the output's group is the book's, it keeps its reading.
        self.write("shared.pdb", sample_book())
        os.chown(self.path("shared.pdb"), 0, group)
        os.chmod(self.path("shared.pdb"), 0o640)
        self.assertEqual(self.run_trevanto("shared.pdb", as_user=65534,
                                           groups=(group, [group])).status, 0)
        self.assertEqual(stat.S_IMODE(os.stat(self.path("shared.hdb")).st_mode), 0o640)

    @unittest.skipUnless(os.geteuid() == 0, "books of other users and groups need root")
    def test_others_may_read_the_output_only_where_the_books_group_may_read_it_too(self):
        # A book of 0604 shuts its own group out; an output of the runner's group that others
        # may read would let that group in.
        os.chmod(self.root, 0o755)
        os.chmod(self.work, 0o777)
        for mode, expected in [(0o604, 0o600), (0o644, 0o604)]:
            with self.subTest(oct(mode)):
                self.write("book.pdb", sample_book())
                os.chown(self.path("book.pdb"), 0, 100)
                os.chmod(self.path("book.pdb"), mode)
                result = self.run_trevanto("book.pdb", as_user=65534, groups=(65534, []))
                self.assertEqual(result.status, 0)
                self.assertEqual(stat.S_IMODE(os.stat(self.path("book.hdb")).st_mode), expected)
                os.remove(self.path("book.hdb"))

    @unittest.skipUnless(os.geteuid() == 0 and shutil.which("setfacl"),
                         "access control lists of other users need root and setfacl")
    def test_access_control_lists_widen_no_output(self):
        os.chmod(self.root, 0o755)
        os.chmod(self.work, 0o777)
        # A book lent to the runner alone by a list: its mode shows the list's mask, 0640.
        self.write("lent.pdb", sample_book())
        os.chmod(self.path("lent.pdb"), 0o600)
        subprocess.run(["setfacl", "-m", "u:65534:r", self.path("lent.pdb")], check=True)
        self.assertEqual(self.run_trevanto("lent.pdb", as_user=65534).status, 0)
        self.assertEqual(stat.S_IMODE(os.stat(self.path("lent.hdb")).st_mode), 0o600)
        # A folder whose default list hands new files to a third user.
        os.mkdir(self.path("shared"))
        subprocess.run(["setfacl", "-d", "-m", "u:1234:rw", self.path("shared")], check=True)
        # The books themselves are lent to nobody: the list they were handed is taken away.
        self.write("shared/book.pdb", sample_book())
        self.write("shared/pdbnotes.txt", TEXT)
        for book in ["shared/book.pdb", "shared/pdbnotes.txt"]:
            subprocess.run(["setfacl", "-b", self.path(book)], check=True)
            os.chmod(self.path(book), 0o640)
        result = self.run_trevanto("-o", "shared", "shared/book.pdb", "shared/pdbnotes.txt")
        self.assertEqual(result.status, 0)
        for output in ["shared/book.hdb", "shared/pdbnotes.hdb", "shared/pdbnotes.pdb"]:
            with self.subTest(output):
                with self.assertRaises(OSError):
                    os.getxattr(self.path(output), "system.posix_acl_access")
                self.assertEqual(stat.S_IMODE(os.stat(self.path(output)).st_mode), 0o640)

    @unittest.skipUnless(os.geteuid() == 0, "a run by root")
    def test_root_gives_the_output_the_owner_and_group_of_the_input(self):
        for source in ["book.pdb", "pdbnotes.txt"]:
            with self.subTest(source):
                self.write(source, sample_book() if source.endswith(".pdb") else TEXT)
                os.chown(self.path(source), 65534, 65534)
                os.chmod(self.path(source), 0o600)
                self.assertEqual(self.run_trevanto(source).status, 0)
                outputs = [source[:-3] + "hdb"] + (["pdbnotes.pdb"] if "notes" in source else [])
                for output in outputs:
                    status = os.stat(self.path(output))
                    self.assertEqual((status.st_uid, status.st_gid, stat.S_IMODE(status.st_mode)),
                                     (65534, 65534, 0o600), output)

    def test_a_kept_intermediate_keeps_the_privacy_of_its_text(self):
        self.write("pdbnotes.txt", TEXT)
        os.chmod(self.path("pdbnotes.txt"), 0o600)
        self.assertEqual(self.run_trevanto("pdbnotes.txt", umask=0o022).status, 0)
        for name in ["pdbnotes.pdb", "pdbnotes.hdb"]:
            self.assertEqual(stat.S_IMODE(os.stat(self.path(name)).st_mode), 0o600, name)


class NamesThatDriveTheTerminal(CliTestCase):
    """A name's control characters are shown escaped in every message that names a file, so that
    no name sets the terminal's title, clears it or overwrites a line; the files keep the real
    names."""

    def outcome(self, files, arguments, **settings):
        shutil.rmtree(self.work)
        os.mkdir(self.work)
        for name, content in files.items():
            if content is None:
                os.mkdir(self.path(name))
            elif isinstance(content, int):
                with open(self.path(name), "wb") as out:
                    out.truncate(content)
            else:
                self.write(name, content)
        result = self.run_trevanto(*arguments, **settings)
        return result.stdout, result.status

    @unittest.skipIf(cliSupport.ON_WINDOWS, "Windows names hold no control characters")
    def test_every_message_that_names_a_file_shows_it_escaped(self):
        text = b"Some text.\r\n"
        cases = [
            ({"t\x1b[2Jt.pdb": sample_book()}, ["t\x1b[2Jt.pdb"],
             lines(b"t\\e[2Jt.hdb created.\r\n"), 0),
            ({"b\r\x1b[2Kbad.hdb created.pdb": b"junk"}, ["b\r\x1b[2Kbad.hdb created.pdb"],
             lines(b"error: invalid .pdb file b\\r\\e[2Kbad.hdb created.pdb\r\n"), 1),
            ({"\x1b]0;pwned\x07.pdb.hdb": sample_book()}, ["\x1b]0;pwned\x07.pdb.hdb"],
             lines(b"error: \\e]0;pwned\\x07.pdb.hdb would be its own output\r\n"), 1),
            ({"a\x1b.pdb": None, "a\x1b.pdb/cd": sample_book()}, ["a\x1b.pdb/cd"],
             lines(b"error: a\\e.pdb/cd would have its output outside its folder\r\n"), 1),
            ({"big\x1b.txt": 65534 * 4096 + 1}, ["big\x1b.txt"],
             lines(b"error: big\\e.txt is too large\r\n"), 1),
            ({"k\x1bpdb.txt": text, "k\x1bpdb.pdb": sample_book()}, ["k\x1bpdb.txt"],
             lines(b"error: k\\epdb.pdb already exists\r\n"), 1),
            ({"n\x1b.txt": text, "n\x1b.txt~": text}, ["alltxt"],
             lines(b"\r\nn\\e.hdb created.\r\n\nerror: n\\e.txt~: n\\e.hdb was already made by "
                   b"n\\e.txt\r\n") + summary(1, 1, "n\\e.txt~"), 1),
            # Bytes that are no UTF-8: 0xFF, and 0x9B, the CSI of an 8-bit terminal.
            ({"d\udcff\udc9b.pdb": None}, ["all"],
             lines(b"error: d\\xff\\x9b.pdb is not a regular file\r\n")
             + summary(0, 1, "d\\xff\\x9b.pdb"), 1),
            ({"c\u009b2J\u0085.pdb": sample_book()}, ["c\u009b2J\u0085.pdb"],
             lines(b"c\\u009b2J\\u0085.hdb created.\r\n"), 0),
        ]
        for files, arguments, stdout, status in cases:
            with self.subTest(arguments=arguments):
                self.assertEqual(self.outcome(files, arguments), (stdout, status))
        self.assertEqual(
            self.outcome({"w\x1b.txt": bytes(range(256)) * 40}, ["w\x1b.txt"],
                         file_size_limit=1000),
            (lines(b"\r\nerror: cannot convert w\\e.txt: File too large\r\n"), 2))

    def test_the_real_name_reaches_the_file_and_the_desktop(self):
        name = "c\u009b2J.pdb" if cliSupport.ON_WINDOWS else "t\x1b[2Jt.pdb"
        self.write(name, sample_book())
        result = self.run_trevanto(name)
        self.assertEqual(result.status, 0)
        self.assertIn(name[:-3] + "hdb", self.files())
        self.assert_handed_off(name[:-3] + "hdb")


class WriteProtected(CliTestCase):
    """An HDB file that its user may not write is kept, as its owner made it or as another user
    left it in a shared folder: the run says so, and a batch passes over it."""

    def protect(self, name, owner):
        self.write(name, b"the old HDB file")
        if cliSupport.ON_WINDOWS:
            os.chmod(self.path(name), stat.S_IRUSR)  # wine's read-only attribute
        else:
            os.chown(self.path(name), owner, -1)
            os.chmod(self.path(name), 0o444 if owner == self.runner else 0o644)

    def setUp(self):
        super().setUp()
        # As root, the program runs as nobody: root itself may write any file.
        self.as_user = 65534 if not cliSupport.ON_WINDOWS and os.geteuid() == 0 else None
        self.runner = os.geteuid() if self.as_user is None else self.as_user
        os.chmod(self.root, 0o755)
        os.chmod(self.work, 0o777)

    def owners(self):
        owners = {"its owner": self.runner}
        if self.as_user is not None:
            owners["another user"] = 0
        return owners

    def test_a_write_protected_hdb_is_kept(self):
        self.write("book.pdb", sample_book())
        for who, owner in self.owners().items():
            with self.subTest(who):
                self.protect("book.hdb", owner)
                result = self.run_trevanto("book.pdb", as_user=self.as_user)
                self.assertEqual((result.stdout, result.status),
                                 (lines(b"error: book.hdb is write-protected\r\n"), 1))
                self.assertEqual(self.read("book.hdb"), b"the old HDB file")
                self.assertEqual(self.files(), ["book.hdb", "book.pdb"])
                os.chmod(self.path("book.hdb"), 0o644)
                os.remove(self.path("book.hdb"))
        self.assert_not_handed_off()

    @unittest.skipIf(cliSupport.PREFIX or not shutil.which("strace"),
                     "strace stops the native program midway")
    def test_one_that_arrives_during_the_run_is_kept_too(self):
        self.write("book.pdb", sample_book())
        # Stopped as it reads the book, once it found no HDB file there.
        result = self.run_paused(["book.pdb"], "book.pdb", "read",
                                 lambda: self.protect("book.hdb", self.runner),
                                 as_user=self.as_user)
        self.assertEqual((result.stdout, result.status),
                         (lines(b"error: book.hdb is write-protected\r\n"), 1))
        self.assertEqual(self.read("book.hdb"), b"the old HDB file")
        self.assertEqual(self.files(), ["book.hdb", "book.pdb"])

    @unittest.skipIf(cliSupport.PREFIX or not shutil.which("strace"),
                     "strace stops the native program midway")
    def test_a_file_or_a_link_planted_while_the_group_waits_is_kept(self):
        for name in ["a.pdb", "b.pdb", "c.pdb"]:
            self.write(name, sample_book())
        self.write("elsewhere", b"another file")

        def plant():
            self.write("a.hdb", b"planted")
            os.symlink("elsewhere", self.path("b.hdb"))

        # Stopped as it opens the third book, the HDB files of the first two waiting in the
        # group under their temporary names.
        result = self.run_paused(["a.pdb", "b.pdb", "c.pdb"], "c.pdb", "openat", plant)
        appeared = lines(b"error: %s appeared while the run wrote it, and is kept\r\n")
        self.assertEqual((result.stdout, result.status),
                         (appeared.replace(b"%s", b"a.hdb") + appeared.replace(b"%s", b"b.hdb")
                          + created("c.hdb") + summary(1, 2, "a.pdb", "b.pdb"), 1))
        self.assertEqual(self.read("a.hdb"), b"planted")
        self.assertEqual(os.readlink(self.path("b.hdb")), "elsewhere")
        self.assertEqual(self.read("elsewhere"), b"another file")
        self.assertEqual(self.files(), ["a.hdb", "a.pdb", "b.hdb", "b.pdb", "c.hdb", "c.pdb",
                                        "elsewhere"])

    def test_a_batch_passes_over_it(self):
        self.write("a.pdb", sample_book())
        self.write("z.txt", b"A text.\r\n")
        self.protect("a.hdb", self.runner)
        result = self.run_trevanto("all", as_user=self.as_user)
        self.assertEqual(result.status, 1)
        self.assertIn(lines(b"error: a.hdb is write-protected\r\n"), result.stdout)
        self.assertIn(EOL + created("z.hdb"), result.stdout)
        self.assertEqual(self.read("a.hdb"), b"the old HDB file")


@unittest.skipIf(cliSupport.ON_WINDOWS, "POSIX permissions of folders")
class FoldersThatCannotBeWritten(CliTestCase):
    """A folder that may not be written, or whose sticky bit keeps another user's files: the
    message names the HDB file and says why, and a batch goes on."""

    def setUp(self):
        super().setUp()
        self.as_user = 65534 if os.geteuid() == 0 else None
        os.chmod(self.root, 0o755)
        os.chmod(self.work, 0o777)
        os.mkdir(self.path("sub"))
        self.write("sub/b.pdb", sample_book())
        self.write("z.pdb", sample_book())

    def test_a_read_only_folder(self):
        os.chmod(self.path("sub"), 0o555)
        result = self.run_trevanto("sub/b.pdb", "z.pdb", as_user=self.as_user)
        self.assertEqual((result.stdout, result.status),
                         (lines(b"error: cannot write sub/b.hdb: Permission denied\r\n")
                          + created("z.hdb") + summary(1, 1, "sub/b.pdb"), 1))
        self.assertEqual(self.files(self.path("sub")), ["b.pdb"])

    @unittest.skipUnless(os.geteuid() == 0, "another user's file in a shared folder")
    def test_a_sticky_folder_keeps_another_users_hdb(self):
        os.chmod(self.path("sub"), 0o1777)
        self.write("sub/b.hdb", b"another user's")
        os.chmod(self.path("sub/b.hdb"), 0o666)
        result = self.run_trevanto("sub/b.pdb", as_user=self.as_user)
        self.assertEqual((result.stdout, result.status),
                         (lines(b"error: cannot write sub/b.hdb: Operation not permitted\r\n"), 1))
        self.assertEqual(self.read("sub/b.hdb"), b"another user's")
        self.assertEqual(self.files(self.path("sub")), ["b.hdb", "b.pdb"])


@unittest.skipIf(cliSupport.PREFIX, "two runs at once, many times over: native programs only")
class TwoRunsInOneFolder(CliTestCase):
    def test_two_batches_at_once_take_no_file_of_the_other_for_their_own(self):
        # Each run replaces the HDB files it found, and keeps those the other made meanwhile; the
        # file systems give a freed file's number to the next new file, which must not pass for
        # one this run made.
        for number in range(30):
            self.write(f"book{number:02}.pdb", sample_book())
        self.run_trevanto("all")
        converted = self.read("book00.hdb")
        for attempt in range(10):
            runs = [subprocess.Popen([cliSupport.BINARY, "all"], cwd=self.work,
                                     env=self.environment(), stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE) for _ in range(2)]
            for run in runs:
                stdout, _ = run.communicate(timeout=120)
                with self.subTest(attempt=attempt):
                    self.assertIn(run.returncode, (0, 1), stdout)
                    self.assertNotIn(b"already made", stdout)
                    told = (stdout.count(lines(b" created.\r\n"))
                            + stdout.count(lines(b" appeared while the run wrote it, and is kept\r\n")))
                    self.assertEqual(told, 30, stdout)
            for number in range(30):
                self.assertEqual(self.read(f"book{number:02}.hdb"), converted)


class NamesThatLookLikeOptionsOrAddresses(CliTestCase):
    @unittest.skipIf(cliSupport.ON_WINDOWS, "the Windows shell takes a full path already")
    def test_the_opener_is_given_an_absolute_path(self):
        # xdg-open takes "-x.hdb" for an option and "Dune: Messiah.hdb" for an address.
        for name in ["-x.pdb", "Dune: Messiah.pdb", "https:book.pdb", "./dotted.pdb"]:
            with self.subTest(name):
                self.write(name, sample_book())
                result = self.run_trevanto(name)
                self.assertEqual((result.stdout, result.status), (created(name[:-3] + "hdb"), 0))
                self.assertEqual(self.handed_off()[0], os.path.join(self.work, name[:-3] + "hdb"))
                os.remove(self.handoff_record)


if __name__ == "__main__":
    cliSupport.main()
