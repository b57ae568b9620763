"""Nothing is lost on a full disk or when the program is killed.

A full disk: each conversion runs on a small file system of its own (a tmpfs, mounted in a user
and mount namespace, so no root privileges are needed), filled to leave a few pages, page count
after page count. Every run either writes the complete HDB file or prints its error, and leaves
no temporary file, no intermediate, and an existing HDB file as it was.

A kill: strace stops the program with SIGKILL at every call of a system call that changes files,
one run per call. The HDB file is then absent, the old one or the complete new one, and the next
run, a batch over the same folder, converts as if nothing had happened.

Linux only: under wine, files are created by the wine server, which sees neither namespace nor
strace. Exits with 77 where neither tool can be had.
"""

import itertools
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import unittest

import cliSupport
from cliSupport import EOL, CliTestCase, build_pdb, created, doc_header, lines, summary

PAGE = 4096
KILL_POINTS = ["openat", "write", "fdatasync", "fsync", "syncfs", "close", "rename", "renameat2",
               "link", "unlink"]
NAMESPACE_FLAG = "TREVANTO_TEST_IN_NAMESPACE"
NO_ROOM_FOR = lines(b"error: cannot write %s: No space left on device\r\n")


def words(count, seed):
    draw = random.Random(seed)
    vocabulary = [b"book", b"reader", b"page", b"night", b"river", b"letter", b"\xc3\xa9t\xc3\xa9",
                  b"chapter", b"lantern", b"\r\n"]
    return b" ".join(draw.choice(vocabulary) for _ in range(count))


def large_book(records, seed=1):
    draw = random.Random(seed)
    texts = [bytes(draw.getrandbits(8) for _ in range(PAGE)) for _ in range(records)]
    return build_pdb([doc_header(1, PAGE * records, records)] + texts, name=b"Large Book")


def have_private_mounts():
    return os.environ.get(NAMESPACE_FLAG) == "1"


class Durability(CliTestCase):
    """A book of each route, an old HDB file beside it, and what a clean run gives for it."""

    ROUTES = {
        "database": ("book.pdb", "book.hdb", lambda: large_book(24)),
        "another database": ("other.pdb", "other.hdb", lambda: large_book(3, seed=2)),
        "large database": ("book.pdb", "book.hdb", lambda: large_book(100)),
        "text": ("notes.txt", "notes.hdb", lambda: words(12000, 2)),
    }

    def prepare(self, route, folder=None):
        source, hdb, content = self.ROUTES[route]
        folder = folder or self.work
        with open(os.path.join(folder, source), "wb") as out:
            out.write(content())
        with open(os.path.join(folder, hdb), "wb") as out:
            out.write(b"the old HDB file")
        return source, hdb

    def clean_run(self, route, *arguments):
        """Stdout, status and HDB file of a run in a fresh folder."""
        folder = os.path.join(self.root, "clean-" + route + "-".join(arguments))
        os.mkdir(folder)
        source, hdb = self.prepare(route, folder)
        result = self.run_trevanto(*(arguments or (source,)), cwd=folder)
        self.assertEqual(result.status, 0)
        with open(os.path.join(folder, hdb), "rb") as made:
            return result.stdout, made.read()

    def assert_hdb_whole_or_old(self, hdb, complete):
        self.assertIn(self.read(hdb), [b"the old HDB file", complete])

    def leftovers(self, expected):
        return [name for name in self.files() if name not in expected]


