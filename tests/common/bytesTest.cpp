#include "common/bytes.h"

#include <gtest/gtest.h>

#include "support/memorySource.h"
#include "support/pdbBuilder.h"

// Every format's tests read their files through this source: it must fail where a file would.
TEST(MemorySource, RefusesReadsPastItsEnd) {
  const tTestBytes content = {1, 2, 3};
  const tByteSource source = memorySource(content);
  tTestBytes two(2);
  EXPECT_TRUE(source.readAt(1, two));
  EXPECT_EQ(two, (tTestBytes{2, 3}));
  EXPECT_FALSE(source.readAt(2, two));
  EXPECT_FALSE(source.readAt(~0ull, two));
}
