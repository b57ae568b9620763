"""Runs the built trevanto in a fresh directory and looks at what it leaves: its standard
output, byte for byte, its exit status, its files, and what it handed to the desktop.

The program to run comes from TREVANTO_BINARY, and TREVANTO_PREFIX may name a command to run it
with (such as wine), so that the same cases check every build. A fake desktop opener first on
PATH records each hand-off, so no test starts a real desktop program.
"""

import os
import re
import resource
import shlex
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest

BINARY = os.environ.get("TREVANTO_BINARY", "")
PREFIX = shlex.split(os.environ.get("TREVANTO_PREFIX", ""))
ON_WINDOWS = BINARY.lower().endswith(".exe")
# Set for builds under a sanitizer, whose runtime reserves more address space than any limit.
SANITIZED = os.environ.get("TREVANTO_SANITIZED") == "1"
# The Windows build's helper program: the "open" command registered for ".hdb" in the wine
# prefix, which records what it is handed, and a lister of folders in Windows' own order.
WINDOWS_HELPER = os.environ.get("TREVANTO_WINDOWS_HELPER", "")

# How the program ends its lines: Windows' own line end there, the POSIX one elsewhere.
EOL = b"\r\n" if ON_WINDOWS else b"\n"


def lines(text):
    """`text`, written with Windows' line ends, as the program writes it on this system."""
    return text.replace(b"\r\n", EOL)


USAGE = lines(
    b"\r\nTREVANTO V. 0.997:\r\n converts .txt, .pdb, .epub, .fb2 and .html files to .hdb files."
    b"\r\n\r\n"
    b"Usage: \r\n"
    b"   \"trevanto\"         for GUI mode. \r\n"
    b"   \"trevanto <filename>\" for converting a single .txt, .pdb, .epub, .fb2 (.fb2.zip)\r\n"
    b"                       or .html (.htm, .xhtml) file.\r\n"
    b"   \"trevanto all\"     for converting all .txt, .pdb, .epub and .fb2 (.fb2.zip) files\r\n"
    b"                       in the current directory; web pages only when named.\r\n"
    b"   \"trevanto allpdb\"   for converting all .pdb files in the current directory.\r\n"
    b"   \"trevanto alltxt\"   for converting all .txt files in the current directory.\r\n"
    b"   \"trevanto <option> <owner>\"   for processing files and editing\r\n"
    b"                       the owner field.\r\n"
    b"   \"trevanto  -h\"     for  this option display.\r\n\r\n"
    b"   \"trevanto --help\"   the same, as a success.\r\n"
    b"   \"trevanto --version\" for the program's name and version.\r\n"
    b"   \"trevanto <book> <book> ... <owner>\" for converting several books,\r\n"
    b"                       with the first further argument that is no book as the owner.\r\n"
    b"   \"trevanto '*.pdb'\"   for converting the books a pattern (*, ?, [) matches.\r\n"
    b"   \"trevanto palmall.txt\" for converting that text, then the whole directory.\r\n"
    b"   \"trevanto <folder>\"   for converting a folder's books, as \"all\" would there.\r\n"
    b"   \"trevanto -q ...\"     for printing only what failed and the closing lines.\r\n"
    b"   \"trevanto --skip-existing ...\" for passing over books older than their .hdb.\r\n"
    b"   \"trevanto --owner <owner> <book> ...\" for the owner said: every further\r\n"
    b"                       argument is a book. \"--\" ends the options.\r\n"
    b"   \"trevanto --encoding <name> ...\" for reading texts without a byte-order mark\r\n"
    b"                       in that encoding (windows-1252, GBK, Big5, Shift_JIS ...).\r\n"
    b"   \"trevanto -o <folder> ...\"  for writing the .hdb files into that folder.\r\n"
    b"   \"trevanto --desktop <book> ...\" for the desktop's start: every argument is a\r\n"
    b"                       book, converted beside itself; Enter closes the window.\r\n"
    b"\r\n"
)
SYNTAX_ERROR = lines(b"\r\n Your command syntax is incorrect.\r\n")

FAKE_OPENER = """#!/bin/sh
printf '%s\\n' "$@" >> "$TREVANTO_HANDOFF_RECORD.part"
mv "$TREVANTO_HANDOFF_RECORD.part" "$TREVANTO_HANDOFF_RECORD"
"""


def wine_display():
    """The X display that the Windows test run prepared wine on, or None."""
    try:
        with open(os.environ["TREVANTO_WINE_DISPLAY_FILE"]) as name:
            return name.read().strip()
    except (KeyError, OSError):
        return None


def windows_path(path):
    """The name under which a Windows program in the wine prefix sees a Unix path."""
    return "Z:" + path.replace("/", "\\")