@unittest.skipUnless(have_private_mounts(), "no user and mount namespace to mount a tmpfs in")
class FullDisk(Durability):
    def setUp(self):
        super().setUp()
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=2m", "tmpfs", self.work], check=True)

    def tearDown(self):
        # Lazily: the desktop opener of a successful run may still be starting in the folder.
        subprocess.run(["umount", "--lazy", self.work], check=True)
        super().tearDown()

    def fill_leaving(self, pages):
        """Fills the file system but for `pages` pages."""
        status = os.statvfs(self.work)
        with open(self.path("filler"), "wb") as filler:
            filler.write(bytes(status.f_bavail * status.f_frsize - pages * PAGE))

    def sweep(self, route, failures):
        """Runs the route with 0, 1, 2 ... pages free until it succeeds; `failures` maps each
        message it may print to its status."""
        clean_stdout, complete = self.clean_run(route)
        outcomes = []
        for pages in range(64):
            with self.subTest(pages=pages):
                for name in os.listdir(self.work):
                    os.remove(self.path(name))
                source, hdb = self.prepare(route)
                self.fill_leaving(pages)
                result = self.run_trevanto(source)
                expected_files = sorted(["filler", source, hdb])
                self.assertEqual(self.files(), expected_files)
                if result.stdout == clean_stdout:
                    self.assertEqual((result.status, self.read(hdb)), (0, complete))
                    outcomes.append("created")
                    break
                self.assertIn(result.stdout, failures)
                self.assertEqual(result.status, failures[result.stdout])
                self.assertEqual(self.read(hdb), b"the old HDB file")
                outcomes.append(result.stdout)
        self.assertEqual(outcomes[-1], "created")
        return outcomes

    def test_a_database_on_a_full_disk(self):
        outcomes = self.sweep("database", {NO_ROOM_FOR % b"book.hdb": 1})
        self.assertGreater(len(outcomes), 20, "a failure at every page of the output")

    def test_a_text_on_a_full_disk(self):
        intermediate = EOL + lines(b"error: cannot convert notes.txt: No space left on device\r\n")
        hdb = EOL + NO_ROOM_FOR % b"notes.hdb"
        outcomes = self.sweep("text", {intermediate: 2, hdb: 1})
        self.assertIn(intermediate, outcomes)
        self.assertIn(hdb, outcomes)


@unittest.skipUnless(shutil.which("strace"), "strace is not installed")
class Traced(Durability):
    """Runs stopped by strace at a chosen call."""

    def environment(self):
        # LeakSanitizer cannot look for leaks in a process that strace traces.
        env = super().environment()
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        # The kill points are counted in one run and met in another, so every run must make the
        # same calls. With arenas of its own per thread, glibc's malloc reads
        # /proc/sys/vm/overcommit_memory, an extra openat, the first time the writing thread
        # frees a record that a worker compressed, which happens in some runs and not in others.
        env["GLIBC_TUNABLES"] = "glibc.malloc.arena_max=1"
        return env

    def traced(self, arguments, kill_at=None, signal_name="KILL", inject=None):
        """A run under strace, stopped by `signal_name` at the call `kill_at` or with the
        tampering `inject`, one or a list (strace's own words)."""
        command = ["strace", "-o", os.devnull, "-e", "trace=" + ",".join(KILL_POINTS + ["read"])]
        if kill_at:
            name, count = kill_at
            command += ["-e", f"inject={name}:signal={signal_name}:when={count}"]
        for tampering in [inject] if isinstance(inject, str) else inject or []:
            command += ["-e", "inject=" + tampering]
        return subprocess.run(command + cliSupport.PREFIX + [cliSupport.BINARY, *arguments],
                              cwd=self.work, env=self.environment(), stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, start_new_session=True, timeout=120)

    def calls_of_a_clean_run(self, route, calls, arguments=None):
        """The calls of `calls` that a clean run of the route makes, each with the file it works
        on, in order; with `arguments`, a run with those in a folder the route prepared."""
        folder = os.path.join(self.root, "counted-" + route.replace(" ", "-"))
        os.mkdir(folder)
        source, _ = self.prepare(route, folder)
        log = os.path.join(self.root, "strace.log")
        subprocess.run(["strace", "-y", "-o", log, "-e", "trace=" + ",".join(calls),
                        *cliSupport.PREFIX, cliSupport.BINARY, *(arguments or [source])],
                       cwd=folder, env=self.environment(), stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, check=True)
        with open(log, errors="replace") as traced:
            return [line for line in traced if line.split("(", 1)[0] in calls]

    def kill_points(self, route, arguments=None):
        """Every call of a system call that changes files in a clean run of the route."""
        counts = {}
        for call in self.calls_of_a_clean_run(route, KILL_POINTS, arguments):
            name = call.split("(", 1)[0]
            counts[name] = counts.get(name, 0) + 1
        return [(name, n) for name, count in counts.items() for n in range(1, count + 1)]


