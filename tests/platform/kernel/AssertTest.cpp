#include <gtest/gtest.h>

#include "platform/core/Assert.h"

// Test builds check invariants: a broken one stops the program with the condition and place.
TEST(AssertDeathTest, ABrokenInvariantAbortsWithItsCondition) {
    const int capacity = 4, written = 5;
    EXPECT_DEATH(RC_ASSERT(written <= capacity), "assertion failed: written <= capacity \\(.*AssertTest.cpp:[0-9]+\\)");
    RC_ASSERT(capacity > 0);  // a kept invariant costs nothing visible
}
