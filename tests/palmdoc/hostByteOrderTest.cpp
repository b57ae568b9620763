/*
 * Checks that the byte-order probe recognises the byte order of the host the tests run on.
 */
#include "palmdoc/hostByteOrder.h"

#include <gtest/gtest.h>

TEST(HostByteOrder, TheProbeKnowsThisHostsByteOrder) {
  EXPECT_TRUE(hostByteOrderIsKnown());
}