def unix_path(path):
    """A path as a Windows program gives it, as a Unix path: relative ones stay relative."""
    if path[1:2] == ":":
        path = path[2:]
    return path.replace("\\", "/")


def doc_header(compression=2, text_length=0, record_count=0, record_size=4096):
    return struct.pack(">HHIHHI", compression, 0, text_length, record_count, record_size, 0)


def pdb_head(record_sizes, name=b"Test Book", type_=b"TEXt", creator=b"REAd"):
    """The header, record list and two zero bytes of a Palm database whose records, of
    `record_sizes`, follow them back to back, laid out as a PalmDoc writer lays it out."""
    header = struct.pack(">32sHHIIIIII4s4sIIH", name, 0, 0, 0, 0, 0, 0, 0, 0, type_, creator,
                         0, 0, len(record_sizes))
    offset = len(header) + 8 * len(record_sizes) + 2
    entries = b""
    for index, size in enumerate(record_sizes):
        entries += struct.pack(">II", offset, 0x406F8000 + index)
        offset += size
    return header + entries + b"\0\0"


def build_pdb(records, name=b"Test Book", type_=b"TEXt", creator=b"REAd"):
    """A Palm database holding `records`."""
    return pdb_head([len(record) for record in records], name, type_, creator) + b"".join(records)


def created(name):
    """What the program prints once the HDB file `name` is written."""
    return name.encode() + lines(b" created.\r\n")


def not_found(name):
    """What the program prints for a book that no file names."""
    return lines(f"error: {name} not found\r\n".encode())


def summary(converted, not_converted, *failed):
    """The line that ends a run over several books or a listing, and the names of the books
    `failed`, as they were named, that were not converted."""
    text = f"books converted: {converted}, not converted: {not_converted}\r\n"
    text += "".join(f"not converted: {name}\r\n" for name in failed)
    return lines(text.encode())


NO_BOOKS = lines(b"no books here\r\n")

# Stands in an expected output for the system's own words for a failure, which differ from one
# system to another ("Permission denied", "Access denied").
REASON = b"\0reason\0"


def output_pattern(expected):
    """A pattern that matches `expected`, each REASON in it standing for a reason."""
    return b"[^\r\n]+".join(re.escape(part) for part in expected.split(REASON))


# The names "--encoding" takes, each with the Python codec that reads a text as the program is
# to read it.
ENCODINGS = {
    "windows-1252": "cp1252",
    "ISO-8859-1": "latin-1",
    "ISO-8859-15": "iso8859_15",
    "windows-1251": "cp1251",
    "KOI8-R": "koi8_r",
    "GBK": "gbk",
    "GB18030": "gb18030",
    "Big5": "cp950",
    "Shift_JIS": "cp932",
}


def every_character(codec):
    """The bytes of a text in `codec` that holds each character it reads from one byte above
    ASCII or from two bytes, and for GB18030 four-byte characters through the Basic
    Multilingual Plane and beyond, 64 to a line."""
    codes = [bytes([byte]) for byte in range(0x80, 0x100)]
    codes += [bytes([lead, trail]) for lead in range(0x81, 0xFF) for trail in range(0x40, 0xFF)]
    if codec == "gb18030":
        codes += ["".join(map(chr, range(start, start + 40000, 97))).encode(codec)
                  for start in (0x80, 0x10000, 0xE0000)]
    characters = []
    for code in codes:
        try:
            characters.append(code.decode(codec))
        except UnicodeDecodeError:
            pass
    text = "".join(characters)
    text = "\n".join(text[at:at + 64] for at in range(0, len(text), 64))
    return text.encode(codec)


def sample_book(name=b"Sample Book", text=b"Hello, hello world.\n"):
    return build_pdb([doc_header(1, len(text), 1), text], name=name)


class Result:
    def __init__(self, completed):
        self.stdout = completed.stdout
        self.status = completed.returncode


