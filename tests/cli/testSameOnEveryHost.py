"""A build for another host (big-endian, 32-bit, Windows) against the x86-64 Linux program: the
same texts (in every encoding "--encoding" names), databases, EPUB books and batches give the
same output, status and files, byte for byte; on Windows, whose lines end in CR LF, the same
lines. The x86-64 program is
TREVANTO_REFERENCE_BINARY; exits with 77 where there is none, or where this build is that
program itself."""

import os
import random
import re
import shutil
import subprocess
import sys

import io
import zipfile

import itertools
import unittest

import cliSupport
from cliSupport import ON_WINDOWS, CliTestCase, build_pdb, doc_header, sample_book

REFERENCE = os.environ.get("TREVANTO_REFERENCE_BINARY", "")
CORPUS = os.path.join(os.environ.get("TREVANTO_SOURCE_DIR", ""), "corpus")


def texts():
    draw = random.Random(7)
    words = [b"book", b"river", b"\xc3\xa9t\xc3\xa9", b"\r\n", b"\r", b"\x01", b"\t", b"night"]
    cases = {
        "empty.txt": b"",
        "one.txt": b"a",
        "block.txt": bytes(draw.getrandbits(7) + 9 for _ in range(4096)),
        "block and one.txt": b"x" * 4096 + b"\r",
        "words.txt": b" ".join(draw.choice(words) for _ in range(30000)),
        "noise.txt": bytes(draw.getrandbits(8) for _ in range(20000)),
    }
    for name in ["kjv.txt", "chinese.txt"]:
        path = os.path.join(CORPUS, name)
        if os.path.exists(path):
            with open(path, "rb") as text:
                cases["corpus " + name] = text.read()
    return cases


def databases():
    draw = random.Random(8)
    records = [doc_header(2, 9000, 3)] + [bytes(draw.getrandbits(8) for _ in range(size))
                                          for size in (0, 127, 128, 5000)]
    whole = build_pdb(records, name=b"Many Records")
    return {
        "book.pdb": sample_book(),
        "BOOK.PDB": sample_book(name=b"Shouting"),
        "many.pdb": whole,
        "cut.pdb": whole[:-7],
        "short.pdb": whole[:100],
        "foreign.pdb": build_pdb([doc_header(), b"x"], type_=b"TEXT"),
        "x.pdb.bak": sample_book(name=b"Positional"),
    }


def epub(documents, extra=None):
    """An EPUB book of `documents`, (name, XHTML) pairs in reading order, its entries stored, as
    every build reads them: a cross-built host's inflates none."""
    manifest = "".join(f"<item id='d{i}' href='{name}' media-type='application/xhtml+xml'/>"
                       for i, (name, _) in enumerate(documents))
    spine = "".join(f"<itemref idref='d{i}'/>" for i in range(len(documents)))
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_STORED) as book:
        book.writestr("mimetype", "application/epub+zip")
        book.writestr("META-INF/container.xml",
                      "<container><rootfiles><rootfile full-path='content.opf'/></rootfiles>"
                      "</container>")
        book.writestr("content.opf",
                      "<package><metadata><dc:title>Caf\u00e9 \u4e2d\u6587 and a title longer "
                      f"than its field</dc:title></metadata><manifest>{manifest}</manifest>"
                      f"<spine>{spine}<itemref idref='gone'/></spine></package>")
        for name, content in documents:
            book.writestr(name, content)
        for name, content in (extra or {}).items():
            book.writestr(name, content)
    return out.getvalue()


def epubs():
    markup = ("<html><body><h1>T&eacute;te</h1><p>a  b<br/>c &#x1F4D6; &nbsp;d</p><ul><li>x"
              "<li>y</ul><table><tr><td>1<td>2</table><pre> p\n  q</pre><ruby>漢<rt>kan</rt></ruby>"
              "</body></html>")
    return {
        "book.epub": epub([("a.xhtml", markup), ("b.xhtml", "<p>" + "word " * 3000 + "</p>")]),
        "latin.epub": epub([("l.xhtml", b"<?xml version='1.0' encoding='windows-1252'?><p>\x93q\x94")]),
        "empty.epub": epub([("e.xhtml", "<img alt=''/>")]),
        "locked.epub": epub([("a.xhtml", markup)], {"META-INF/encryption.xml":
                                                    "<EncryptionMethod Algorithm='x'/>"}),
        "no.epub": b"PK no zip",
    }


