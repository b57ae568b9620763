/*
 * Tests the plain text source, textSourceOf. It drops UTF-8's mark, gives UTF-16 and UTF-32 as
 * UTF-8 whether marked or recognised by their bytes, refuses broken or binary input with a failure
 * and detail, and reports through noteOnceRead where a text first stops being UTF-8. readWhole
 * pulls the text in fixed-size pieces, so every case is checked across piece boundaries.
 * failingAfter gives a byte source whose reads past a set count fail, showing which reads happen
 * when the source is made and which only as text is taken.
 */
#include "textsource/textSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "support/memorySource.h"

namespace {

using namespace std::string_literals;
using tTestBytes = std::vector<unsigned char>;

tTestBytes bytesOf(std::string_view text) {
  return tTestBytes(text.begin(), text.end());
}

// Takes `first` by value, appends `second` and returns it, so byte runs can be joined in case
// tables.
tTestBytes operator+(tTestBytes first, const tTestBytes& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// All the text a source gives, read in pieces of `piece` bytes; nothing when a read fails.
std::optional<tTestBytes> readWhole(const tTextSource& source, std::size_t piece) {
  // Sized from the source's reported size, so a size that disagrees with the content shows up as a
  // mismatch.
  tTestBytes text(static_cast<std::size_t>(source.size));
  for (std::size_t at = 0; at < text.size(); at += piece) {
    // The last piece is shorter: 10 bytes in pieces of 3 are read as 3, 3, 3 and 1.
    const std::size_t length = std::min(piece, text.size() - at);
    if (!source.read(std::span(text).subspan(at, length))) return std::nullopt;
  }
  return text;
}

// `bytes`, of which only the first `readable` can be read; `bytes` must outlive the source.
tByteSource failingAfter(const tTestBytes& bytes, std::uint64_t readable) {
  const tByteSource whole = memorySource(bytes);
  return {whole.size, [whole, readable](std::uint64_t offset, std::span<unsigned char> out) {
            // A read succeeds only if it ends at or before `readable`. With readable at 100, 4
            // bytes at 96 succeed and 5 fail.
            return offset + out.size() <= readable && whole.readAt(offset, out);
          }};
}

}  // namespace

TEST(TextSource, ATextIsItsBytesBehindAUtf8MarkOrTheUtf8OfItsUtf16OrUtf32) {
  struct tCase {
    const char* what;
    tTestBytes bytes;
    tTestBytes text;
  };
  const tCase cases[] = {
      {"empty", {}, {}},
      {"one byte", {'a'}, {'a'}},
      {"plain, any bytes", bytesOf("a\r\n\xFF\xFE\x00z"s), bytesOf("a\r\n\xFF\xFE\x00z"s)},
      {"UTF-8 behind its mark", bytesOf("\xEF\xBB\xBFx\xEF\xBB\xBF"), bytesOf("x\xEF\xBB\xBF")},
      {"UTF-8's mark alone", bytesOf("\xEF\xBB\xBF"), {}},
      {"a part of the mark", bytesOf("\xEF\xBB"), bytesOf("\xEF\xBB")},
      {"UTF-16, little-endian", {0xFF, 0xFE, 'h', 0, 0xE9, 0, 0xAC, 0x20}, bytesOf("h\xC3\xA9€")},
      {"UTF-16, big-endian", {0xFE, 0xFF, 0, 'h', 0xD8, 0x3D, 0xDC, 0xD6}, bytesOf("h📖")},
      {"UTF-32, little-endian", {0xFF, 0xFE, 0, 0, 'h', 0, 0, 0, 0xD6, 0xF4, 1, 0}, bytesOf("h📖")},
      {"UTF-32, big-endian", {0, 0, 0xFE, 0xFF, 0, 0, 0x20, 0xAC, 0, 0, 0, '\n'}, bytesOf("€\n")},
      {"the mark alone", {0xFF, 0xFE}, {}},
  };
  for (const tCase& test : cases) {
    // Pieces of 1 and 3 bytes split multi-byte characters between reads; the output must not
    // depend on where they are cut.
    for (const std::size_t piece : {1u, 3u, 4096u}) {
      const tTextSourceResult result = textSourceOf(memorySource(test.bytes), 1 << 20);
      ASSERT_TRUE(result.source) << test.what;
      EXPECT_EQ(result.source->size, test.text.size()) << test.what;
      EXPECT_EQ(readWhole(*result.source, piece), test.text) << test.what << ", " << piece;
      // Nothing is given past the text.
      unsigned char more = 0;
      // A read past the end of the text fails rather than giving zeros.
      EXPECT_FALSE(result.source->read(std::span(&more, 1))) << test.what;
    }
  }
}

TEST(TextSource, WhatGivesNoTextSaysWhy) {
  // Bytes that are not valid in the marked form are refused as notItsForm, with the form named as
  // the detail.
  const tTestBytes brokenUtf16 = {0xFF, 0xFE, 'a', 0, 0x3D, 0xD8};  // a lone high surrogate
  const tTextSourceResult broken = textSourceOf(memorySource(brokenUtf16), 1 << 20);
  EXPECT_FALSE(broken.source);
  EXPECT_EQ(broken.failure, tSourceFailure::notItsForm);
  EXPECT_EQ(broken.detail, "UTF-16");
  const tTestBytes brokenUtf32 = {0xFF, 0xFE, 0, 0, 'a', 0, 0, 0, 0, 0, 0x11, 0};  // U+110000
  const tTextSourceResult broken32 = textSourceOf(memorySource(brokenUtf32), 1 << 20);
  EXPECT_FALSE(broken32.source);
  EXPECT_EQ(broken32.failure, tSourceFailure::notItsForm);
  EXPECT_EQ(broken32.detail, "UTF-32");

  tTestBytes utf16 = {0xFE, 0xFF};
  // The UTF-16 input is 2 + 200,000 bytes. A failed read at the start, at byte 1, or even at byte
  // 70,000 refuses the source itself, so text in this form is read through before the source is
  // given.
  for (int i = 0; i < 100000; ++i) utf16.insert(utf16.end(), {0, 'x'});
  for (const std::uint64_t readable : {0u, 1u, 70000u}) {
    const tTextSourceResult unreadable = textSourceOf(failingAfter(utf16, readable), 1 << 20);
    EXPECT_FALSE(unreadable.source) << readable;
    EXPECT_EQ(unreadable.failure, tSourceFailure::cannotRead) << readable;
  }
  // A plain text's start is read to see what it holds, the rest only as it is taken: it fails
  // then.
  const tTestBytes plainText(10000, 'p');
  // A plain text fails when made only if the failure falls inside the start it inspects. At 100
  // readable bytes it is refused. At 5000 it is given, and reading in pieces of 3000 then fails on
  // the piece from 3000 to 6000.
  EXPECT_EQ(textSourceOf(failingAfter(plainText, 100), 1 << 20).failure,
            tSourceFailure::cannotRead);
  const tTextSourceResult plain = textSourceOf(failingAfter(plainText, 5000), 1 << 20);
  ASSERT_TRUE(plain.source);
  EXPECT_FALSE(readWhole(*plain.source, 3000));
}

TEST(TextSource, AUtf16TextIsMeasuredNoFurtherThanShowsItTooLarge) {
  tTestBytes utf16 = {0xFF, 0xFE};
  // 300,000 units are 600,002 bytes, and the trailing odd byte is a broken end.
  for (int i = 0; i < 300000; ++i) utf16.insert(utf16.end(), {'x', 0});
  // Read only as far as the limit, then a chunk: a broken end after that is never reached.
  utf16.push_back('y');
  // With a limit of 1000, the reported size lies past 1000 but below the full 300,000. Conversion
  // stops once the limit is passed, so the broken end is never seen and does not refuse the text.
  const tTextSourceResult result = textSourceOf(memorySource(utf16), 1000);
  ASSERT_TRUE(result.source);
  EXPECT_GT(result.source->size, 1000u);
  EXPECT_LT(result.source->size, 300000u);
}

TEST(TextSource, TheStartShowsUtf16WithoutAMarkOrNoText) {
  struct tCase {
    const char* what;
    tTestBytes bytes;
    std::optional<tTestBytes> text;  // nothing where it is no text
    std::vector<std::string> notes;
  };
  const std::string shown =
      "read as UTF-16, %s-endian, as its bytes show; it has no byte-order mark";
  // Fills the order into the template to form the one note expected for UTF-16 found without a
  // mark.
  const auto noted = [&](const char* order) {
    std::string note = shown;
    return std::vector{note.replace(note.find("%s"), 2, order)};
  };
  tTestBytes fewControls(1000, 'a');
  // Every third of 1000 bytes, 334 in all, is a control byte, and the data is still taken as plain
  // text without a note.
  for (std::size_t at = 0; at < fewControls.size(); at += 3) fewControls[at] = 0x01;
  const tCase cases[] = {
      {"UTF-16, little-endian, no mark",
       {'h', 0, 0xE9, 0, '\n', 0},
       bytesOf("h\xC3\xA9\n"),
       noted("little")},
      {"UTF-16, big-endian, no mark", {0, 'h', 0x20, 0xAC}, bytesOf("h€"), noted("big")},
      {"an odd length is no UTF-16", {'h', 0, 'i', 0, '!'}, tTestBytes{'h', 0, 'i', 0, '!'}, {}},
      {"a third of control bytes", fewControls, fewControls, {}},
      {"zeros", tTestBytes(5000, 0), std::nullopt, {}},
      {"a program",
       bytesOf("\x7F"
               "ELF\x02\x01\x01"s) +
           tTestBytes(9, 0) + tTestBytes{2, 0, 0x3E, 0},
       std::nullopt,
       {}},
  };
  for (const tCase& test : cases) {
    const tTextSourceResult result = textSourceOf(memorySource(test.bytes), 1 << 20);
    EXPECT_EQ(result.notes, test.notes) << test.what;
    if (!test.text) {
      EXPECT_FALSE(result.source) << test.what;
      EXPECT_EQ(result.failure, tSourceFailure::notText) << test.what;
      continue;
    }
    ASSERT_TRUE(result.source) << test.what;
    EXPECT_EQ(readWhole(*result.source, 4096), test.text) << test.what;
  }
  // A file larger than a text may be is told so, whatever it holds.
  const tTextSourceResult large = textSourceOf(memorySource(tTestBytes(5000, 0)), 1000);
  ASSERT_TRUE(large.source);
  EXPECT_GT(large.source->size, 1000u);
}

TEST(TextSource, ATextNotUtf8ThroughoutIsToldOnceReadWhereverItsPiecesEnd) {
  struct tCase {
    const char* what;
    std::string bytes;
    std::optional<std::uint64_t> firstInvalid;
  };
  // firstInvalid is counted from the file's first byte, the mark included: behind a three-byte
  // mark, a bad byte reports 3.
  const tCase cases[] = {
      {"ASCII", "plain text\n", std::nullopt},
      {"characters of every length", "é € 𝄞 中文\n", std::nullopt},
      {"behind UTF-8's mark", "\xEF\xBB\xBFé\n", std::nullopt},
      {"Latin-1", "caf\xE9 au lait\n", 3},
      {"a stray continuation byte after a character", "é\x80", 2},
      {"a surrogate", "ab\xED\xA0\x80", 2},
      {"a character cut short by the end", "abc\xE2\x82", 3},
      {"a lead byte followed by ASCII", "a\xE2z\xE2\x82\xAC", 1},
      {"behind the mark, counted from the file's start", "\xEF\xBB\xBF\xFF", 3},
  };
  for (const tCase& test : cases) {
    const tTestBytes bytes = bytesOf(test.bytes);
    // Pieces of 1, 2 and 3 bytes cut characters at every point; the first bad offset must come out
    // the same whichever way.
    for (const std::size_t piece : {1u, 2u, 3u, 4096u}) {
      const tTextSourceResult result = textSourceOf(memorySource(bytes), 1 << 20);
      ASSERT_TRUE(result.source) << test.what;
      ASSERT_TRUE(readWhole(*result.source, piece)) << test.what;
      // Asked only after the whole text has been read, since the first invalid byte is known only
      // once every byte has passed through.
      const std::optional<std::string> note = result.source->noteOnceRead();
      if (!test.firstInvalid) {
        EXPECT_EQ(note, std::nullopt) << test.what << ", pieces of " << piece;
      } else {
        EXPECT_EQ(note, "it is not UTF-8 (from byte " + std::to_string(*test.firstInvalid) +
                            " on), its bytes are kept as they are: name its encoding with "
                            "--encoding, or save it as UTF-8, and it reads as written")
            << test.what << ", pieces of " << piece;
      }
    }
  }
}