class Killed(Traced):
    def kill_everywhere(self, route, least_writes):
        _, complete = self.clean_run(route)
        batch_stdout, _ = self.clean_run(route, "all")
        points = self.kill_points(route)
        calls = [name for name, _ in points]
        for call in ["write", "fdatasync", "rename", "close"]:
            self.assertIn(call, calls)
        self.assertGreaterEqual(calls.count("write"), least_writes)
        for point in points:
            with self.subTest(kill_at=point):
                for name in os.listdir(self.work):
                    os.remove(self.path(name))
                source, hdb = self.prepare(route)
                content = self.read(source)
                killed = self.traced([source], kill_at=point)
                self.assertEqual(killed.returncode, -9, "killed where it was asked to be")
                self.assert_hdb_whole_or_old(hdb, complete)
                self.assertEqual(self.read(source), content)
                for name in self.leftovers([source, hdb]):
                    self.assertRegex(name, r"^\.trevanto-[0-9a-f]{16}\.tmp$")
                # The next run meets what the killed one left and is neither stopped nor misled.
                again = self.run_trevanto("all")
                self.assertEqual((again.stdout, again.status), (batch_stdout, 0))
                self.assertEqual(self.read(hdb), complete)

    def test_a_database_killed_at_every_change_of_a_file(self):
        # Large enough that the HDB file goes out in several writes.
        self.kill_everywhere("large database", least_writes=4)

    def test_a_text_killed_at_every_change_of_a_file(self):
        self.kill_everywhere("text", least_writes=3)


class Interrupted(Traced):
    """Every signal that ends a process, from the terminal (Ctrl+C, Ctrl+\\, a hang-up), from
    another program, a timer, a file size limit or a reader gone away, met while the program
    creates or writes its files: the run ends as the signal ends it and takes every file it was
    writing with it."""

    SIGNALS = {name: getattr(signal, "SIG" + name)
               for name in ["INT", "TERM", "HUP", "QUIT", "XFSZ", "ALRM", "USR1", "USR2", "PIPE"]}

    def interrupt_everywhere(self, route):
        _, complete = self.clean_run(route)
        points = [point for point in self.kill_points(route)
                  if point[0] in ("openat", "write", "fdatasync", "rename", "renameat2")]
        self.assertGreater(len(points), 3)
        for (call, count), name in zip(points, itertools.cycle(self.SIGNALS)):
            with self.subTest(call=call, count=count, signal=name):
                for entry in os.listdir(self.work):
                    os.remove(self.path(entry))
                source, hdb = self.prepare(route)
                interrupted = self.traced([source], kill_at=(call, count), signal_name=name)
                self.assertEqual(interrupted.returncode, -self.SIGNALS[name])
                self.assert_hdb_whole_or_old(hdb, complete)
                self.assertEqual(self.files(), sorted([source, hdb]))

    def test_a_database_interrupted_while_it_is_written(self):
        self.interrupt_everywhere("large database")

    def test_a_text_interrupted_while_it_is_written(self):
        self.interrupt_everywhere("text")

    def test_a_batch_interrupted_at_every_step_leaves_each_hdb_old_or_new(self):
        routes = ["database", "another database", "text"]
        complete = {self.ROUTES[route][1]: self.clean_run(route)[1] for route in routes}
        points = [point for point in self.kill_points("database", ["all"])
                  if point[0] in ("openat", "write", "syncfs", "rename", "renameat2", "fsync")]
        self.assertIn("syncfs", [call for call, _ in points])
        for (call, count), name in zip(points, itertools.cycle(self.SIGNALS)):
            with self.subTest(call=call, count=count, signal=name):
                for entry in os.listdir(self.work):
                    os.remove(self.path(entry))
                sources = [self.prepare(route)[0] for route in routes]
                interrupted = self.traced(["all"], kill_at=(call, count), signal_name=name)
                self.assertEqual(interrupted.returncode, -self.SIGNALS[name])
                for hdb, made in complete.items():
                    self.assert_hdb_whole_or_old(hdb, made)
                self.assertEqual(self.files(), sorted(sources + list(complete)))