def fiction_books_and_pages():
    """FictionBook books in each encoding they may declare, one zipped (stored), and web pages
    by each rule of their charset."""
    every = "".join(bytes([byte]).decode("windows-1251", "replace") for byte in range(0x80, 0x100))

    def book(encoding):
        return (f"<?xml version='1.0' encoding='{encoding}'?><FictionBook><description><title-info>"
                "<book-title>Книга</book-title></title-info></description><body><section><title>"
                f"<p>Глава</p></title><p>{every}</p><poem><stanza><v>a</v><v>b</v></stanza></poem>"
                "<empty-line/><p>&Undeclared;</p></section></body><binary id='c'>QUJD</binary>"
                "</FictionBook>").encode(encoding, "replace")
    zipped = io.BytesIO()
    with zipfile.ZipFile(zipped, "w", zipfile.ZIP_STORED) as archive:
        archive.writestr("book.fb2", book("utf-8"))
    page = "<html><head><title>Café</title></head><body><p>“q” café</p></body></html>"
    return {
        "cp1251.fb2": book("windows-1251"),
        "koi8.fb2": book("koi8-r"),
        "utf16.fb2": book("utf-16"),
        "zipped.fb2.zip": zipped.getvalue(),
        "root.fb2": b"<html><p>x</p></html>",
        "legacy.html": page.encode("windows-1252"),
        "utf8.htm": page.encode(),
    }


def linux_lines(output):
    """`output` with its lines ended as on Linux; on Windows without the note that no program
    opens a file of an extension that the test's desktop has no program for (as "x.pdb.hak"),
    which any name opens on the Linux test's desktop."""
    output = output.replace(b"\r\n", b"\n")
    if ON_WINDOWS:
        output = re.sub(rb"(?m)^note: no program could be started to open .*\.(?!hdb\n)\w+\n",
                        b"", output)
    return output


class SameOnEveryHost(CliTestCase):
    runs = itertools.count()

    def outcome(self, program, prefix, files, arguments):
        """Stdout, its lines ended as on Linux, status and every file of a run in a fresh folder,
        once the desktop opener that a Windows run may start is gone."""
        folder = os.path.join(self.root, "run" + str(next(self.runs)))
        os.mkdir(folder)
        for name, content in files.items():
            with open(os.path.join(folder, name), "wb") as out:
                out.write(content)
        # Each program records its hand-offs by the path its own system knows.
        environment = self.environment()
        if program == REFERENCE:
            environment["TREVANTO_HANDOFF_RECORD"] = self.handoff_record
        completed = subprocess.run(prefix + [program, *arguments], cwd=folder,
                                   env=environment, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, timeout=600)
        self.wait_for_openers()
        left = {}
        for name in sorted(os.listdir(folder)):
            with open(os.path.join(folder, name), "rb") as made:
                left[name] = made.read()
        shutil.rmtree(folder)
        return linux_lines(completed.stdout), completed.returncode, left

    def assert_same(self, files, *arguments):
        here = self.outcome(cliSupport.BINARY, cliSupport.PREFIX, files, arguments)
        there = self.outcome(REFERENCE, [], files, arguments)
        self.assertEqual(here[:2], there[:2])
        self.assertEqual(sorted(here[2]), sorted(there[2]))
        for name in here[2]:
            self.assertTrue(here[2][name] == there[2][name], name)

    def test_every_text_gives_the_same_database_and_hdb_file(self):
        for name, text in texts().items():
            with self.subTest(name):
                self.assert_same({name.split()[-1]: text}, name.split()[-1])

    def test_every_encoding_reads_its_text_the_same(self):
        for encoding, codec in cliSupport.ENCODINGS.items():
            with self.subTest(encoding):
                self.assert_same({"bookpdb.txt": cliSupport.every_character(codec)},
                                 "--encoding", encoding, "bookpdb.txt")

    def test_every_database_gives_the_same_hdb_file_or_message(self):
        for name, database in databases().items():
            for owner in [[], ["Reader"], ["o" * 40]]:
                with self.subTest(name, owner=owner):
                    self.assert_same({name: database}, name, *owner)

    def test_every_markup_book_gives_the_same_hdb_file_or_message(self):
        for name, book in {**epubs(), **fiction_books_and_pages()}.items():
            with self.subTest(name):
                self.assert_same({name: book}, name, "Owner")

    @unittest.skipIf(ON_WINDOWS, "Windows lists a folder in an order of its own, and its names "
                     "differ in case alone: book.pdb and BOOK.PDB make the same HDB file")
    def test_a_batch_over_them_all(self):
        files = {**databases(), **epubs(), **fiction_books_and_pages(), "notes.txt": b"Some notes.\r\n",
                 "pdbnotes.txt": b"kept\n"}
        for key in ["all", "allpdb", "alltxt"]:
            with self.subTest(key):
                self.assert_same(files, key, "Owner")


if __name__ == "__main__":
    if not REFERENCE or not os.path.exists(REFERENCE) or \
            os.path.realpath(REFERENCE) == os.path.realpath(cliSupport.BINARY):
        print("skipped: no other program to compare with")
        sys.exit(77)
    cliSupport.main()
