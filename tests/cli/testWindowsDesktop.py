"""The Windows program as a desktop user meets it: started by a double click or by a file
dropped on it, in a console of its own; books held open by another program; names pasted with
a space or a dot at the end. Exits with 77 for the POSIX program."""

import glob
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import cliSupport
from cliSupport import (EOL, CliTestCase, build_pdb, created, doc_header, hdb_book_name,
                        sample_book, summary, windows_path)

ASKS_FOR_A_KEY = "Press any key to close this window."
BUILD_DIR = os.environ.get("TREVANTO_BUILD_DIR", "")
CLASSES = r"HKCU\Software\Classes"


class WindowsDesktop(CliTestCase):
    def helper(self, *arguments, display=None):
        env = self.environment()
        if display:
            env["DISPLAY"] = display
        completed = subprocess.run(cliSupport.PREFIX + [cliSupport.WINDOWS_HELPER, *arguments],
                                   cwd=self.work, env=env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, timeout=120)
        return completed.stdout.decode().replace("\r", ""), completed.returncode

    def console_window_display(self):
        """The display on which wine's console windows take keys; the test is skipped without."""
        display = cliSupport.wine_display()
        if not display:
            self.skipTest("no display for wine's console window")
        # The helper, waiting for a key as the program should, shows whether wine's console
        # window takes keys on this display at all.
        helper = windows_path(cliSupport.WINDOWS_HELPER)
        shown, _ = self.helper("ownconsole", f'"{helper}" askkey', display=display)
        lines = shown.split("\n")
        if ASKS_FOR_A_KEY not in lines or lines[-2] != "ended 0":
            self.skipTest("wine's console window takes no keys here: " + shown)
        return display

    def test_a_console_of_its_own_stays_open_until_a_key_is_pressed(self):
        display = self.console_window_display()
        self.write("book.pdb", sample_book())
        self.write("bad.pdb", b"no book")
        program = windows_path(cliSupport.BINARY)
        cases = [("book.pdb", "book.hdb created.", 0),
                 ("bad.pdb", "error: invalid .pdb file bad.pdb", 1)]
        for name, message, status in cases:
            with self.subTest(name):
                shown, _ = self.helper("ownconsole", f'"{program}" {name}', display=display)
                lines = shown.split("\n")
                self.assertIn(message, lines)
                self.assertIn(ASKS_FOR_A_KEY, lines)
                self.assertLess(lines.index(message), lines.index(ASKS_FOR_A_KEY))
                self.assertEqual(lines[-2], f"ended {status}", shown)

    def test_started_by_the_desktop_a_texts_hdb_lands_beside_it(self):
        # A drop, Send To or Open with: a console window of the program's own, and the book by
        # its full path. Started without a window, as a program that runs console tools quietly
        # starts it, it works in the folder it was started in, as from a console.
        display = self.console_window_display()
        os.mkdir(self.path("texts"))
        self.write("texts/notes.txt", b"Dropped on the program.\r\n")
        program = windows_path(cliSupport.BINARY)
        text = windows_path(self.path("texts/notes.txt"))
        shown, _ = self.helper("ownconsole", f'"{program}" "{text}"', display=display)
        self.assertIn(text[:-3] + "hdb created.", shown.split("\n"))
        self.assertEqual(self.files(self.path("texts")), ["notes.hdb", "notes.txt"])
        self.assertEqual(self.files(), ["texts"])
        shown, _ = self.helper("nowindow", f'"{program}" "{text}"')
        self.assertEqual(shown, "ended 0\n")
        self.assertEqual(self.files(), ["notes.hdb", "texts"])

    # The installer.

    def wine(self, *command):
        """Runs a program of wine's own, such as reg or msiexec; its output and its status.
        Without wine's menu builder, which would copy the Start menu's shortcuts into this
        machine's own desktop menus, and take them away only after the uninstall."""
        env = self.environment()
        env["WINEDLLOVERRIDES"] = env.get("WINEDLLOVERRIDES", "") + ";winemenubuilder.exe=d"
        done = subprocess.run(cliSupport.PREFIX + list(command), env=env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=300)
        return done.stdout.decode(errors="replace").replace("\r", ""), done.returncode

    def registry_value(self, key, name=None):
        """The text of the value `name` of `key`, its default value without a name; None where
        there is no such value."""
        shown, status = self.wine("reg", "query", key, *(["/v", name] if name else ["/ve"]))
        found = re.search(r"\sREG_\w+(.*)$", shown, re.M)
        return found.group(1).strip() if status == 0 and found else None

    def user_folder(self, name):
        """The Unix path of the user's folder that Windows calls `name` ("SendTo")."""
        windows = self.registry_value(
            r"HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders", name)
        unix, _ = self.wine("winepath", "-u", windows)
        return unix.strip()

    def traces(self):
        """Whatever of trevanto's the user's application folders and registry hold."""
        found = [os.path.join(folder, name)
                 for top in [self.user_folder("AppData"), self.user_folder("Local AppData")]
                 for folder, folders, files in os.walk(top)
                 for name in folders + files if "trevanto" in name.lower()]
        # Also once the test's own folders have gone, as the uninstall that cleans up after it.
        with tempfile.TemporaryDirectory() as folder:
            exported = os.path.join(folder, "user.reg")
            _, status = self.wine("reg", "export", "HKCU", windows_path(exported), "/y")
            self.assertEqual(status, 0)
            with open(exported, encoding="utf-16") as registry:
                found += [line for line in registry if "trevanto" in line.lower()]
        return found

    def uninstall_entry(self):
        """The values of trevanto's entry in Apps & Features, by name, wherever the installer
        keeps it (wine keeps a user's entries with the machine's)."""
        for root in ["HKCU", "HKLM"]:
            shown, _ = self.wine("reg", "query",
                                 root + r"\Software\Microsoft\Windows\CurrentVersion\Uninstall",
                                 "/s")
            for entry in re.split(r"\n(?=HKEY_)", shown):
                values = dict(re.findall(r"^[ \t]+(\w+)[ \t]+REG_\w+[ \t]*(.*?)[ \t]*$", entry, re.M))
                if values.get("DisplayName") == "trevanto":
                    return values
        return {}

    def installed_products(self):
        """How many entries Apps & Features shows for trevanto."""
        count = 0
        for root in ["HKCU", "HKLM"]:
            shown, _ = self.wine("reg", "query",
                                 root + r"\Software\Microsoft\Windows\CurrentVersion\Uninstall",
                                 "/s")
            count += len(re.findall(r"^[ \t]+DisplayName[ \t]+REG_\w+[ \t]*trevanto[ \t]*$",
                                    shown, re.M))
        return count

    def uninstall(self, installer, programs_was_there):
        _, status = self.wine("msiexec", "/x", installer, "/qn")
        self.assertEqual(status, 0)
        self.assertEqual(self.traces(), [])
        programs = os.path.join(self.user_folder("Local AppData"), "Programs")
        self.assertEqual(os.path.exists(programs), programs_was_there)

    def test_the_installer_puts_the_program_at_hand_and_takes_all_of_it_away(self):
        installers = glob.glob(os.path.join(BUILD_DIR, "trevanto-*.msi"))
        if not installers:
            self.skipTest("no installer was built: wixl is missing")
        installer = windows_path(installers[0])
        self.assertEqual(self.traces(), [])
        programs = os.path.join(self.user_folder("Local AppData"), "Programs")
        self.addCleanup(self.uninstall, installer, os.path.exists(programs))
        self.assertEqual(self.wine("msiexec", "/i", installer, "/qn")[1], 0)

        folder = os.path.join(programs, "trevanto")
        self.assertEqual(self.files(folder), ["LICENSE.txt", "trevanto.exe", "trevanto.txt"])
        # Apps & Features offers no Modify or Repair for a program of one part.
        entry = self.uninstall_entry()
        self.assertEqual((entry.get("NoModify"), entry.get("NoRepair")), ("0x1", "0x1"))
        command = self.registry_value(CLASSES + r"\Applications\trevanto.exe\shell\open\command")
        program = re.fullmatch(r'"(.+\\trevanto\.exe)" "%1"', command or "")
        self.assertTrue(program, command)
        for extension in [".pdb", ".txt", ".epub", ".fb2", ".html", ".htm", ".xhtml"]:
            with self.subTest(extension):
                self.assertEqual(self.registry_value(
                    CLASSES + r"\Applications\trevanto.exe\SupportedTypes", extension), "")
                self.assertIsNotNone(self.registry_value(
                    CLASSES + rf"\{extension}\OpenWithList\trevanto.exe"))
                # Offered, never made the program that opens them.
                self.assertNotIn("trevanto", self.registry_value(CLASSES + "\\" + extension) or "")

        # The installed program writes what the built one writes.
        self.write("book.pdb", sample_book())
        installed = os.path.join(folder, "trevanto.exe")
        written = []
        for which in [installed, cliSupport.BINARY]:
            result = self.run_trevanto("book.pdb", program=which)
            self.assertEqual((result.stdout, result.status), (created("book.hdb"), 0))
            written.append(self.read("book.hdb"))
            os.remove(self.path("book.hdb"))
        self.assertEqual(written[0], written[1])

        # Send To, on a text and a database of two folders, as Explorer starts its shortcut.
        shown, _ = self.helper("shortcut", windows_path(self.user_folder("SendTo")) +
                               "\\trevanto.lnk")
        self.assertEqual(shown.strip().lower(), program.group(1).lower())
        display = self.console_window_display()
        for name in ["texts", "books"]:
            os.mkdir(self.path(name))
        self.write("texts/notes.txt", b"Sent to trevanto.\r\n")
        self.write("books/book.pdb", sample_book())
        books = " ".join(f'"{windows_path(self.path(name))}"'
                         for name in ["texts/notes.txt", "books/book.pdb"])
        shown, _ = self.helper("ownconsole", f'"{shown.strip()}" {books}', display=display)
        self.assertIn("books converted: 2, not converted: 0", shown.split("\n"))
        self.assertEqual(self.files(self.path("texts")), ["notes.hdb", "notes.txt"])
        self.assertEqual(self.files(self.path("books")), ["book.hdb", "book.pdb"])

    @unittest.skipUnless(shutil.which("wixl"), "no wixl to rebuild the installer")
    def test_a_rebuilt_installer_of_the_same_version_replaces_the_installed_one(self):
        installers = glob.glob(os.path.join(BUILD_DIR, "trevanto-*.msi"))
        if not installers:
            self.skipTest("no installer was built")
        version = re.search(r"trevanto-(.+)\.msi$", installers[0]).group(1)
        parts = (version.split(".") + ["0", "0"])[:3]
        above = ".".join(parts[:2] + [str(int(parts[2]) + 1)])
        # The same files and version, built again, as a rebuild gets a new product code. Kept
        # until it is uninstalled, after the test's folder goes.
        kept = tempfile.mkdtemp(prefix="trevanto_msi_")
        self.addCleanup(shutil.rmtree, kept, ignore_errors=True)
        rebuilt = os.path.join(kept, "rebuilt.msi")
        subprocess.run(["wixl", "-a", "x64", "-D", f"Version={version}", "-D",
                        f"UpgradeBelow={above}", "-D", "Program=trevanto.exe", "-D",
                        "License=LICENSE.txt", "-D", "Readme=trevanto.txt", "-D",
                        "Icon=trevanto.ico", "-o", rebuilt,
                        os.path.join(os.environ["TREVANTO_SOURCE_DIR"], "packaging",
                                     "trevanto.wxs")],
                       cwd=os.path.join(BUILD_DIR, "installer"), check=True,
                       stdout=subprocess.DEVNULL)
        programs = os.path.join(self.user_folder("Local AppData"), "Programs")
        self.addCleanup(self.uninstall, windows_path(rebuilt), os.path.exists(programs))
        for installer in [installers[0], rebuilt]:
            self.assertEqual(self.wine("msiexec", "/i", windows_path(installer), "/qn")[1], 0)
        self.assertEqual(self.installed_products(), 1)

    def test_a_console_without_a_window_is_nobodys_and_the_run_ends_by_itself(self):
        # As a program that starts console tools quietly starts it: nobody could press a key.
        self.write("book.pdb", sample_book())
        program = windows_path(cliSupport.BINARY)
        shown, _ = self.helper("nowindow", f'"{program}" book.pdb')
        self.assertEqual(shown, "ended 0\n")
        self.assertEqual(self.files(), ["book.hdb", "book.pdb"])

    def test_ctrl_c_takes_the_files_being_written_with_the_run(self):
        display = cliSupport.wine_display()
        if not display:
            self.skipTest("no display for wine's console window")
        words = [b"book", b"river", b"night", b"lantern", b"\r\n", b"chapter", b"letter"]
        draw = random.Random(3)
        self.write("notes.txt", b" ".join(draw.choice(words) for _ in range(4000000)))
        self.write("book.pdb", build_pdb([doc_header(1, 0, 60)] +
                                         [os.urandom(1 << 20) for _ in range(60)]))
        program = windows_path(cliSupport.BINARY)
        # A batch's HDB files wait together for their names: none has its name yet.
        for source in ["notes.txt", "book.pdb", "all"]:
            with self.subTest(source):
                # On a busy machine the run may end before the helper sees its temporary file,
                # or Ctrl+C may reach it only once its HDB file is complete: such a run is tried
                # again, until one is interrupted while it writes. A temporary file that any run
                # leaves stays, for the test to find.
                for _ in range(5):
                    self.write("book.hdb", b"the old HDB file")
                    if os.path.exists(self.path("notes.hdb")):
                        os.remove(self.path("notes.hdb"))
                    shown, _ = self.helper("interrupt", f'"{program}" {source}', display=display)
                    finished = (self.read("book.hdb") != b"the old HDB file"
                                or os.path.exists(self.path("notes.hdb")))
                    if shown == "ended\n" and not finished:
                        break
                self.assertEqual(shown, "ended\n")
                self.assertEqual(self.files(), ["book.hdb", "book.pdb", "notes.txt"])
                self.assertEqual(self.read("book.hdb"), b"the old HDB file")

    def test_a_batch_writes_the_files_the_linux_program_writes(self):
        linux = os.path.join(os.environ.get("TREVANTO_SOURCE_DIR", ""), "build", "default",
                             "trevanto")
        if not os.access(linux, os.X_OK):
            self.skipTest("no Linux program built beside this one")
        draw = random.Random(4)
        books = {f"b{number:02}.pdb": build_pdb(
            [doc_header(1, 4096, 1), bytes(draw.getrandbits(8) for _ in range(4096))],
            name=f"Book {number}".encode()) for number in range(40)}
        books.update({f"t{number}.txt": f"Text {number}.\r\n".encode() * 500 for number in range(3)})
        there = os.path.join(self.root, "linux")
        os.mkdir(there)
        for name, content in books.items():
            self.write(name, content)
            with open(os.path.join(there, name), "wb") as out:
                out.write(content)
        self.assertEqual(self.run_trevanto("all").status, 0)
        subprocess.run([linux, "all"], cwd=there, env=self.environment(), check=True,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        self.assertEqual(self.files(), sorted(os.listdir(there)))
        for name in self.files():
            with open(os.path.join(there, name), "rb") as made:
                self.assertTrue(self.read(name) == made.read(), name)

    def test_a_batch_passes_over_a_book_another_program_holds(self):
        for name in ["a.pdb", "b.pdb", "c.pdb"]:
            self.write(name, sample_book())
        program = windows_path(cliSupport.BINARY)
        shown, status = self.helper("locked", "b.pdb", f'"{program}" all')
        lines = [re.escape(f"{name[:-3]}hdb created.") if name != "b.pdb"
                 else r"error: cannot open b\.pdb: it is in use by another program"
                 for name in self.book_order() if name.endswith(".pdb")]
        self.assertRegex(shown, r"\A" + r"\n".join(lines) +
                         r"\nbooks converted: 2, not converted: 1\nnot converted: b\.pdb\n\Z")
        self.assertEqual(status, 1)
        self.assertEqual(self.files(), ["a.hdb", "a.pdb", "b.pdb", "c.hdb", "c.pdb"])

    def test_a_book_another_program_holds_is_reported_not_replaced_by_another(self):
        self.write("a.pdb", sample_book())
        os.mkdir(self.path("Small"))
        self.write("Small/book.pdb", sample_book())
        program = windows_path(cliSupport.BINARY)
        shown, status = self.helper("locked", "Small\\book.pdb", f'"{program}" Small\\book.pdb')
        self.assertEqual(shown, "error: cannot open Small\\book.pdb: it is in use by another program\n")
        self.assertEqual(status, 1)
        self.assertEqual(self.files(), ["Small", "a.pdb"])
        self.assertEqual(self.files(self.path("Small")), ["book.pdb"])
        self.assert_not_handed_off()

    def test_an_hdb_file_another_program_holds_is_told_in_use_and_kept(self):
        self.write("book.pdb", sample_book())
        self.write("book.hdb", b"shown by a reader")
        program = windows_path(cliSupport.BINARY)
        shown, status = self.helper("locked", "book.hdb", f'"{program}" book.pdb')
        self.assertEqual((shown, status),
                         ("error: cannot write book.hdb: it is in use by another program\n", 1))
        self.assertEqual(self.read("book.hdb"), b"shown by a reader")
        self.assertEqual(self.files(), ["book.hdb", "book.pdb"])

    def test_the_desktop_opens_the_file_just_written_not_a_namesake(self):
        # A stale namesake beside the program, where the shell may look first for a bare name.
        folder = os.path.join(self.root, "program")
        os.mkdir(folder)
        program = os.path.join(folder, "trevanto.exe")
        shutil.copy(cliSupport.BINARY, program)
        with open(os.path.join(folder, "book.hdb"), "wb") as stale:
            stale.write(b"stale")
        self.write("book.pdb", sample_book())
        result = self.run_trevanto("book.pdb", program=program)
        self.assertEqual((result.stdout, result.status), (b"book.hdb created.\r\n", 0))
        self.assert_handed_off("book.hdb")

    def test_the_book_is_shown_even_by_a_path_too_long_for_the_shell(self):
        # Folders within folders, until the HDB file's full path passes 300 characters.
        start = len(windows_path(self.work)) + 1
        folder = ""
        while start + len(folder) < 300:
            folder += "f" * 60 + "/"
        os.makedirs(self.path(folder))
        book = os.path.join(folder, "book.pdb")
        self.write(book, sample_book())
        result = self.run_trevanto(book.replace("/", "\\"))
        self.assertEqual(result.status, 0)
        self.assert_handed_off(book[:-3] + "hdb")
        with open(self.handoff_record + ".show") as shown:
            self.assertEqual(shown.read().split(), ["1", "1"], "shown as a window opens normally")

    def test_a_drop_of_several_books_converts_them_all(self):
        # Explorer passes every book dropped, or sent to the program, by its full path.
        os.mkdir(self.path("texts"))
        self.write("book.pdb", sample_book())
        self.write("texts/notes.txt", b"Some notes.\r\n")
        books = [windows_path(self.path("book.pdb")), windows_path(self.path("texts/notes.txt"))]
        result = self.run_trevanto(*books)
        self.assertEqual((result.stdout, result.status),
                         (created(books[0][:-3] + "hdb") + EOL + created("notes.hdb")
                          + summary(2, 0), 0))
        self.assertEqual(self.files(), ["book.hdb", "book.pdb", "notes.hdb", "texts"])
        self.assert_not_handed_off()

    def test_started_by_the_desktop_every_argument_is_a_book_and_a_folder_its_books(self):
        # Send To of a book, a picture and a book; of a folder; of a text 320 characters deep,
        # whose folder Windows would refuse to make the current one: each converted beside itself
        # by its full path, and no owner taken from what Explorer hands over.
        display = self.console_window_display()
        for folder in ["mixed", "sent", "sent/inner"]:
            os.mkdir(self.path(folder))
        self.write("mixed/a.pdb", sample_book())
        self.write("mixed/cover.jpg", b"\xff\xd8\xff")
        self.write("mixed/b.pdb", sample_book())
        self.write("sent/c.pdb", sample_book())
        self.write("sent/notes.txt", b"Sent with its folder.\r\n")
        self.write("sent/inner/skipped.pdb", sample_book())
        deep = ""
        while len(windows_path(self.path(deep))) < 320:
            deep += "d" * 60 + "/"
        os.makedirs(self.path(deep))
        self.write(deep + "deep.txt", b"Far down.\r\n")
        program = windows_path(cliSupport.BINARY)
        paths = [windows_path(self.path(name)) for name in ["mixed/a.pdb", "mixed/cover.jpg",
                                                             "mixed/b.pdb", "sent"]]
        shown, _ = self.helper("ownconsole", f'"{program}" ' + " ".join(f'"{p}"' for p in paths),
                               display=display)
        lines = shown.split("\n")
        self.assertIn(f"error: {paths[1]} is not a book", lines)
        self.assertIn("books converted: 4, not converted: 1", lines)
        self.assertEqual(lines[-2], "ended 1", shown)
        self.assertEqual(self.files(self.path("mixed")),
                         ["a.hdb", "a.pdb", "b.hdb", "b.pdb", "cover.jpg"])
        self.assertEqual(self.read("mixed/a.hdb")[32:33], b"<")
        self.assertEqual(self.files(self.path("sent")), ["c.hdb", "c.pdb", "inner", "notes.hdb",
                                                         "notes.txt"])
        self.assertEqual(self.files(self.path("sent/inner")), ["skipped.pdb"])
        text = windows_path(self.path(deep + "deep.txt"))
        shown, _ = self.helper("ownconsole", f'"{program}" "{text}"', display=display)
        self.assertEqual(shown.split("\n")[-2], "ended 0", shown)
        self.assertEqual(self.files(self.path(deep)), ["deep.hdb", "deep.txt"])
        # From a console, the owner rule stays.
        result = self.run_trevanto(paths[0], "cover.jpg")
        self.assertEqual(result.status, 0)
        self.assertEqual(self.read("mixed/a.hdb")[32:41], b"cover.jpg")

    def test_a_drive_relative_name_is_a_name_in_that_drives_folder(self):
        self.write("notes.txt", b"Some notes.\r\n")
        self.write("book.pdb", sample_book())
        result = self.run_trevanto("Z:notes.txt")
        self.assertEqual((result.stdout, result.status), (EOL + created("notes.hdb"), 0))
        self.assertEqual(hdb_book_name(self.read("notes.hdb")), b"notes".ljust(32, b"\0"))
        result = self.run_trevanto("Z:book.pdb")
        self.assertEqual((result.stdout, result.status), (created("Z:book.hdb"), 0))
        self.assertEqual(self.files(), ["book.hdb", "book.pdb", "notes.hdb", "notes.txt"])

    def test_dots_and_spaces_at_the_end_of_a_name_are_dropped_as_windows_drops_them(self):
        self.write("book.pdb", sample_book())
        self.write("notes.txt", b"Some notes.\r\n")
        cases = [("book.pdb ", b"book.hdb created.\r\n", "book.hdb"),
                 ("book.pdb. .", b"book.hdb created.\r\n", "book.hdb"),
                 ("notes.txt  ", b"\r\nnotes.hdb created.\r\n", "notes.hdb")]
        for argument, stdout, hdb in cases:
            with self.subTest(repr(argument)):
                result = self.run_trevanto(argument)
                self.assertEqual((result.stdout, result.status), (stdout, 0))
                self.assertEqual(self.files(), sorted(["book.pdb", "notes.txt", hdb]))
                os.remove(self.path(hdb))


if __name__ == "__main__":
    if not cliSupport.ON_WINDOWS:
        print("skipped: the Windows program's desktop")
        sys.exit(77)
    cliSupport.main()
