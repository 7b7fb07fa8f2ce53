#include <gtest/gtest.h>

#include "tests/TempFolder.h"

// Before every other object of the program and removed after them: the tests keep to a home of
// their own.
static const varnelo::TTestHome home __attribute__((init_priority(101)));

// The engine has started itself before main, as in every program that uses it.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
