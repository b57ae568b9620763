"""EPUB books named on the command line and found in a folder, as their users meet them: their
text through the text route, their title in the HDB file, their notes and refusals."""

import io
import os
import re
import shutil
import unittest
import zipfile

import cliSupport
from cliSupport import CliTestCase, created, hdb_book_name, lines, summary

REAL_BOOK = "/usr/share/doc/live-manual/epub/live-manual.en.epub"


def xhtml(body):
    return ("<?xml version='1.0' encoding='utf-8'?><html xmlns='http://www.w3.org/1999/xhtml'>"
            f"<head><title>x</title></head><body>{body}</body></html>").encode()


def epub_book(chapters, title="The Book", extra=None, skip=()):
    """An EPUB book of `chapters`, (file name, body) pairs in reading order, with `extra` files;
    the chapters named in `skip` are in its spine but not in its archive."""
    manifest = "".join(f"<item id='c{i}' href='{name}' media-type='application/xhtml+xml'/>"
                       for i, (name, _) in enumerate(chapters))
    spine = "".join(f"<itemref idref='c{i}'/>" for i in range(len(chapters)))
    package = (f"<?xml version='1.0'?><package xmlns='http://www.idpf.org/2007/opf' version='3.0'>"
               f"<metadata xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:title>{title}"
               f"</dc:title></metadata><manifest>{manifest}</manifest><spine>{spine}</spine>"
               "</package>")
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as book:
        book.writestr("mimetype", "application/epub+zip", zipfile.ZIP_STORED)
        book.writestr("META-INF/container.xml",
                      "<container><rootfiles><rootfile full-path='OPS/book.opf'/></rootfiles>"
                      "</container>")
        book.writestr("OPS/book.opf", package)
        for name, body in chapters:
            if name not in skip:
                book.writestr("OPS/" + name, xhtml(body))
        for name, content in (extra or {}).items():
            book.writestr(name, content)
    return out.getvalue()


CHAPTERS = [("one.xhtml", "<h1>Chapter One</h1><p>It was a  dark\nnight.</p>"),
            ("two.xhtml", "<h1>Chapter Two</h1><ul><li>rain</li><li>wind</li></ul>")]
TEXT = b"Chapter One\n\nIt was a dark night.\n\nChapter Two\n\n- rain\n- wind\n"


