"""FictionBook books, plain and zipped, and web pages, as their users meet them: their text
through the text route, in every encoding they declare, their titles, the listings that take
them or not, and their refusals."""

import html
import io
import os
import re
import shutil
import unittest
import zipfile

import cliSupport
from cliSupport import CliTestCase, created, hdb_book_name, lines, summary

REAL_BOOK = "/usr/share/FBReader/help/MiniHelp.ru.fb2"
REAL_PAGE = "/usr/share/doc/live-manual/html/live-manual/about-manual.en.html"

BODY = ("<section><title><p>Chapter One</p></title><p>It was a  dark\nnight.</p>"
        "<poem><stanza><v>rain</v><v>wind</v></stanza></poem><empty-line/><p>End.</p></section>")
TEXT = b"Chapter One\n\nIt was a dark night.\n\nrain\nwind\n\n\nEnd.\n"


def fiction_book(body=BODY, title="The Dark Night", encoding="utf-8", notes=""):
    """A FictionBook of `body`, its XML declaration naming `encoding`, its bytes in it."""
    notes_body = f"<body name='notes'>{notes}</body>" if notes else ""
    return (f"<?xml version='1.0' encoding='{encoding}'?>\n"
            "<FictionBook xmlns='http://www.gribuser.ru/xml/fictionbook/2.0'>"
            f"<description><title-info><book-title>{title}</book-title></title-info>"
            f"</description><body>{body}</body>{notes_body}"
            "<binary id='cover.jpg' content-type='image/jpeg'>" + "/9j/4AAQSkZJRg" * 1000 +
            "</binary></FictionBook>\n").encode(encoding)


def zipped(entries):
    """A ZIP archive of `entries`, name and content pairs."""
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, content in entries:
            archive.writestr(name, content)
    return out.getvalue()


def web_page(body, head="<title>A Page</title>"):
    return f"<!DOCTYPE html><html><head>{head}</head><body>{body}</body></html>"


def characters_of(codec):
    """Every character the single-byte `codec` gives for a byte above 0x7F, but the no-break
    space and the soft hyphen, which a reader's rules change."""
    found = []
    for byte in range(0x80, 0x100):
        try:
            character = bytes([byte]).decode(codec)
        except UnicodeDecodeError:
            continue
        if character not in "\u00a0\u00ad":
            found.append(character)
    return " ".join(found)