class CliTestCase(unittest.TestCase):
    """Each test runs in a directory of its own, removed when it passes."""

    def setUp(self):
        if not BINARY:
            self.fail("TREVANTO_BINARY is not set")
        # No '-' before the random part: a path holding "-h" would ask for the usage text.
        self.root = tempfile.mkdtemp(prefix="trevanto_cli_")
        self.work = os.path.join(self.root, "work")
        os.mkdir(self.work)
        self.tools = os.path.join(self.root, "tools")
        os.mkdir(self.tools)
        self.handoff_record = os.path.join(self.root, "handed-off")
        self.install_opener(FAKE_OPENER)

    def tearDown(self):
        result = self._outcome.result
        if any(test is self for test, _ in result.errors + result.failures):
            print(f"\nkept {self.root}", file=sys.stderr)
        else:
            shutil.rmtree(self.root, ignore_errors=True)

    def install_opener(self, script):
        opener = os.path.join(self.tools, "xdg-open")
        if script is None:
            if os.path.exists(opener):
                os.remove(opener)
            return
        with open(opener, "w") as out:
            out.write(script)
        os.chmod(opener, 0o755)

    def environment(self):
        env = dict(os.environ)
        env["PATH"] = self.tools + os.pathsep + env.get("PATH", "")
        env["TREVANTO_HANDOFF_RECORD"] = (windows_path(self.handoff_record) if ON_WINDOWS
                                          else self.handoff_record)
        env.pop("DISPLAY", None)
        env.pop("WAYLAND_DISPLAY", None)
        return env

    def run_trevanto(self, *arguments, cwd=None, file_size_limit=None, as_user=None,
                     program=BINARY, extra_env=None, timeout=120, memory_limit=None, umask=None,
                     stdout=subprocess.PIPE, groups=None, open_files_limit=None):
        """Runs the program (the built one, unless `program` names another) without a terminal
        of its own, so that nothing can prompt on the developer's terminal. Its output goes to
        `stdout`, and is kept where that is a pipe. `groups`, a group and supplementary ones,
        go with `as_user`."""
        def prepare_child():
            if file_size_limit is not None:
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, file_size_limit))
            if memory_limit is not None:
                resource.setrlimit(resource.RLIMIT_AS, (memory_limit, memory_limit))
            if open_files_limit is not None:
                resource.setrlimit(resource.RLIMIT_NOFILE, (open_files_limit, open_files_limit))
            if umask is not None:
                os.umask(umask)
            if groups is not None:
                os.setgroups(groups[1])
                os.setgid(groups[0])
            if as_user is not None:
                os.setuid(as_user)

        completed = subprocess.run(
            PREFIX + [program, *arguments], cwd=cwd or self.work,
            env={**self.environment(), **(extra_env or {})},
            stdin=subprocess.DEVNULL, stdout=stdout, timeout=timeout,
            start_new_session=True, preexec_fn=prepare_child)
        return Result(completed)

    def assert_output(self, result, expected, status):
        """The program printed `expected`, REASON standing for any reason, and ended with
        `status`."""
        self.assertRegex(result.stdout, b"\\A" + output_pattern(lines(expected)) + b"\\Z")
        self.assertEqual(result.status, status, result.stdout)

    def run_paused(self, arguments, path, call, action, as_user=None):
        """Runs the program under strace, which stops it at its first `call` of the file `path`,
        named as the program names it; `action` runs while it is stopped, then it goes on."""
        log = os.path.join(self.root, "paused.strace")
        with open(log, "w"):
            os.chmod(log, 0o666)
        command = ["strace", "-o", log, "-P", path, "-e", "trace=" + call,
                   "-e", f"inject={call}:signal=STOP:when=1", BINARY, *arguments]
        env = self.environment()
        # LeakSanitizer cannot look for leaks in a process that strace traces.
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        strace = subprocess.Popen(
            command, cwd=self.work, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            start_new_session=True,
            preexec_fn=None if as_user is None else lambda: os.setuid(as_user))
        try:
            program = stopped_program(strace, log)
            action()
            os.kill(program, signal.SIGCONT)
            stdout, _ = strace.communicate(timeout=120)
        finally:
            if strace.poll() is None:
                # Whatever went wrong, nothing stays stopped behind the test.
                os.killpg(strace.pid, signal.SIGKILL)
                strace.wait()
        return Result(subprocess.CompletedProcess(command, strace.returncode, stdout))

    def book_order(self, folder=None):
        """The entries of a folder in the order a batch converts them: by the bytes of their
        names in UTF-8, whatever order the system lists them in."""
        return sorted(os.listdir(folder or self.work), key=lambda name: name.encode())

    def listing(self, folder=None):
        """The entries of a folder in the order the system lists them, "." and ".." included,
        as the program reads them."""
        folder = folder or self.work
        command = (PREFIX + [WINDOWS_HELPER, "list", windows_path(folder)] if ON_WINDOWS
                   else ["ls", "-f", folder])
        return subprocess.run(command, stdout=subprocess.PIPE, env=self.environment(),
                              check=True).stdout.decode().splitlines()

    # Files of the working directory.

    def path(self, name):
        return os.path.join(self.work, name)

    def write(self, name, content):
        with open(self.path(name), "wb") as out:
            out.write(content)

    def read(self, name):
        with open(self.path(name), "rb") as source:
            return source.read()

    def files(self, folder=None):
        return sorted(os.listdir(folder or self.work))

    def decoded_text(self, database):
        """The text of the PalmDoc database `database`, as Debian's txt2pdbdoc decodes it."""
        return self.decoded_bytes(database).decode()

    def decoded_bytes(self, database):
        """The bytes of the PalmDoc database `database`'s text, as txt2pdbdoc decodes them."""
        subprocess.run(["txt2pdbdoc", "-d", self.path(database), self.path("decoded.txt")],
                       check=True, stdout=subprocess.DEVNULL)
        text = self.read("decoded.txt")
        os.remove(self.path("decoded.txt"))
        return text

    # The hand-off. The program does not wait for the desktop's opener, but the opener is
    # running by the time the program ends: a test waits for it to be gone.

    def openers_running(self):
        """The desktop openers that this test's runs started and that are still running: those
        working in this test's own folders, as the program's fake xdg-open does from its first
        moment, and the Windows helper recording a hand-off of a file in them."""
        marker = os.path.basename(self.root).encode()
        running = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                folder = os.readlink(f"/proc/{entry}/cwd")
                with open(f"/proc/{entry}/cmdline", "rb") as command_line:
                    command = command_line.read()
            except OSError:  # a process that has just gone
                continue
            if (folder + os.sep).startswith(self.root + os.sep) or (
                    marker in command and b"windowsHelper" in command):
                running.append(entry)
        return running

    def wait_for_openers(self, limit=120):
        deadline = time.monotonic() + limit
        while self.openers_running():
            if time.monotonic() > deadline:
                self.fail("the desktop opener never ended")
            time.sleep(0.05)

    def handed_off(self):
        """The paths the desktop opener received, once every opener started has ended."""
        self.wait_for_openers()
        if not os.path.exists(self.handoff_record):
            return []
        with open(self.handoff_record, encoding="utf-8") as record:
            return record.read().splitlines()

    def assert_handed_off(self, name):
        """The opener is given a full path, which must name the file `name` names."""
        handed = self.handed_off()
        for path in handed:
            self.assertRegex(path, r"^[A-Za-z]:\\" if ON_WINDOWS else r"^/",
                             "handed off by its full path")
        if ON_WINDOWS:
            handed = [unix_path(path) for path in handed]
        self.assertEqual([os.path.normpath(path) for path in handed],
                         [os.path.normpath(os.path.join(self.work, name))])

    def assert_not_handed_off(self):
        self.assertEqual(self.handed_off(), [])


