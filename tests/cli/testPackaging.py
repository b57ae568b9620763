"""The program as it is installed and packaged: `cmake --install` with its manual page, the
Debian package, and the zip of the Windows program. Each installed or unpacked program must
convert the bundled sample exactly as the built one does."""

import os
import shutil
import subprocess
import unittest
import zipfile

import cliSupport
from cliSupport import CliTestCase

BUILD_DIR = os.environ.get("TREVANTO_BUILD_DIR", "")
SOURCE_DIR = os.environ.get("TREVANTO_SOURCE_DIR", "")
CMAKE = os.environ.get("TREVANTO_CMAKE", "cmake")
CPACK = os.environ.get("TREVANTO_CPACK", "cpack")


class PackagingTestCase(CliTestCase):
    def sample_hdb(self, program):
        """Converts a copy of the bundled sample with `program`; returns the HDB file's bytes."""
        shutil.copy(os.path.join(SOURCE_DIR, "examples", "fables.pdb"), self.path("fables.pdb"))
        result = self.run_trevanto("fables.pdb", program=program)
        self.assertEqual(result.stdout, b"fables.hdb created.\r\n")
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


@unittest.skipIf(cliSupport.ON_WINDOWS, "the Windows program travels as a zip")
class Install(PackagingTestCase):
    def test_installs_the_program_and_its_manual_page(self):
        prefix = os.path.join(self.root, "prefix")
        subprocess.run([CMAKE, "--install", BUILD_DIR, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        self.assertEqual(installed_files(prefix),
                         ["bin/trevanto", "share/man/man1/trevanto.1"])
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
                         '"trevanto - convert PalmDoc e-books and text files into HDB files"')

    def test_the_manual_page_names_every_message_and_key_word(self):
        with open(os.path.join(SOURCE_DIR, "doc", "trevanto.1")) as page:
            text = page.read().replace("\\-", "-")
        for needed in ["created.", "error: file not found", "error: invalid .pdb file",
                       "error: output file not found", "already exists", "is too large",
                       "error: could not write", "problem opening files",
                       "error: cannot read the current directory", "would be its own output",
                       "would have its output outside its folder",
                       "was already made by this run", "error: out of memory",
                       "error: could not read", "is write-protected", "cannot read the folder",
                       "Your command syntax is incorrect.", "allpdb", "alltxt", "palmall",
                       "-h", "--version", ".SH EXIT STATUS", ".SH FILES", ".SH OWNER"]:
            with self.subTest(needed):
                self.assertIn(needed, text)


@unittest.skipIf(cliSupport.ON_WINDOWS, "a Debian package holds the Linux program")
class DebianPackage(PackagingTestCase):
    def test_the_unpacked_package_converts_the_sample(self):
        package = self.package("DEB")
        fields = subprocess.run(["dpkg-deb", "--field", package, "Package", "Depends"],
                                stdout=subprocess.PIPE, check=True).stdout.decode()
        self.assertIn("Package: trevanto", fields)
        self.assertIn("libc6", fields)
        unpacked = os.path.join(self.root, "unpacked")
        subprocess.run(["dpkg-deb", "-x", package, unpacked], check=True)
        self.assertEqual(installed_files(unpacked),
                         ["usr/bin/trevanto", "usr/share/man/man1/trevanto.1"])
        self.assert_converts_as_built(os.path.join(unpacked, "usr", "bin", "trevanto"))


@unittest.skipUnless(cliSupport.ON_WINDOWS, "the zip holds the Windows program")
class WindowsZip(PackagingTestCase):
    def test_the_zip_holds_the_program_and_a_text_that_runs(self):
        unpacked = os.path.join(self.root, "unpacked")
        with zipfile.ZipFile(self.package("ZIP")) as archive:
            self.assertEqual(sorted(archive.namelist()), ["trevanto.exe", "trevanto.txt"])
            archive.extractall(unpacked)
        with open(os.path.join(unpacked, "trevanto.txt"), "rb") as text:
            content = text.read()
        self.assertIn(b"trevanto all ", content)
        self.assertNotIn(b"\n", content.replace(b"\r\n", b""), "Windows line ends throughout")
        self.assert_converts_as_built(os.path.join(unpacked, "trevanto.exe"))


if __name__ == "__main__":
    cliSupport.main()