class FictionBooks(CliTestCase):
    def assert_same_records(self, hdb, twin):
        """The HDB file `hdb` holds the records of the text `twin` (UTF-8) converted."""
        self.write("twin.txt", twin)
        self.assertEqual(self.run_trevanto("twin.txt").status, 0)
        self.assertEqual(self.read(hdb)[32:], self.read("twin.hdb")[32:])
        os.remove(self.path("twin.hdb"))

    def test_a_book_plain_or_zipped_becomes_the_hdb_file_of_its_text(self):
        self.write("book.fb2", fiction_book(title="  The\n Dark Night "))
        result = self.run_trevanto("book.fb2")
        self.assertEqual(result.stdout, lines(b"\r\nbook.hdb created.\r\n"))
        self.assertEqual(result.status, 0)
        self.assert_handed_off("book.hdb")
        self.assertEqual(hdb_book_name(self.read("book.hdb")), b"The Dark Night".ljust(32, b"\0"))
        self.assert_same_records("book.hdb", TEXT)
        os.mkdir(self.path("zipped"))
        self.write("zipped/Tale.FB2.ZIP", zipped([("Tale.fb2", fiction_book())]))
        self.assertEqual(self.run_trevanto("zipped/Tale.FB2.ZIP").stdout,
                         lines(b"\r\nTale.hdb created.\r\n"))
        self.assertEqual(self.read("Tale.hdb")[32:], self.read("book.hdb")[32:])

    def test_the_notes_follow_the_main_text(self):
        self.write("notes.fb2", fiction_book(
            body="<section><p>Main<a type='note'>[1]</a>.</p></section>",
            notes="<section><title><p>1</p></title><p>A note.</p></section>"))
        self.assertEqual(self.run_trevanto("notes.fb2").status, 0)
        self.assert_same_records("notes.hdb", b"Main[1].\n\n1\n\nA note.\n")

    def test_every_encoding_gives_the_book_of_its_utf8_twin(self):
        for codec in ["windows-1251", "koi8-r", "windows-1252", "iso-8859-1"]:
            with self.subTest(codec):
                text = characters_of(codec)
                self.write("book.fb2", fiction_book(f"<p>{text}</p>", encoding=codec))
                result = self.run_trevanto("book.fb2")
                self.assertEqual((result.stdout, result.status),
                                 (lines(b"\r\nbook.hdb created.\r\n"), 0))
                self.assert_same_records("book.hdb", text.encode() + b"\n")
        with self.subTest("utf-16"):
            self.write("book.fb2", fiction_book("<p>Привет, 世界 𝄞</p>", encoding="utf-16"))
            self.assertEqual(self.run_trevanto("book.fb2").status, 0)
            self.assert_same_records("book.hdb", "Привет, 世界 𝄞\n".encode())

    def test_all_takes_books_plain_and_zipped_and_never_web_pages(self):
        self.write("a.fb2", fiction_book())
        self.write("b.fb2.zip", zipped([("b.fb2", fiction_book())]))
        self.write("c.html", web_page("<p>A page.</p>").encode())
        self.write("d.txt.html", web_page("<p>A page.</p>").encode())
        self.write("t.txt", TEXT)
        result = self.run_trevanto("all")
        self.assertEqual(result.stdout, lines(b"\r\n" + created("a.hdb") + b"\r\n" +
                                              created("b.hdb") + b"\r\n" + created("t.hdb")) +
                         summary(3, 0))
        self.assertEqual([name for name in self.files() if name.endswith(".hdb")],
                         ["a.hdb", "b.hdb", "t.hdb"])

    def test_what_is_no_book_is_refused_with_its_cause(self):
        cases = {
            "page.fb2": (web_page("<p>x</p>").encode(),
                         b"error: invalid .fb2 file page.fb2: it has no FictionBook root element"),
            "two.fb2.zip": (zipped([("a.fb2", fiction_book()), ("b.fb2", fiction_book())]),
                            b"error: invalid .fb2 file two.fb2.zip: its archive holds 2 .fb2 files"),
            "none.fb2.zip": (zipped([("a.txt", "x")]),
                             b"error: invalid .fb2 file none.fb2.zip: its archive holds no .fb2 "
                             b"file"),
            "empty.fb2": (fiction_book(body="<section><p> </p></section>"),
                          b"error: empty.fb2 holds no text"),
            "empty.html": (web_page("<img src='a.png'>").encode(), b"error: empty.html holds no text"),
        }
        for name, (content, message) in cases.items():
            with self.subTest(name):
                self.write(name, content)
                result = self.run_trevanto(name)
                self.assertEqual((result.stdout, result.status), (lines(message + b"\r\n"), 1))
        self.assertEqual(len(self.files()), len(cases))

    @unittest.skipUnless(os.path.exists(REAL_BOOK), "Debian's fbreader is not installed")
    @unittest.skipUnless(shutil.which("txt2pdbdoc"), "no txt2pdbdoc to decode the text with")
    def test_a_real_book_reads_as_its_own_paragraphs(self):
        shutil.copy(REAL_BOOK, self.path("pdbhelp.fb2"))
        result = self.run_trevanto("pdbhelp.fb2")
        self.assertEqual(result.stdout, lines(b"\r\npdbhelp.hdb created.\r\n"))
        self.assertEqual(hdb_book_name(self.read("pdbhelp.hdb")),
                         "О программе FBReader".encode().ljust(32, b"\0"))
        text = self.decoded_text("pdbhelp.pdb")
        self.assertEqual(re.findall(r"</?[a-z-]+\b[^>]*>", text), [], "no markup is left")
        self.assertTrue(text.startswith("О программе FBReader &FBReaderVersion;\n\n"))
        with open(REAL_BOOK, encoding="utf-8") as book:
            source = book.read()
        # Each of its paragraphs, in order, as the book writes it.
        paragraphs = [html.unescape(re.sub(r"<[^>]+>", "", found)) for found in
                      re.findall(r"<p>(.*?)</p>", source.split("<body>", 1)[1], re.S)]
        self.assertGreater(len(paragraphs), 10)
        at = 0
        for paragraph in paragraphs:
            words = " ".join(paragraph.split())
            at = text.find(words, at)
            self.assertGreaterEqual(at, 0, words)

    @unittest.skipUnless(os.path.exists(REAL_PAGE), "Debian's live-manual-html is not installed")
    @unittest.skipUnless(shutil.which("txt2pdbdoc"), "no txt2pdbdoc to decode the text with")
    def test_a_real_page_reads_as_its_body(self):
        shutil.copy(REAL_PAGE, self.path("pdbabout.html"))
        result = self.run_trevanto("pdbabout.html")
        self.assertEqual(result.stdout, lines(b"\r\npdbabout.hdb created.\r\n"))
        text = self.decoded_text("pdbabout.pdb")
        self.assertEqual(re.findall(r"</?(?:p|div|span|h[1-6]|a|br|body|head|title)\b[^>]*>",
                                    text), [], "no markup is left")
        self.assertIn("This manual serves as a single access point to all documentation", text)
        with open(REAL_PAGE, encoding="utf-8") as page:
            title = re.search(r"<title>(.*?)</title>", page.read(), re.S).group(1)
        self.assertEqual(hdb_book_name(self.read("pdbabout.hdb")).rstrip(b"\0"),
                         " ".join(title.split()).encode()[:31])


