/*
 * Checks that every search path from `availableSearchPaths` gives, block for block, the same
 * compressed record as `findByGrowth`, the literal search. The record of each path is compared
 * byte for byte, so any difference in which match a path picks shows up. The inputs are generated
 * blocks, one block of a single letter and one of alternating byte classes, and, where present,
 * the corpus books cut into cleaned 4096-byte blocks.
 */
#include "palmdoc/matchSearch.h"

#include <gtest/gtest.h>

#include "palmdoc/cleanup.h"
#include "palmdoc/compressor.h"
#include "support/corpus.h"
#include "support/literalSearch.h"
#include "support/textSamples.h"

namespace {

// Unlike the compressor test's helper, this one does not check the compressor's return value. Only
// the resulting content is compared.
tTestBytes compressedWith(std::span<const unsigned char> text, tMatchFinder find) {
  tBuf block = blockOf(text);
  compressBlockWith(block, find);
  const auto record = contentOf(block);
  return tTestBytes(record.begin(), record.end());
}

// Every search path must give, block for block, the record of the literal search.
void expectSameRecords(std::span<const unsigned char> text, const std::string& what) {
  const tTestBytes expected = compressedWith(text, findByGrowth);
  for (const auto& path : availableSearchPaths()) {
    EXPECT_EQ(compressedWith(text, path.find), expected) << path.name << ": " << what;
  }
}

}  // namespace

TEST(MatchSearch, ThisProcessorRunsThePortablePathAndTheSimdPathsItHas) {
  const auto& paths = availableSearchPaths();
  ASSERT_FALSE(paths.empty());
  // The portable path, named "words", is listed first.
  EXPECT_STREQ(paths.front().name, "words");
#if defined(__x86_64__)
  EXPECT_GE(paths.size(), 2u) << "SSE2 is part of every x86-64 processor";
#endif
}

TEST(MatchSearch, EveryPathAgreesWithTheLiteralSearchOnGeneratedBlocks) {
  for (std::uint32_t seed = 0; seed < 300; ++seed) {
    // Seeds 0..99 give lengths 0..99. Later seeds spread lengths over 0..4096 through a
    // multiplication that wraps in 32 bits.
    const std::size_t length = seed < 100 ? seed : (seed * 2654435761u) % 4097;
    for (const auto& sample : textSamples(length, seed)) {
      expectSameRecords(sample.bytes, sample.kind + " of " + std::to_string(length));
    }
  }
  expectSameRecords(tTestBytes(4096, 'a'), "4096 a");
  expectSameRecords(withoutRepeatedTriples(4096, {{0x80, 0xFF}, {0x21, 0x7F}}, 3), "alternating");
}

TEST(MatchSearch, EveryPathAgreesWithTheLiteralSearchOnTheCorpus) {
  bool anyBook = false;
  for (const char* name : kCorpusBooks) {
    const tTestBytes text = corpusBook(name);
    anyBook = anyBook || !text.empty();
    // Each block is 4096 bytes except the last, which takes the remainder. `cleanText` runs on
    // each block first, so the searches see cleaned content.
    for (std::size_t at = 0; at < text.size(); at += 4096) {
      tBuf block =
          blockOf(std::span(text).subspan(at, std::min<std::size_t>(4096, text.size() - at)));
      cleanText(block);
      expectSameRecords(contentOf(block), std::string(name) + " at " + std::to_string(at));
    }
  }
  // The skip comes only after every book has been tried and all of them were empty.
  if (!anyBook) GTEST_SKIP() << "no corpus: run bench/makeCorpus.sh";
}
