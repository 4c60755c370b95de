#include <gtest/gtest.h>

#include "platform/core/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    Log::SetConsole(false);  // tests read the log through memory sinks
    return RUN_ALL_TESTS();
}