class WebPages(CliTestCase):
    def test_a_page_becomes_the_hdb_file_of_its_body_named_by_its_title(self):
        for name in ["page.html", "LOUD.HTM", "notes.txt.xhtml"]:
            self.write(name, web_page("<h1>Head</h1><p>Some  text.</p>").encode())
        result = self.run_trevanto("page.html", "LOUD.HTM", "notes.txt.xhtml")
        self.assertEqual(result.stdout, lines(b"\r\npage.hdb created.\r\n\r\nLOUD.hdb created."
                                              b"\r\n\r\nnotes.txt.hdb created.\r\n") +
                         summary(3, 0))
        self.assertEqual(hdb_book_name(self.read("page.hdb")), b"A Page".ljust(32, b"\0"))
        self.write("twin.txt", b"Head\n\nSome text.\n")
        self.assertEqual(self.run_trevanto("twin.txt").status, 0)
        self.assertEqual(self.read("page.hdb")[32:], self.read("twin.hdb")[32:])

    def test_each_rule_of_the_charset_gives_the_page_of_its_utf8_twin(self):
        cyrillic = characters_of("windows-1251")
        western = characters_of("windows-1252")
        cases = {
            "meta.html": (web_page(f"<p>{cyrillic}</p>", "<meta charset='windows-1251'>")
                          .encode("windows-1251"), cyrillic),
            "xml.xhtml": (("<?xml version='1.0' encoding='KOI8-R'?>" + web_page("<p>Привет</p>"))
                          .encode("koi8-r"), "Привет"),
            "marked.html": (b"\xef\xbb\xbf" + web_page("<p>café</p>").encode(), "café"),
            "utf16.html": (web_page("<p>世界</p>").encode("utf-16"), "世界"),
            "utf8.html": (web_page("<p>café — 世界</p>").encode(), "café — 世界"),
            "legacy.html": (web_page(f"<p>{western}</p>").encode("windows-1252"), western),
        }
        for name, (content, text) in cases.items():
            with self.subTest(name):
                self.write(name, content)
                self.write("twin.txt", text.encode() + b"\n")
                for book in [name, "twin.txt"]:
                    self.assertEqual(self.run_trevanto(book).status, 0)
                stem = name.rsplit(".", 1)[0]
                self.assertEqual(self.read(stem + ".hdb")[32:], self.read("twin.hdb")[32:])


if __name__ == "__main__":
    cliSupport.main()