class ReadErrors(Traced):
    """A read that fails, as on a failing disk or a dropped network share, or a text that ends
    before the size it had when it was opened: never taken for the end of the book."""

    def reads_of(self, route):
        """The ordinal numbers, among all reads of a clean run, of the reads of the book."""
        source, _, _ = self.ROUTES[route]
        reads = self.calls_of_a_clean_run(route, ["read"])
        return [n for n, call in enumerate(reads, 1) if call.startswith("read(") and
                call.split(">", 1)[0].endswith("/" + source)]

    def fail_reads(self, route, stdout, status):
        reads = self.reads_of(route)
        self.assertGreater(len(reads), 3)
        points = sorted({reads[0], reads[len(reads) // 2], reads[-1]})
        for number, failure in itertools.product(points, ["error=EIO", "retval=0"]):
            with self.subTest(read=number, failure=failure):
                for entry in os.listdir(self.work):
                    os.remove(self.path(entry))
                source, hdb = self.prepare(route)
                failed = self.traced([source], inject=f"read:{failure}:when={number}")
                self.assertEqual((failed.stdout, failed.returncode), (stdout, status))
                self.assertEqual(self.read(hdb), b"the old HDB file")
                self.assertEqual(self.files(), sorted([source, hdb]))

    def test_a_text_that_cannot_be_read_to_its_end_is_an_error(self):
        self.fail_reads("text", lines(b"\r\nerror: could not read notes.txt\r\n"), 2)

    def test_a_database_that_cannot_be_read_to_its_end_is_never_a_success(self):
        self.fail_reads("large database", lines(b"error: invalid .pdb file book.pdb\r\n"), 1)


class FlushedInGroups(Traced):
    """A batch, and several books, flush their HDB files together: each group's files reach the
    disk in one flush, then take their names, then their folder is flushed once."""

    def flushes_and_names(self, arguments):
        """The calls that flush files and name them in a run, in order."""
        calls = ["fdatasync", "fsync", "syncfs", "rename", "renameat2"]
        log = os.path.join(self.root, "strace.log")
        subprocess.run(["strace", "-o", log, "-e", "trace=" + ",".join(calls), cliSupport.BINARY,
                        *arguments], cwd=self.work, env=self.environment(),
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, check=True)
        with open(log) as traced:
            return [line.split("(", 1)[0] for line in traced if line.split("(", 1)[0] in calls]

    def test_each_group_is_on_the_disk_before_its_files_take_their_names(self):
        for number in range(300):
            self.write(f"b{number:03}.pdb", large_book(1, seed=number))
        self.write("z.txt", words(200, 3))
        calls = " ".join(self.flushes_and_names(["all"])) + " "
        groups = re.findall(r"syncfs ((?:renameat2 |rename )+)fsync ", calls)
        self.assertEqual(calls, "".join(f"syncfs {names}fsync " for names in groups),
                         "flushed, named, their folder flushed; nothing flushed file by file")
        self.assertEqual(sum(names.count("rename") for names in groups), 301)
        # Several books named, by the same steps; the HDB files there are replaced.
        self.assertEqual(self.flushes_and_names(["b000.pdb", "z.txt", "b001.pdb"]),
                         ["syncfs", "rename", "rename", "rename", "fsync"])

    def test_what_a_run_killed_at_its_group_flush_left_the_next_run_removes(self):
        for number in range(20):
            self.write(f"b{number:02}.pdb", large_book(1, seed=number))
        killed = self.traced(["all"], kill_at=("syncfs", 1))
        self.assertEqual(killed.returncode, -signal.SIGKILL)
        left = [name for name in self.files() if name.startswith(".trevanto-")]
        self.assertEqual(len(left), 20)
        # Left long enough ago; beside them, one of a process still running, one just written,
        # and, where the test may make it, one of another user: none of them is removed.
        for name in left:
            os.utime(self.path(name), (1, 1))
        kept = [f".trevanto-{os.getpid():08x}00000000.tmp", ".trevanto-fffffffe00000000.tmp"]
        for name in kept:
            self.write(name, b"")
        os.utime(self.path(kept[0]), (1, 1))
        another_users = ".trevanto-fffffffd00000000.tmp"
        self.write(another_users, b"")
        os.utime(self.path(another_users), (1, 1))
        try:
            os.chown(self.path(another_users), 65534, 65534)
            kept.append(another_users)
        except OSError:
            os.remove(self.path(another_users))  # no other user here
        result = self.run_trevanto("all")
        self.assertEqual(result.status, 0)
        self.assertTrue(result.stdout.startswith(
            lines(b"note: removed 20 temporary files that an earlier run left here\r\n")
            + created("b00.hdb")), result.stdout)
        self.assertEqual(sorted(name for name in self.files() if name.startswith(".")),
                         sorted(kept))
        # Nothing left the second time: nothing said.
        result = self.run_trevanto("all")
        self.assertTrue(result.stdout.startswith(created("b00.hdb")), result.stdout)

    def test_a_folder_that_cannot_be_flushed_makes_its_books_errors(self):
        for name in ["a.pdb", "b.pdb"]:
            self.write(name, large_book(1))
        self.write("t.txt", words(200, 3))
        failed = lines(b"error: cannot write %s: Input/output error\r\n")
        cases = {
            "a group": (["all"], failed.replace(b"%s", b"a.hdb") + failed.replace(b"%s", b"b.hdb")
                        + EOL + failed.replace(b"%s", b"t.hdb")
                        + summary(0, 3, "a.pdb", "b.pdb", "t.txt"), 1),
            "one book": (["t.txt"], EOL + failed.replace(b"%s", b"t.hdb"), 1),
        }
        for case, (arguments, stdout, status) in cases.items():
            with self.subTest(case):
                result = self.traced(arguments, inject="fsync:error=EIO")
                self.assertEqual((result.stdout, result.returncode), (stdout, status))


class KeptIntermediate(Traced):
    def test_a_kept_intermediate_is_on_the_disk_before_it_takes_its_name(self):
        self.ROUTES = {"kept": ("pdbnotes.txt", "pdbnotes.hdb", lambda: words(3000, 4))}
        calls = self.calls_of_a_clean_run("kept", ["fdatasync", "fsync", "renameat2", "link"])
        moved = [n for n, call in enumerate(calls) if '"pdbnotes.pdb"' in call]
        self.assertEqual(len(moved), 1, calls)
        temporary = re.search(r'"(\.trevanto-[0-9a-f]{16}\.tmp)"', calls[moved[0]]).group(1)
        synced = [n for n, call in enumerate(calls)
                  if call.startswith("fdatasync(") and temporary + ">" in call]
        self.assertTrue(synced and synced[0] < moved[0], "its data reaches the disk first")
        folder_synced = [n for n, call in enumerate(calls) if call.startswith("fsync(") and
                         call.split(">", 1)[0].endswith("/counted-kept")]
        self.assertTrue(folder_synced and folder_synced[-1] > moved[0], "then its folder")

    def test_an_intermediate_that_cannot_be_kept_is_reported(self):
        text = words(3000, 4)
        # The new HDB file takes its name by the first renameat2, the intermediate by the second.
        cases = [
            (["renameat2:error=EIO:when=2"], "Input/output error"),
            (["renameat2:error=ENOSPC:when=2"], "No space left on device"),
            # A file system without the flag, whose link fails (one without links at all takes a
            # free name by a plain move).
            (["renameat2:error=EINVAL:when=2", "link:error=EIO"], "Input/output error"),
        ]
        for inject, reason in cases:
            with self.subTest(inject=inject):
                for entry in os.listdir(self.work):
                    os.remove(self.path(entry))
                self.write("pdbnotes.txt", text)
                failed = self.traced(["pdbnotes.txt"], inject=inject)
                self.assertEqual((failed.stdout, failed.returncode),
                                 (lines(b"\r\npdbnotes.hdb created.\r\nerror: could not keep pdbnotes.pdb: ")
                                  + reason.encode() + lines(b"\r\n"), 2))
                self.assertEqual(self.files(), ["pdbnotes.hdb", "pdbnotes.txt"])

    def test_a_file_that_takes_its_name_meanwhile_is_kept(self):
        self.write("pdbnotes.txt", words(3000, 4))

        def take_the_name():
            self.write("pdbnotes.pdb", b"arrived meanwhile")

        # Stopped as the intermediate reaches the disk, after its name was found free.
        result = self.run_paused(["pdbnotes.txt"], "pdbnotes.txt", "read", take_the_name)
        self.assertEqual((result.stdout, result.status),
                         (lines(b"\r\npdbnotes.hdb created.\r\n"
                                b"error: could not keep pdbnotes.pdb: File exists\r\n"), 2))
        self.assertEqual(self.read("pdbnotes.pdb"), b"arrived meanwhile")
        self.assertEqual(self.files(), ["pdbnotes.hdb", "pdbnotes.pdb", "pdbnotes.txt"])


def main():
    if cliSupport.ON_WINDOWS:
        print("under wine the wine server creates the files: Linux only")
        sys.exit(77)
    if not have_private_mounts() and shutil.which("unshare") and subprocess.run(
            ["unshare", "-rm", "true"], stderr=subprocess.DEVNULL).returncode == 0:
        # Once more, in namespaces of its own, where it may mount a small file system.
        os.execvpe("unshare", ["unshare", "-rm", sys.executable, *sys.argv],
                   {**os.environ, NAMESPACE_FLAG: "1"})
    if not have_private_mounts() and not shutil.which("strace"):
        print("neither a user namespace nor strace")
        sys.exit(77)
    cliSupport.main()


if __name__ == "__main__":
    main()