def stopped_program(strace, log):
    """The program that the strace process `strace` runs, once strace's `log` shows it stopped by
    SIGSTOP: it is then the child of strace that runs BINARY (strace may start others)."""
    deadline = time.monotonic() + 120
    while True:
        with open(log, errors="replace") as traced:
            stopped = "--- stopped by SIGSTOP ---" in traced.read()
        if stopped:
            break
        if time.monotonic() > deadline or strace.poll() is not None:
            raise AssertionError("the program never stopped")
        time.sleep(0.01)
    with open(f"/proc/{strace.pid}/task/{strace.pid}/children") as children:
        for child in children.read().split():
            with open(f"/proc/{child}/cmdline", "rb") as command:
                if command.read().split(b"\0")[0] == BINARY.encode():
                    return int(child)
    raise AssertionError("strace runs no program")


def sparse_database(path, record_sizes):
    """A PalmDoc database whose records have `record_sizes`; record 0 is a document header
    followed by zero bytes, every other record zero bytes that take no room on the disk."""
    head = pdb_head(record_sizes, name=b"Sparse")
    with open(path, "wb") as out:
        out.write(head + doc_header(2, 0, len(record_sizes) - 1))
        out.truncate(len(head) + sum(record_sizes))
    return len(head) + sum(record_sizes)


def wait_channel(process):
    with open(f"/proc/{process.pid}/wchan") as channel:
        return channel.read()


def waiting_writer(test, fifo):
    """A shell that writes into the new pipe `fifo`, once it waits for a reader to open it."""
    os.mkfifo(fifo)
    writer = subprocess.Popen(["sh", "-c", 'echo data > "$0"', fifo])
    test.addCleanup(writer.kill)
    deadline = time.monotonic() + 60
    while wait_channel(writer) != "wait_for_partner":
        if time.monotonic() > deadline:
            test.skipTest("this system does not show where a process waits")
        time.sleep(0.02)
    return writer


def cleaned_text(text):
    """What the text records of a text file hold once decoded: the text without the bytes 0x00
    to 0x08, every line end a single LF, whatever block boundary a CR LF pair straddles."""
    cleaned = bytearray()
    for i, byte in enumerate(text):
        if byte <= 0x08 or (byte == 0x0D and text[i + 1:i + 2] == b"\n"):
            continue
        cleaned.append(0x0A if byte == 0x0D else byte)
    return bytes(cleaned)


def hdb_book_name(hdb):
    return hdb[:32]


def main():
    unittest.main(verbosity=2)