class EpubBooks(CliTestCase):
    def test_a_book_becomes_the_hdb_file_of_its_text_named_by_its_title(self):
        self.write("book.epub", epub_book(CHAPTERS, title="  The\n Dark Night "))
        self.write("same.txt", TEXT)
        result = self.run_trevanto("book.epub", "Reader")
        self.assertEqual(result.stdout, lines(b"\r\nbook.hdb created.\r\n"))
        self.assertEqual(result.status, 0)
        self.assert_handed_off("book.hdb")
        self.assertEqual(self.run_trevanto("same.txt", "Reader").status, 0)
        # The records and all but the book's name are those of its text.
        self.assertEqual(hdb_book_name(self.read("book.hdb")), b"The Dark Night".ljust(32, b"\0"))
        self.assertEqual(self.read("book.hdb")[32:], self.read("same.hdb")[32:])
        self.assertEqual(self.files(), ["book.epub", "book.hdb", "same.hdb", "same.txt"])

    def test_names_follow_the_last_extension(self):
        os.mkdir(self.path("books"))
        for name in ["books/UPPER.EPUB", "notes.txt.epub", "pdbkept.epub"]:
            self.write(name, epub_book(CHAPTERS))
        result = self.run_trevanto("books/UPPER.EPUB", "notes.txt.epub", "pdbkept.epub")
        self.assertEqual(result.stdout, lines(b"\r\nUPPER.hdb created.\r\n\r\nnotes.txt.hdb created."
                                              b"\r\n\r\npdbkept.hdb created.\r\n") + summary(3, 0))
        # A name holding "pdb" keeps its intermediate, as a text's does.
        self.assertIn("pdbkept.pdb", self.files())

    def test_a_missing_document_is_noted_and_the_book_converted(self):
        self.write("book.epub", epub_book(CHAPTERS, skip=["one.xhtml"]))
        result = self.run_trevanto("book.epub")
        self.assertEqual(result.stdout, lines(
            b"note: book.epub: the document OPS/one.xhtml is missing, passed over\r\n"
            b"\r\nbook.hdb created.\r\n"))
        self.assertEqual(result.status, 0)

    def test_a_book_it_cannot_read_is_refused_with_its_cause(self):
        aes = "http://www.w3.org/2001/04/xmlenc#aes128-cbc"
        encryption = ("<encryption><EncryptedData><EncryptionMethod Algorithm='" + aes +
                      "'/></EncryptedData></encryption>")
        cases = {
            "text.epub": (b"not a zip at all",
                          b"error: invalid .epub file text.epub: it is not a ZIP archive\r\n"),
            "locked.epub": (epub_book(CHAPTERS, extra={"META-INF/encryption.xml": encryption,
                                                       "META-INF/rights.xml": "<rights/>"}),
                            b"error: locked.epub is locked by DRM (Adobe ADEPT)\r\n"),
            "pictures.epub": (epub_book([("p.xhtml", "<img src='a.png'/>")]),
                              b"error: pictures.epub holds no text\r\n"),
        }
        for name, (content, message) in cases.items():
            with self.subTest(name):
                self.write(name, content)
                result = self.run_trevanto(name)
                self.assertEqual(result.stdout, lines(message))
                self.assertEqual(result.status, 1)
                self.assertNotIn(name[:-4] + "hdb", self.files())
        self.assertEqual(len(self.files()), len(cases))

    def test_all_takes_books_of_every_kind_and_the_other_key_words_theirs(self):
        self.write("e.epub", epub_book(CHAPTERS))
        self.write("t.txt", TEXT)
        self.write("p.pdb", cliSupport.sample_book())
        self.assertEqual(self.run_trevanto("all").status, 0)
        self.assertEqual(self.files(), ["e.epub", "e.hdb", "p.hdb", "p.pdb", "t.hdb", "t.txt"])
        for name in ["e.hdb", "p.hdb", "t.hdb"]:
            os.remove(self.path(name))
        for key_word in ["allpdb", "alltxt"]:
            self.assertEqual(self.run_trevanto(key_word).status, 0)
        self.assertNotIn("e.hdb", self.files())

    @unittest.skipUnless(os.path.exists(REAL_BOOK), "Debian's live-manual-epub is not installed")
    @unittest.skipUnless(shutil.which("txt2pdbdoc"), "no txt2pdbdoc to decode the text with")
    def test_a_real_book_reads_as_its_own_xhtml_in_spine_order(self):
        shutil.copy(REAL_BOOK, self.path("pdbmanual.epub"))
        result = self.run_trevanto("pdbmanual.epub")
        self.assertEqual(result.stdout, lines(b"\r\npdbmanual.hdb created.\r\n"))
        self.assertEqual(hdb_book_name(self.read("pdbmanual.hdb")),
                         b"Live Systems Manual".ljust(32, b"\0"))
        text = self.decoded_text("pdbmanual.pdb")
        tags = re.findall(r"</?(?:p|div|span|h[1-6]|a|br|body|li|ul|ol|table|tr|td|img)\b[^>]*>",
                          text)
        self.assertEqual(tags, [], "no markup is left")
        # Each chapter's first heading, as its XHTML writes it, in the spine's order.
        with zipfile.ZipFile(REAL_BOOK) as book:
            package = book.read("OEBPS/content.opf").decode()
            items = dict(re.findall(r'<item[^>]*id="([^"]+)"[^>]*href="([^"]+)"', package))
            spine = re.findall(r'<itemref[^>]*idref="([^"]+)"', package)
            headings = []
            for idref in spine:
                if idref not in items or not items[idref].endswith("html"):
                    continue
                found = re.search(r"<h1[^>]*>(.*?)</h1>", book.read("OEBPS/" + items[idref]).decode(),
                                  re.S)
                if found:
                    headings.append(re.sub(r"<[^>]+>|\s+", " ", found.group(1)).split()[0])
        self.assertGreater(len(headings), 5)
        at = 0
        for heading in headings:
            at = text.find(heading, at)
            self.assertGreaterEqual(at, 0, heading)


if __name__ == "__main__":
    cliSupport.main()
