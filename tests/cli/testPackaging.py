"""The program as it is installed and packaged: `cmake --install` with its manual page, the
Debian package, and the zip of the Windows program. Each installed or unpacked program must
convert the bundled sample exactly as the built one does."""

import fcntl
import os
import pty
import re
import select
import shutil
import subprocess
import termios
import time
import unittest
import zipfile

import cliSupport
from cliSupport import CliTestCase, lines, sample_book

BUILD_DIR = os.environ.get("TREVANTO_BUILD_DIR", "")
SOURCE_DIR = os.environ.get("TREVANTO_SOURCE_DIR", "")
CMAKE = os.environ.get("TREVANTO_CMAKE", "cmake")
CPACK = os.environ.get("TREVANTO_CPACK", "cpack")


class PackagingTestCase(CliTestCase):
    def sample_hdb(self, program):
        """Converts a copy of the bundled sample with `program`; returns the HDB file's bytes."""
        shutil.copy(os.path.join(SOURCE_DIR, "examples", "fables.pdb"), self.path("fables.pdb"))
        result = self.run_trevanto("fables.pdb", program=program)
        self.assertEqual(result.stdout, lines(b"fables.hdb created.\r\n"))
        self.assertEqual(result.status, 0)
        hdb = self.read("fables.hdb")
        os.remove(self.path("fables.hdb"))
        return hdb

    def assert_converts_as_built(self, program):
        self.assertEqual(self.sample_hdb(program), self.sample_hdb(cliSupport.BINARY))

    def package(self, generator):
        """Runs cpack with `generator` into a folder of the test's own; the package's path."""
        output = os.path.join(self.root, "package")
        packed = subprocess.run([CPACK, "-G", generator, "-B", output, "--config",
                                 os.path.join(BUILD_DIR, "CPackConfig.cmake")],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.assertEqual(packed.returncode, 0, packed.stdout.decode(errors="replace"))
        suffix = "." + generator.lower()
        packages = [name for name in os.listdir(output) if name.endswith(suffix)]
        self.assertEqual(len(packages), 1, packages)
        return os.path.join(output, packages[0])


def installed_files(root):
    return sorted(os.path.relpath(os.path.join(folder, name), root)
                  for folder, _, names in os.walk(root) for name in names)


INSTALLED = ["bin/trevanto", "share/applications/trevanto.desktop",
             "share/bash-completion/completions/trevanto", "share/doc/trevanto/changelog.gz",
             "share/doc/trevanto/copyright", "share/man/man1/trevanto.1.gz"]


def desktop_command(entry, files):
    """The command that the desktop entry `entry` runs for `files`, by the rules of the Desktop
    Entry standard: the value's escapes, then its quoting, then the field code %F."""
    value = re.search(r"^Exec=(.*)$", entry, re.M).group(1)
    value = re.sub(r"\\(.)", lambda escape: {"s": " ", "n": "\n", "t": "\t", "r": "\r"}.get(
        escape.group(1), escape.group(1)), value)
    words = []
    for quoted, plain in re.findall(r'"((?:[^"\\]|\\.)*)"|(\S+)', value):
        words.append(re.sub(r'\\([\\"`$])', r"\1", quoted) if not plain else plain)
    command = []
    for word in words:
        command += files if word == "%F" else [word]
    return command


@unittest.skipIf(cliSupport.ON_WINDOWS, "the Windows program travels as a zip")
class Install(PackagingTestCase):
    def test_installs_the_program_and_its_manual_page(self):
        prefix = os.path.join(self.root, "prefix")
        subprocess.run([CMAKE, "--install", BUILD_DIR, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        self.assertEqual(installed_files(prefix), INSTALLED)
        self.assert_converts_as_built(os.path.join(prefix, "bin", "trevanto"))

    def test_the_manual_page_renders_without_warnings(self):
        page = os.path.join(SOURCE_DIR, "doc", "trevanto.1")
        groff = subprocess.run(["groff", "-ww", "-z", "-man", page], stderr=subprocess.PIPE)
        self.assertEqual((groff.returncode, groff.stderr), (0, b""))
        man = subprocess.run(["man", "--warnings", "-l", page], stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, env={**os.environ, "MANWIDTH": "80"})
        self.assertEqual((man.returncode, man.stderr), (0, b""))
        whatis = subprocess.run(["lexgrog", page], stdout=subprocess.PIPE)
        self.assertEqual(whatis.stdout.decode().split(": ", 1)[1].strip(),
                         '"trevanto - convert PalmDoc, EPUB and FictionBook e-books, web pages and '
                         'texts into HDB files"')

    def test_the_manual_page_names_every_message_and_key_word(self):
        with open(os.path.join(SOURCE_DIR, "doc", "trevanto.1")) as page:
            text = page.read().replace("\\-", "-")
        for needed in ["created.", "not found", "is not a regular file", "error: cannot open",
                       "matches no file", "error: invalid .pdb file", "error: cannot write",
                       "already exists", "is too large", "error: could not keep",
                       "books converted: ", "no books here",
                       "error: no file dialog could be shown",
                       "error: cannot read the current directory", "would be its own output",
                       "would have its output outside its folder",
                       "was already made by", "not converted: ", "is not a book", "was named before", "--quiet", "--owner", "--skip-existing", "passed over", "error: out of memory",
                       "error: could not read", "is write-protected", "cannot read the folder",
                       "Your command syntax is incorrect.", "allpdb", "alltxt", "palmall",
                       "-h", "--help", "--version", "not valid UTF-16", "not valid UTF-32", "is not a text", "note: no program could be started to open",
                       ".SH EXIT STATUS", ".SH FILES", ".SH OWNER"]:
            with self.subTest(needed):
                self.assertIn(needed, text)


@unittest.skipIf(cliSupport.ON_WINDOWS, "a Debian package holds the Linux program")
class DebianPackage(PackagingTestCase):
    def setUp(self):
        super().setUp()
        self.package_file = self.package("DEB")
        self.unpacked = os.path.join(self.root, "unpacked")
        subprocess.run(["dpkg-deb", "-x", self.package_file, self.unpacked], check=True)

    def unpacked_path(self, name):
        return os.path.join(self.unpacked, "usr", name)

    def test_the_unpacked_package_converts_the_sample(self):
        fields = subprocess.run(["dpkg-deb", "--field", self.package_file, "Package", "Depends",
                                 "Recommends"], stdout=subprocess.PIPE, check=True).stdout.decode()
        self.assertIn("Package: trevanto", fields)
        self.assertIn("libc6", fields)
        self.assertIn("Recommends: xdg-utils, zenity | kdialog", fields)
        self.assertEqual(installed_files(self.unpacked), ["usr/" + name for name in INSTALLED])
        self.assert_converts_as_built(self.unpacked_path("bin/trevanto"))

    @unittest.skipUnless(shutil.which("lintian"), "lintian is not installed")
    def test_lintian_reports_no_error_and_no_warning(self):
        lintian = subprocess.run(["lintian", "-E", "--pedantic", self.package_file],
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        tags = lintian.stdout.decode().splitlines()
        self.assertEqual([tag for tag in tags if not tag.startswith(("I:", "N:"))], [])

    @unittest.skipIf(cliSupport.SANITIZED, "the sanitizers' own build")
    def test_the_program_is_hardened_as_debian_builds_are(self):
        program = self.unpacked_path("bin/trevanto")
        dynamic = subprocess.run(["readelf", "-d", "-l", program], stdout=subprocess.PIPE,
                                 check=True).stdout.decode()
        self.assertRegex(dynamic, r"Elf file type is DYN")
        self.assertRegex(dynamic, r"GNU_RELRO")
        self.assertRegex(dynamic, r"\(FLAGS\)\s+BIND_NOW")
        self.assertRegex(dynamic, r"\(FLAGS_1\)\s+Flags: NOW PIE")
        symbols = subprocess.run(["nm", "-D", program], stdout=subprocess.PIPE,
                                 check=True).stdout.decode()
        self.assertIn("__stack_chk_fail", symbols)
        self.assertRegex(symbols, r"__\w+_chk@", "calls that the C library checks")

    def test_the_completion_offers_key_words_and_books(self):
        self.write("a.pdb", b"")
        self.write("b.txt", b"")
        self.write("c.doc", b"")
        self.write("d.fb2.zip", b"")
        self.write("e.HTML", b"")
        self.write("f.zip", b"")
        os.mkdir(self.path("allbooks"))
        script = self.unpacked_path("share/bash-completion/completions/trevanto")
        offered = {}
        for words in ["trevanto al", "trevanto -", "trevanto ", "trevanto a.pdb Reader "]:
            shown = subprocess.run(
                ["bash", "-c", f'source "{script}"; COMP_WORDS=({words}""); '
                 'COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _trevanto; '
                 'printf "%s\\n" "${COMPREPLY[@]}"; complete -p trevanto'],
                cwd=self.work, stdout=subprocess.PIPE, check=True).stdout.decode().splitlines()
            self.assertEqual(shown[-1], "complete -o filenames -F _trevanto trevanto")
            offered[words] = sorted(shown[:-1])
        self.assertEqual(offered["trevanto al"], ["all", "allbooks", "allpdb", "alltxt"])
        self.assertEqual(offered["trevanto -"],
                         ["--", "--desktop", "--encoding", "--help", "--output", "--owner",
                          "--quiet", "--skip-existing", "--version", "-h", "-o", "-q"])
        self.assertEqual(offered["trevanto "],
                         ["--", "--desktop", "--encoding", "--help", "--output", "--owner",
                          "--quiet", "--skip-existing", "--version", "-h", "-o", "-q", "a.pdb",
                          "all", "allbooks", "allpdb",
                          "alltxt", "b.txt", "d.fb2.zip", "e.HTML"])
        self.assertEqual(offered["trevanto a.pdb Reader "],
                         ["a.pdb", "allbooks", "b.txt", "d.fb2.zip", "e.HTML"])

    @unittest.skipUnless(shutil.which("desktop-file-validate"), "no desktop-file-validate")
    def test_the_desktop_entry_is_valid_and_offers_books(self):
        entry_file = self.unpacked_path("share/applications/trevanto.desktop")
        validated = subprocess.run(["desktop-file-validate", entry_file], stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT)
        self.assertEqual((validated.returncode, validated.stdout), (0, b""))
        with open(entry_file) as entry:
            text = entry.read()
        self.assertIn("\nTerminal=true\n", text)

    @unittest.skipUnless(shutil.which("gio") and shutil.which("update-desktop-database"),
                         "no gio to ask for the desktop's defaults")
    def test_the_desktop_entry_is_offered_for_books_and_imposed_on_no_text(self):
        # A copy of this machine's applications, without and then with the entry.
        share = os.path.join(self.root, "share")
        applications = os.path.join(share, "applications")
        shutil.copytree("/usr/share/applications", applications, symlinks=True)
        # The MIME types themselves come from the system; the entry counts only where its
        # program is on the PATH.
        env = {**os.environ, "XDG_DATA_DIRS": share + ":/usr/share",
               "PATH": self.unpacked_path("bin") + os.pathsep + os.environ.get("PATH", ""),
               "XDG_DATA_HOME": os.path.join(self.root, "home"),
               "XDG_CONFIG_HOME": os.path.join(self.root, "config"), "XDG_CONFIG_DIRS": self.root}

        def mime(kind):
            subprocess.run(["update-desktop-database", applications], check=True, env=env)
            return subprocess.run(["gio", "mime", kind], stdout=subprocess.PIPE, env=env,
                                  check=True).stdout.decode()

        text_before = mime("text/plain")
        html_before = mime("text/html")
        shutil.copy(self.unpacked_path("share/applications/trevanto.desktop"), applications)
        self.assertEqual(mime("text/plain"), text_before)
        self.assertNotIn("trevanto.desktop", text_before)
        for kind in ["application/x-aportisdoc", "application/epub+zip",
                     "application/x-fictionbook+xml", "application/x-zip-compressed-fb2"]:
            self.assertIn("trevanto.desktop", mime(kind))
        # Other books kept in Palm databases are not its to open.
        for kind in ["application/vnd.palm", "application/x-mobipocket-ebook"]:
            self.assertNotIn("trevanto.desktop", mime(kind))
        # Web pages are converted when named, but never taken from their browser or editor.
        self.assertEqual(mime("text/html"), html_before)

    def run_from_the_desktop(self, books):
        """Runs the desktop entry's command for `books` as a file manager runs it: from a folder
        of its own, in a terminal of its own, which closes when it ends; a prompt for a book is
        answered with an empty line. What the terminal showed by the time the run waited for
        Enter, and its status once Enter came."""
        os.makedirs(self.path("launcher"), exist_ok=True)
        with open(self.unpacked_path("share/applications/trevanto.desktop")) as entry:
            command = desktop_command(entry.read(), books)
        env = {**self.environment(),
               "PATH": os.path.dirname(self.unpacked_path("bin/trevanto")) + os.pathsep +
               self.environment()["PATH"]}
        main, terminal = pty.openpty()
        # The terminal is the run's own, as a terminal emulator makes it.
        shell = subprocess.Popen(command, cwd=self.path("launcher"), env=env, stdin=terminal,
                                 stdout=terminal, stderr=terminal, start_new_session=True,
                                 preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
        os.close(terminal)
        self.addCleanup(os.close, main)
        shown = b""
        deadline = time.monotonic() + 60
        answered = False
        while b"Press Enter to close this window." not in shown:
            self.assertLess(time.monotonic(), deadline, shown)
            if select.select([main], [], [], 1)[0]:
                shown += os.read(main, 4096)
            if b"(empty to cancel): " in shown and not answered:
                os.write(main, b"\n")
                answered = True
        # It waits, reading the terminal, until Enter comes.
        while not reading_its_terminal(shell.pid):
            self.assertLess(time.monotonic(), deadline)
            self.assertIsNone(shell.poll(), shown)
            time.sleep(0.05)
        os.write(main, b"\n")
        status = shell.wait(timeout=60)
        self.assertEqual(self.files(self.path("launcher")), [])
        return shown.replace(b"\r\n", b"\n"), status

    def test_started_from_the_desktop_each_book_is_converted_in_its_folder(self):
        # Each result lands beside its book, whatever its folders are called, and what the run
        # printed stays, a failure too, until Enter is pressed; one count closes a run of several.
        folders = ["books", "palmall", "old.txt files", "line\nend"]
        for folder in folders:
            os.mkdir(self.path(folder))
        self.write("books/book.pdb", sample_book())
        self.write("palmall/mine.pdb", sample_book())
        self.write("old.txt files/mine.pdb", sample_book(name=b"Other"))
        self.write("line\nend/notes.txt", b"Opened from the desktop.\n")
        books = [self.path(name) for name in ["books/book.pdb", "palmall/mine.pdb",
                                              "old.txt files/mine.pdb", "line\nend/notes.txt",
                                              "gone.pdb"]]
        shown, status = self.run_from_the_desktop(books)
        shown_name = self.path("line\\nend/notes.hdb").encode()
        self.assertEqual(shown, self.path("books/book.hdb").encode() + b" created.\n"
                         + self.path("palmall/mine.hdb").encode() + b" created.\n"
                         + self.path("old.txt files/mine.hdb").encode() + b" created.\n"
                         + b"\n" + shown_name + b" created.\n"
                         + f"error: {self.path('gone.pdb')} not found\n".encode()
                         + b"books converted: 4, not converted: 1\n"
                         + f"not converted: {self.path('gone.pdb')}\n".encode()
                         + b"\nPress Enter to close this window.\n")
        self.assertEqual(status, 1)
        self.assertEqual(self.files(self.path("books")), ["book.hdb", "book.pdb"])
        self.assertEqual(self.files(self.path("palmall")), ["mine.hdb", "mine.pdb"])
        self.assertEqual(self.files(self.path("old.txt files")), ["mine.hdb", "mine.pdb"])
        self.assertEqual(self.files(self.path("line\nend")), ["notes.hdb", "notes.txt"])
        self.assert_not_handed_off()

    def test_started_from_the_desktop_with_one_book_it_hands_it_off(self):
        os.mkdir(self.path("books"))
        self.write("books/book.pdb", sample_book())
        shown, status = self.run_from_the_desktop([self.path("books/book.pdb")])
        self.assertEqual((shown, status), (self.path("books/book.hdb").encode()
                                           + b" created.\n\nPress Enter to close this window.\n", 0))
        self.assert_handed_off(self.path("books/book.hdb"))

    def test_started_from_the_menu_it_asks_for_a_book(self):
        self.write("book.pdb", sample_book())
        # No display here: the terminal is asked; an empty answer cancels.
        shown, status = self.run_from_the_desktop([])
        self.assertEqual((shown, status), (b"trevanto: file to convert (empty to cancel): \n"
                                           b"\nPress Enter to close this window.\n", 1))

    @unittest.skipUnless(shutil.which("update-mime") and shutil.which("run-mailcap"),
                         "no mailcap package")
    def test_the_mailcap_entry_made_from_the_desktop_entry_runs(self):
        # Debian's own update-mime makes the entry, here from the package's desktop entry alone.
        mailcap = os.path.join(self.root, "mailcap")
        with open("/usr/sbin/update-mime") as tool:
            script = tool.read()
        for name, value in [("mailcap", mailcap), ("mimedir", self.path("no-packages")),
                            ("appsdir", self.unpacked_path("share/applications")),
                            ("orderfile", self.path("no-order")), ("conffile", self.path("no-conf"))]:
            script = re.sub(rf'^my \${name}\s*=.*$', f'my ${name} = "{value}";', script, flags=re.M)
        os.mkdir(self.path("no-packages"))
        subprocess.run(["perl", "-"], input=script.encode(), check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(mailcap) as made:
            entries = made.read()
        self.assertIn("application/x-aportisdoc; trevanto --desktop %s; needsterminal", entries)
        os.mkdir(self.path("Books and more"))
        book = self.path("Books and more/book.pdb")
        self.write(book, sample_book())
        env = {**self.environment(), "MAILCAPS": mailcap,
               "PATH": os.path.dirname(self.unpacked_path("bin/trevanto")) + os.pathsep +
               self.environment()["PATH"]}
        main, terminal = pty.openpty()
        viewer = subprocess.Popen(["run-mailcap", "--action=view", "application/x-aportisdoc:" + book],
                                  cwd=self.root, env=env, stdin=terminal, stdout=terminal,
                                  stderr=terminal, start_new_session=True)
        os.close(terminal)
        self.addCleanup(os.close, main)
        shown = b""
        deadline = time.monotonic() + 60
        while b"Press Enter" not in shown:
            self.assertLess(time.monotonic(), deadline, shown)
            if select.select([main], [], [], 1)[0]:
                shown += os.read(main, 4096)
        os.write(main, b"\n")
        self.assertEqual(viewer.wait(timeout=60), 0, shown)
        self.assertIn(b"book.hdb created.", shown)
        self.assertEqual(self.files(os.path.dirname(book)), ["book.hdb", "book.pdb"])


def reading_its_terminal(pid):
    """True while the process waits in a read of its standard input."""
    try:
        with open(f"/proc/{pid}/syscall") as call:
            number, first = call.read().split()[:2]
    except (OSError, ValueError):
        return False
    return number == str(READ_CALL) and int(first, 16) == 0


# The number of read(2) on this machine's own architecture.
READ_CALL = {"x86_64": 0, "aarch64": 63}.get(os.uname().machine, 3)


@unittest.skipUnless(cliSupport.ON_WINDOWS, "the zip holds the Windows program")
class WindowsZip(PackagingTestCase):
    def test_the_zip_holds_the_program_and_a_text_that_runs(self):
        unpacked = os.path.join(self.root, "unpacked")
        with zipfile.ZipFile(self.package("ZIP")) as archive:
            self.assertEqual(sorted(archive.namelist()),
                             ["LICENSE.txt", "trevanto.exe", "trevanto.txt"])
            archive.extractall(unpacked)
        with open(os.path.join(unpacked, "trevanto.txt"), "rb") as text:
            content = text.read()
        self.assertIn(b"trevanto all ", content)
        self.assertIn(b"shell:sendto", content)
        self.assertNotIn(b"\n", content.replace(b"\r\n", b""), "Windows line ends throughout")
        with open(os.path.join(unpacked, "LICENSE.txt"), "rb") as licence:
            self.assertTrue(licence.read().startswith(b"MIT License\r\n"))
        self.assert_converts_as_built(os.path.join(unpacked, "trevanto.exe"))

    @unittest.skipUnless(shutil.which("x86_64-w64-mingw32-objdump"), "no objdump for Windows")
    def test_the_program_carries_its_icon_and_the_projects_version(self):
        headers = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", cliSupport.BINARY],
                                 stdout=subprocess.PIPE, check=True).stdout.decode()
        resources = headers.split("Resource Directory section", 1)[-1]
        # Resource types 3 and 14 (the icon's images and their group), 16 (the version) and 24
        # (the manifest).
        kinds = set(re.findall(r"^0\w\w   Entry: ID: 0x(\w+)", resources, re.M))
        self.assertEqual(kinds, {"000003", "00000e", "000010", "000018"})
        version = re.search(rb"TREVANTO V\. ([\d.]+):", cliSupport.USAGE).group(1).decode()
        with open(cliSupport.BINARY, "rb") as program:
            content = program.read()
        self.assertIn(f'name="trevanto" version="{version}.0.0"'.encode(), content)
        for field in [b"FileVersion", b"ProductVersion"]:
            at = content.find(field.decode().encode("utf-16-le"))
            shown = content[at:at + 80].decode("utf-16-le", "replace")
            self.assertIn(version, shown, field)

    def test_the_program_loads_anywhere_and_runs_no_data(self):
        headers = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", cliSupport.BINARY],
                                 stdout=subprocess.PIPE, check=True).stdout.decode()
        characteristics = headers.split("DllCharacteristics", 1)[1].split("SizeOfStackReserve")[0]
        for flag in ["HIGH_ENTROPY_VA", "DYNAMIC_BASE", "NX_COMPAT"]:
            self.assertIn(flag, characteristics)
        self.assertNotIn("libssp", headers, "one self-contained program")


if __name__ == "__main__":
    cliSupport.main()
