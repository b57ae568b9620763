"""The program on systems that hold back what it usually relies on: /proc closed to it, as in a
hardened container; folders served by FUSE (bindfs standing for sshfs, ntfs-3g and cloud
drives), whose files a flush of the whole file system does not reach; file systems with neither
a move that replaces nothing nor links. Linux only; each test says why it is skipped where what
it needs is missing: a user and mount namespace, FUSE, strace."""

import os
import shutil
import subprocess
import sys
import unittest

import cliSupport
from cliSupport import EOL, CliTestCase, created, lines, sample_book, summary

# Mounts an empty file system over /proc that nobody may enter, then runs the program with no
# privilege that would let it in all the same.
CLOSE_PROC = ('mount -t tmpfs -o mode=000 none /proc && exec setpriv --securebits '
              '+noroot,+noroot_locked --bounding-set -all --inh-caps -all -- "$0" "$@"')


def can_close_proc():
    return shutil.which("setpriv") and shutil.which("unshare") and subprocess.run(
        ["unshare", "-rm", "sh", "-c", "mount -t tmpfs none /proc"],
        stderr=subprocess.DEVNULL).returncode == 0


def can_mount_fuse():
    return shutil.which("bindfs") and shutil.which("fusermount") and os.path.exists("/dev/fuse") \
        and os.access("/dev/fuse", os.R_OK | os.W_OK)


# LeakSanitizer, in the suite's sanitized builds, can look for leaks neither without /proc nor
# under strace.
NO_LEAK_CHECK = {"ASAN_OPTIONS": ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"),
                                                        "detect_leaks=0"]))}


class RestrictedSystems(CliTestCase):
    def run_without_proc(self, *arguments):
        return self.run_trevanto("-rm", "sh", "-c", CLOSE_PROC, cliSupport.BINARY, *arguments,
                                 program="unshare", extra_env=NO_LEAK_CHECK)

    def traced(self, arguments, *options):
        """A run under strace with `options`; its output, status and the calls it logged."""
        log = os.path.join(self.root, "calls.strace")
        result = self.run_trevanto("-f", "-o", log, *options, cliSupport.BINARY, *arguments,
                                   program="strace", extra_env=NO_LEAK_CHECK)
        with open(log, errors="replace") as traced:
            calls = [line.split("(", 1)[0].split()[-1] for line in traced if "(" in line]
        return result, calls

    @unittest.skipUnless(can_close_proc(), "no user and mount namespace to close /proc in")
    def test_books_are_opened_with_their_true_causes_where_proc_is_closed(self):
        self.write("book.pdb", sample_book())
        self.write("notes.txt", b"Some notes.\n")
        self.write("locked.pdb", sample_book())
        os.chmod(self.path("locked.pdb"), 0)
        os.mkfifo(self.path("pipe.pdb"))
        result = self.run_without_proc("book.pdb", "notes.txt", "locked.pdb", "pipe.pdb")
        self.assertEqual((result.stdout, result.status),
                         (created("book.hdb") + EOL + created("notes.hdb")
                          + lines(b"error: cannot open locked.pdb: Permission denied\r\n"
                                  b"error: pipe.pdb is not a regular file\r\n")
                          + summary(2, 2, "locked.pdb", "pipe.pdb"), 1))

    @unittest.skipUnless(can_mount_fuse() and shutil.which("strace"),
                         "no FUSE (bindfs, /dev/fuse) or no strace")
    def test_each_file_in_a_fuse_folder_is_flushed_by_itself(self):
        real = os.path.join(self.root, "real")
        served = os.path.join(self.root, "served")
        os.mkdir(real)
        os.mkdir(served)
        if subprocess.run(["bindfs", real, served], stderr=subprocess.DEVNULL).returncode != 0:
            self.skipTest("bindfs cannot mount here")
        self.addCleanup(subprocess.run, ["fusermount", "-u", served], stderr=subprocess.DEVNULL)
        books = [f"b{number}.pdb" for number in range(5)]
        for name in books:
            with open(os.path.join(served, name), "wb") as out:
                out.write(sample_book())
        self.work = served
        result, calls = self.traced(["all"], "-e", "trace=fdatasync,fsync,syncfs")
        self.assertEqual((result.stdout, result.status),
                         (b"".join(created(name[:-3] + "hdb") for name in books)
                          + summary(5, 0), 0))
        self.assertNotIn("syncfs", calls)
        self.assertEqual(calls.count("fdatasync"), 5, calls)
        self.assertEqual(sorted(os.listdir(real)), sorted(books + [n[:-3] + "hdb" for n in books]))

    @unittest.skipUnless(shutil.which("strace"), "no strace to refuse the calls")
    def test_a_free_name_is_taken_where_the_system_has_neither_flag_nor_links(self):
        self.write("a.pdb", sample_book())
        self.write("b.pdb", sample_book())
        result, _ = self.traced(["a.pdb", "b.pdb"], "-e", "trace=renameat2,link",
                                "-e", "inject=renameat2:error=EINVAL",
                                "-e", "inject=link:error=EPERM")
        self.assertEqual((result.stdout, result.status),
                         (created("a.hdb") + created("b.hdb") + summary(2, 0), 0))
        self.assertEqual(self.files(), ["a.hdb", "a.pdb", "b.hdb", "b.pdb"])


def main():
    if cliSupport.ON_WINDOWS:
        print("no /proc, FUSE or strace on Windows")
        sys.exit(77)
    cliSupport.main()


if __name__ == "__main__":
    main()
