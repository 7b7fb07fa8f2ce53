#include <gtest/gtest.h>

// The engine has started itself before main, as in every program that uses it.
int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
