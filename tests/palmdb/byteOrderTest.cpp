/*
 * Checks the byte-order helpers: swapBytes reverses a field in place, and the get and put helpers
 * read and write 16- and 32-bit values in big- or little-endian order whatever the host.
 */
#include "palmdb/byteOrder.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

// Sizes 2 to 4 reverse the leading bytes, while 0, 1 and 5 leave the buffer as it was; no size
// changes the fifth byte.
TEST(SwapBytes, ReversesFieldsOfTwoThreeAndFourBytes) {
  struct tCase {
    std::size_t size;
    std::array<unsigned char, 5> expected;
  };
  const tCase cases[] = {
      {0, {1, 2, 3, 4, 5}}, {1, {1, 2, 3, 4, 5}}, {2, {2, 1, 3, 4, 5}},
      {3, {3, 2, 1, 4, 5}}, {4, {4, 3, 2, 1, 5}}, {5, {1, 2, 3, 4, 5}},
  };
  for (const auto& test : cases) {
    std::array<unsigned char, 5> field{1, 2, 3, 4, 5};
    swapBytes(field.data(), test.size);
    EXPECT_EQ(field, test.expected) << "size " << test.size;
  }
}

// The same four bytes read as 0x406F big-endian and 0x6F40 little-endian. Writing then fills the
// same six bytes in each order in turn, and one value is read back.
TEST(ByteOrder, ReadsAndWritesEachOrderWhateverTheHost) {
  const unsigned char big[] = {0x40, 0x6F, 0x80, 0x01};
  EXPECT_EQ(getBig16(big), 0x406Fu);
  EXPECT_EQ(getBig32(big), 0x406F8001u);
  EXPECT_EQ(getLittle16(big), 0x6F40u);
  EXPECT_EQ(getLittle32(big), 0x01806F40u);

  std::array<unsigned char, 6> out{};
  putLittle16(out.data(), 0x8938);
  putLittle32(out.data() + 2, 0x0102A0B0);
  EXPECT_EQ(out, (std::array<unsigned char, 6>{0x38, 0x89, 0xB0, 0xA0, 0x02, 0x01}));
  putBig16(out.data(), 0x8938);
  putBig32(out.data() + 2, 0x0102A0B0);
  EXPECT_EQ(out, (std::array<unsigned char, 6>{0x89, 0x38, 0x01, 0x02, 0xA0, 0xB0}));
  EXPECT_EQ(getBig32(out.data() + 2), 0x0102A0B0u);
}
