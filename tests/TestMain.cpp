#include <gtest/gtest.h>

#include "engine/formats/Startup.h"

// Every engine test runs on an engine that has started up, as the program's does.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    varnelo::InitializeEngine();
    int result = RUN_ALL_TESTS();
    varnelo::FinalizeEngine();
    return result;
}
