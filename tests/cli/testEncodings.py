"""Texts in other encodings than UTF-8, read as "--encoding" names them."""

import os
import unittest

from cliSupport import (EOL, ENCODINGS, CliTestCase, created, every_character, lines,
                        sample_book)


class Encodings(CliTestCase):
    def convert(self, encoding, text, name="bookpdb.txt"):
        """Converts `text` as the text `name` read in `encoding`, keeping its intermediate, in
        place of the one an earlier case kept."""
        for made in ["bookpdb.pdb", "bookpdb.hdb"]:
            if os.path.exists(self.path(made)):
                os.remove(self.path(made))
        self.write(name, text)
        return self.run_trevanto("--encoding", encoding, name)

    def test_every_character_of_each_encoding_reads_as_pythons_codecs_read_it(self):
        for encoding, codec in ENCODINGS.items():
            with self.subTest(encoding):
                text = every_character(codec)
                result = self.convert(encoding, text)
                self.assertEqual((result.stdout, result.status), (EOL + created("bookpdb.hdb"), 0))
                self.assertEqual(self.decoded_text("bookpdb.pdb"), text.decode(codec))

    def test_names_are_taken_in_any_letters_and_by_their_other_names(self):
        text = "\u4e2d\u6587\uff0c\u65e5\u672c\u8a9e".encode("cp932")
        for spelling in ["shift_jis", "SJIS", "cp932", "Windows-31J"]:
            with self.subTest(spelling):
                result = self.convert(spelling, text)
                self.assertEqual(result.status, 0)
                self.assertEqual(self.decoded_text("bookpdb.pdb"), text.decode("cp932"))
        self.write("gb.txt", "\u4e2d\u6587".encode("gbk"))
        result = self.run_trevanto("--encoding=gb2312", "gb.txt")
        self.assertEqual((result.stdout, result.status), (EOL + created("gb.hdb"), 0))

    def test_bytes_that_are_no_characters_read_as_replacement_marks_with_one_note(self):
        cases = {
            # A lead byte before ASCII: the ASCII byte is itself.
            "Shift_JIS": (b"ab\x81 cd\x82", "ab\ufffd cd\ufffd", 2),
            "Big5": (b"\xa4\xa4\x80x\xff", "\u4e2d\ufffdx\ufffd", 2),
            # A four-byte sequence broken at its third byte, then cut short by the end.
            "GB18030": (b"\x81\x30zz\x81\x30\x81", "\ufffd0zz\ufffd0\ufffd", 0),
        }
        for encoding, (text, expected, first) in cases.items():
            with self.subTest(encoding):
                result = self.convert(encoding, text)
                note = (f"note: bookpdb.txt: some of its bytes are no characters of {encoding} "
                        f"(the first at byte {first}): each reads as U+FFFD\r\n").encode()
                self.assertEqual((result.stdout, result.status),
                                 (lines(note) + EOL + created("bookpdb.hdb"), 0))
                self.assertEqual(self.decoded_text("bookpdb.pdb"), expected)

    def test_a_text_with_a_byte_order_mark_is_read_by_its_mark(self):
        words = "\u4e2d\u6587 caf\u00e9"
        for marked in [b"\xef\xbb\xbf" + words.encode(), "\ufeff".encode("utf-16-le") +
                       words.encode("utf-16-le")]:
            with self.subTest(marked[:2]):
                result = self.convert("windows-1252", marked)
                self.assertEqual((result.stdout, result.status), (EOL + created("bookpdb.hdb"), 0))
                self.assertEqual(self.decoded_text("bookpdb.pdb"), words)

    def test_the_forms_of_unicode_are_read_without_a_mark_when_named(self):
        words = "\u4e2d\u6587 caf\u00e9 \U0001f600"
        for encoding, codec in [("UTF-16BE", "utf-16-be"), ("utf-16le", "utf-16-le"),
                                ("UTF-32LE", "utf-32-le"), ("UTF-32BE", "utf-32-be"),
                                ("UTF-8", "utf-8")]:
            with self.subTest(encoding):
                result = self.convert(encoding, words.encode(codec))
                self.assertEqual((result.stdout, result.status), (EOL + created("bookpdb.hdb"), 0))
                self.assertEqual(self.decoded_text("bookpdb.pdb"), words)
        result = self.convert("UTF-16BE", b"\xd8\x00\x00a")
        self.assertEqual((result.stdout, result.status),
                         (lines(b"error: bookpdb.txt is not valid UTF-16BE\r\n"), 1))

    def test_a_file_of_control_bytes_is_no_text_in_any_encoding_of_bytes(self):
        result = self.convert("Big5", bytes(range(8)) * 100, name="zeros.txt")
        self.assertEqual((result.stdout, result.status),
                         (lines(b"error: zeros.txt is not a text\r\n"), 1))
        self.assertEqual(self.files(), ["zeros.txt"])

    def test_a_database_keeps_its_bytes_whatever_the_encoding(self):
        self.write("book.pdb", sample_book())
        self.run_trevanto("book.pdb", "Reader")
        unchanged = self.read("book.hdb")
        result = self.run_trevanto("--encoding", "KOI8-R", "book.pdb", "Reader")
        self.assertEqual(result.status, 0)
        self.assertEqual(self.read("book.hdb"), unchanged)

    def test_an_unknown_encoding_is_refused_with_the_known_ones_before_any_book(self):
        self.write("notes.txt", b"notes\n")
        for arguments in [["--encoding", "latin-2", "notes.txt"], ["--encoding=latin-2", "all"]]:
            with self.subTest(arguments):
                result = self.run_trevanto(*arguments)
                self.assertEqual(
                    (result.stdout, result.status),
                    (lines(b"error: unknown encoding latin-2; known: UTF-8, UTF-16LE, UTF-16BE, "
                           b"UTF-32LE, UTF-32BE, windows-1252, ISO-8859-1, ISO-8859-15, "
                           b"windows-1251, KOI8-R, GB18030 (GBK), Big5, Shift_JIS\r\n"), 1))
                self.assertEqual(self.files(), ["notes.txt"])


if __name__ == "__main__":
    unittest.main()
