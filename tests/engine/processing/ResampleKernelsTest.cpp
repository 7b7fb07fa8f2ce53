#include "engine/processing/ResampleKernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace varnelo {
namespace {

// Halving that bypasses the caches writes a row's pixels in three parts: up to the first
// whole line, whole blocks, the rest. Every start within a line and lengths around the block
// give the plain kernel's bytes, and no byte outside the row changes.
TEST(ResampleKernels, StreamedHalvingGivesThePlainBytes) {
    std::mt19937 random(7);
    for (const int pixels : {1, 5, 42, 1280, 1281, 1343, 2600, 3000}) {
        std::vector<std::uint8_t> top(6 * pixels + 64), bottom(6 * pixels + 64);
        for (auto& b : top) b = static_cast<std::uint8_t>(random());
        for (auto& b : bottom) b = static_cast<std::uint8_t>(random());
        std::vector<std::uint8_t> expected(3 * pixels);
        PlainResampleKernels().halve(top.data(), std::ssize(top), bottom.data(), std::ssize(bottom), top.data(), bottom.data(),
                                     expected.data(), pixels, false);
        for (int offset = 0; offset < 64; ++offset) {
            std::vector<std::uint8_t> out(3 * pixels + 192, 0xA5);
            std::uint8_t* row = out.data() + 64 + offset;
            ResampleKernels().halve(top.data(), std::ssize(top), bottom.data(), std::ssize(bottom), top.data(), bottom.data(), row,
                                    pixels, true);
            ASSERT_TRUE(std::equal(expected.begin(), expected.end(), row)) << pixels << " pixels at offset " << offset;
            ASSERT_TRUE(std::all_of(out.begin(), out.begin() + 64 + offset, [](std::uint8_t b) { return b == 0xA5; }));
            ASSERT_TRUE(std::all_of(row + 3 * pixels, out.data() + out.size(), [](std::uint8_t b) { return b == 0xA5; }));
        }
    }
}

}  // namespace
}  // namespace varnelo
