"""The program on systems that hold back what it usually relies on: /proc closed to it, as in a
hardened container. Each run is made in a user and mount namespace of its own, with no
privilege inside it. Linux only; exits with 77 where such a namespace cannot be had."""

import os
import shutil
import subprocess
import sys

import cliSupport
from cliSupport import EOL, CliTestCase, created, lines, sample_book, summary

# Mounts an empty file system over /proc that nobody may enter, then runs the program with no
# privilege that would let it in all the same.
CLOSE_PROC = ('mount -t tmpfs -o mode=000 none /proc && exec setpriv --securebits '
              '+noroot,+noroot_locked --bounding-set -all --inh-caps -all -- "$0" "$@"')


class RestrictedSystems(CliTestCase):
    def run_without_proc(self, *arguments):
        return self.run_trevanto("-rm", "sh", "-c", CLOSE_PROC, cliSupport.BINARY, *arguments,
                                 program="unshare")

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


def main():
    if cliSupport.ON_WINDOWS:
        print("no /proc and no namespaces on Windows")
        sys.exit(77)
    if not shutil.which("setpriv") or subprocess.run(
            ["unshare", "-rm", "sh", "-c", "mount -t tmpfs none /proc"],
            stderr=subprocess.DEVNULL).returncode != 0:
        print("no user and mount namespace to close /proc in")
        sys.exit(77)
    cliSupport.main()


if __name__ == "__main__":
    main()
