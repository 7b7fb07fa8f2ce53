/*
 * Exercises the memory, span and file streams through their common reading, writing and seeking
 * calls, including positions past the end, requests that cannot be met in full and a file that is
 * gone.
 */
#include "engine/core/Stream.h"

#include <gtest/gtest.h>

#include "engine/core/Errors.h"
#include "tests/TempFolder.h"

namespace varnelo {
namespace {

TEST(Stream, MemoryStreamGrowsAndSeeks) {
    TMemoryStream stream;
    stream.WriteBuffer("abcdef", 6);
    stream.SetPosition(2);
    stream.WriteBuffer("XY", 2);
    EXPECT_EQ(stream.Size(), 6);
    // The bytes are now abXYef, so three back from the end is position 3, the Y; Read returns a
    // short count instead of raising.
    stream.Seek(-3, TSeekOrigin::End);
    char buffer[8] = {};
    EXPECT_EQ(stream.Read(buffer, 8), 3u);
    EXPECT_STREQ(buffer, "Yef");
    EXPECT_EQ(stream.Read(buffer, 8), 0u);
    EXPECT_EQ(stream.Remaining(), 0);
    stream.Seek(10, TSeekOrigin::Beginning);  // beyond the end: reads nothing, writing fills with zeros
    EXPECT_EQ(stream.Remaining(), 0);
    stream.WriteBuffer("z", 1);
    EXPECT_EQ(stream.Bytes()[7], 0);
    EXPECT_THROW(stream.Seek(-1, TSeekOrigin::Beginning), EStreamError);
}

TEST(Stream, ShortReadsRaiseAndSpansRefuseWriting) {
    const std::uint8_t bytes[] = {1, 2, 3};
    TSpanStream stream(bytes);
    std::uint8_t buffer[4];
    EXPECT_THROW(stream.ReadBuffer(buffer, 4), EStreamError);
    EXPECT_THROW(stream.WriteBuffer(buffer, 1), EStreamError);
    // The position is set anew after the refused calls, so the next read does not depend on where
    // they left it.
    stream.SetPosition(1);
    stream.ReadBuffer(buffer, 2);
    EXPECT_EQ(buffer[1], 3);
}

TEST(Stream, FilesRoundTripAndMissingFilesRaise) {
    const TTempFolder folder;
    const auto path = folder / "stream.bin";
    {
        TFileStream out(path, TFileMode::Create);
        out.WriteBuffer("hello", 5);
        out.Flush();
        // Closing before the file is opened again makes sure that all five bytes are there to
        // read.
        out.Close();
    }
    TFileStream in(path, TFileMode::Read);
    EXPECT_EQ(in.Size(), 5);
    in.Seek(1, TSeekOrigin::Beginning);
    EXPECT_EQ(ReadRest(in), (std::vector<std::uint8_t>{'e', 'l', 'l', 'o'}));
    std::filesystem::remove(path);
    EXPECT_THROW(TFileStream(path, TFileMode::Read), EStreamError);
}

}  // namespace
}  // namespace varnelo
