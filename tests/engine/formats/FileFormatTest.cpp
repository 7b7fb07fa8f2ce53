/*
 * Checks how a reader is chosen for a file, by content first and then by extension, and how file
 * details are gathered through the chosen reader. The registry is a global list, so the fixture
 * swaps in fakes before each of its tests and swaps the old list back afterwards. The fakes differ
 * in magic byte, letter case and willingness to check a header, which makes each lookup rule
 * visible in the extension returned. The last two tests need no registry and cover the helpers
 * that extract and compare extensions.
 */
#include "engine/formats/FileFormat.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/TempFolder.h"

namespace varnelo {
namespace {

// A reader that accepts data starting with its magic byte, or none at all.
class FakeReader : public TFileFormatReader {
public:
    FakeReader(std::string ext, int magic, bool canCheck = true) : magic_(magic) {
        Extension = std::move(ext);
        Description = "Fake " + Extension;
        CanCheckHeader = canCheck;
    }
    bool CheckHeader(const THeader& header) const override { return header[0] == magic_; }
    void ReadFromStream(TStream&, TPixelGraphic&) override {}
    // Detail is set before the throw and Width after it, so a test can tell what a failed call had
    // already filled in.
    void GetInfo(TStream& stream, TFileInfo& info) override {
        TFileFormatReader::GetInfo(stream, info);
        info.Detail = "detail";
        if (magic_ == 'E') throw std::runtime_error("bad header");
        info.Width = 7;
    }

private:
    int magic_;
};

// Puts fake readers in place of the registered ones for one test.
class FileFormatRegistry : public testing::Test {
protected:
    void SetUp() override {
        saved_.swap(FileFormatReaders);
        // The list is out of extension order and has two readers for 'J', so order matters. The
        // magic -1 equals no byte, leaving "raw" reachable by extension alone. Each raw pointer
        // passes to a unique_ptr below.
        for (auto* r : {new FakeReader("png", 'P'), new FakeReader("jpg", 'J'), new FakeReader("Bmp", 'B'),
                        new FakeReader("jif", 'J'), new FakeReader("raw", -1, false), new FakeReader("err", 'E')})
            FileFormatReaders.emplace_back(r);
    }
    void TearDown() override { saved_.swap(FileFormatReaders); }

    static std::string Detect(std::vector<std::uint8_t> bytes, const std::string& ext) {
        TMemoryStream stream(std::move(bytes));
        TFileFormatReader* reader = FindReader(stream, ext);
        // Finding a reader must leave the stream at its start, whether or not one is found.
        EXPECT_EQ(stream.Position(), 0);
        return reader ? reader->Extension : "";
    }

    std::vector<std::unique_ptr<TFileFormatReader>> saved_;
};

TEST_F(FileFormatRegistry, SortsByLowerCaseExtension) {
    SortFileFormatReaders();
    std::vector<std::string> order;
    for (const auto& r : FileFormatReaders) order.push_back(r->Extension);
    EXPECT_EQ(order, (std::vector<std::string>{"Bmp", "err", "jif", "jpg", "png", "raw"}));
}

TEST_F(FileFormatRegistry, ContentDecidesBeforeTheExtension) {
    EXPECT_EQ(Detect({'P', 1, 2}, "bmp"), "png");
    EXPECT_EQ(Detect({'J'}, "jpg"), "jif");  // the first in extension order wins
    EXPECT_EQ(Detect({'x', 'y'}, "RAW"), "raw");
    // "bmp" names a reader that can check headers and has rejected this one, so the extension
    // cannot bring it back.
    EXPECT_EQ(Detect({'x', 'y'}, "bmp"), "");
    EXPECT_EQ(Detect({}, "png"), "");  // short data is checked as zeros
}

TEST_F(FileFormatRegistry, FileInfoOfGoodAndBadFiles) {
    const TTempFolder folder;
    const std::filesystem::path& dir = folder.Path();
    std::ofstream(dir / "a.dib", std::ios::binary) << "Bxx";
    std::ofstream(dir / "b.png", std::ios::binary) << "Exx";
    std::ofstream(dir / "c.bmp", std::ios::binary) << "text";

    std::string description;
    TFileInfo info;
    EXPECT_TRUE(GetFileFormatInfo(dir / "a.dib", description, info));
    EXPECT_EQ(description, "Fake Bmp");
    EXPECT_EQ(info.Width, 7);

    EXPECT_FALSE(GetFileFormatInfo(dir / "b.png", description, info));
    EXPECT_EQ(description, "Fake err");  // assigned before the failure
    EXPECT_EQ(info.Detail, "detail");

    EXPECT_FALSE(GetFileFormatInfo(dir / "c.bmp", description, info));
    // The variables are reused from the earlier calls, so these failures must clear them.
    for (const std::filesystem::path& name : {dir, std::filesystem::path(), dir / "missing.bmp", std::filesystem::path(dir.string() + "/")}) {
        EXPECT_FALSE(GetFileFormatInfo(name, description, info)) << name;
        EXPECT_EQ(description, "");
        EXPECT_EQ(info.Detail, "");
        EXPECT_EQ(info.Width, 0);
    }
}

TEST(FileFormat, ExtractExtensionLower) {
    // A dot counts only after the last slash, backslash or colon.
    const std::pair<const char*, const char*> cases[] = {
        {"archive.tar.GZ", "gz"}, {".bmp", "bmp"},        {"photos.old\\scan", ""}, {"photos.old/scan", ""},
        {"c:scan", ""},          {"a/b.C/d.Png", "png"}, {"noext", ""},            {"trailing.", ""},
    };
    for (auto [name, ext] : cases) EXPECT_EQ(ExtractExtensionLower(name), ext) << name;
}

TEST(FileFormat, CompareIsByUnsignedBytesWithPrefixesFirst) {
    // As unsigned bytes 0xE9 is 233 and 'j' is 106, so "jpg" comes first; a signed char would make
    // 0xE9 negative and reverse them.
    FakeReader a("jp", 0), b("jpg", 0), c("\xE9", 0), d("JPG", 0);
    EXPECT_EQ(CompareFormatExtensions(a, b), -1);
    EXPECT_EQ(CompareFormatExtensions(b, a), 1);
    EXPECT_EQ(CompareFormatExtensions(b, d), 0);
    EXPECT_EQ(CompareFormatExtensions(b, c), -1);
}

}  // namespace
}  // namespace varnelo
