/*
 * Checks that selectByteOrder recognises the byte order of the host running it.
 */
#include "textdoc/bigEndian.h"

#include <gtest/gtest.h>

TEST(BigEndian, TheProbeKnowsThisHostsByteOrder) {
  EXPECT_TRUE(selectByteOrder());
}
