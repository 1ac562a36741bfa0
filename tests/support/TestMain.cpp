// Every test program: fatal errors throw platform::FatalErrorRaised, so a test
// can catch the formatted text instead of the process ending.
#include <gtest/gtest.h>

#include "engine/platform/FatalSink.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    platform::SetFatalHandler(platform::ThrowingFatalHandler);
    return RUN_ALL_TESTS();
}
