#include "engine/formats/LoadSave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Settings.h"
#include "engine/core/WarningBox.h"
#include "engine/formats/Bmp.h"
#include "engine/formats/FileFormat.h"
#include "engine/processing/Gamma.h"
#include "tests/TempFolder.h"

namespace varnelo {
namespace {

namespace fs = std::filesystem;

// Records what it is asked to write; writes "TST" and the picture's width, or fails halfway.
class TTestFileFormatWriter : public TFileFormatWriter {
public:
    TTestFileFormatWriter(TColorResolutions resolutions, bool failHalfway = false) : failHalfway_(failHalfway) {
        Extension = "tst";
        Description = "Test";
        CanWriteResolutions = resolutions;
    }
    void WriteToStream(TStream& stream, TPixelGraphic& graphic) override {
        written = &graphic;
        depth = graphic.GetDepthClass();
        ident = graphic.GetPaletteIdent();
        width = graphic.GetWidth();
        stream.WriteBuffer("TST", 3);
        if (failHalfway_) throw EPixelGraphic(std::string("writer failed"));
        stream.WriteBuffer(&width, sizeof width);
    }
    const TPixelGraphic* written = nullptr;
    DepthClass depth{};
    TPaletteIdent ident{};
    int width = 0;

private:
    bool failHalfway_;
};

// Reads "GAM" files: a 2 × 1 24-bit picture of the bytes that follow, with the file gamma 2.2.
class TGammaFileFormatReader : public TFileFormatReader {
public:
    TGammaFileFormatReader() {
        Extension = "gam";
        CanCheckHeader = true;
    }
    bool CheckHeader(const THeader& h) const override { return h[0] == 'G' && h[1] == 'A' && h[2] == 'M'; }
    void ReadFromStream(TStream& stream, TPixelGraphic& graphic) override {
        std::uint8_t bytes[9];
        stream.ReadBuffer(bytes, sizeof bytes);
        graphic.SetSize(2, 1, DepthClass::Bits24);
        std::copy(bytes + 3, bytes + 9, graphic.ScanLine(0).data());
        graphic.SetGamma(fileGamma);
    }
    long double fileGamma = 2.2L;
};

// Registers a format object for the lifetime of the test.
template <class List, class T>
struct Registered {
    List& list;
    T* object;
    Registered(List& l, std::unique_ptr<T> o) : list(l), object(o.get()) { list.push_back(std::move(o)); }
    ~Registered() {
        list.erase(std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == object; }));
    }
};
auto Register(std::unique_ptr<TTestFileFormatWriter> w) { return Registered<decltype(FileFormatWriters), TTestFileFormatWriter>(FileFormatWriters, std::move(w)); }
auto Register(std::unique_ptr<TGammaFileFormatReader> r) { return Registered<decltype(FileFormatReaders), TGammaFileFormatReader>(FileFormatReaders, std::move(r)); }

// Answers every warning with a fixed choice and remembers what it was shown.
struct TAnsweringBox : TWarningBox {
    explicit TAnsweringBox(bool ok) : ok(ok) { SetWarningBox(this); }
    ~TAnsweringBox() override { SetWarningBox(nullptr); }
    bool MessageDlg(const std::string& text, TWarningButtons b) override {
        texts.push_back(text);
        buttons = b;
        return ok;
    }
    bool MessageBox(const std::string&, const std::string&, TWarningButtons) override { return ok; }
    bool ok;
    std::vector<std::string> texts;
    TWarningButtons buttons{};
};

void Paint24(TPixelGraphic& picture, int width, int height) {
    picture.SetSize(width, height, DepthClass::Bits24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.SetRawPixel(x, y, MakeRGB(40 * x, 60 * y, 200));
}

std::string Message(auto&& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

std::vector<char> FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Gamma, TableAndCorrectionOfTheWorkedExample) {
    const auto table = GammaTable(2.2L / 1.8L);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[64], 47);
    EXPECT_EQ(table[128], 110);
    EXPECT_EQ(table[192], 180);
    EXPECT_EQ(table[255], 255);
    for (long double exponent : {0.001L, 0.5L, 3.0L, 1e6L}) {
        const auto t = GammaTable(exponent);
        EXPECT_TRUE(std::is_sorted(t.begin(), t.end()));
        EXPECT_EQ(t[255], 255);
    }

    TPixelGraphic picture;
    picture.SetSize(1, 2, DepthClass::Bits24);  // a row of 3 bytes and one byte of padding
    picture.ScanLine(0)[0] = 64, picture.ScanLine(0)[1] = 128, picture.ScanLine(0)[2] = 192, picture.ScanLine(0)[3] = 99;
    picture.SetGamma(2.2L);
    CorrectGamma(picture, 1.8L);
    EXPECT_EQ(picture.GetRawPixel(0, 0), MakeRGB(180, 110, 47));
    EXPECT_EQ(picture.ScanLine(0)[3], 99);
    EXPECT_EQ(picture.GetGamma(), 1.8L);

    TPixelGraphic gray;
    gray.SetSize(2, 2, DepthClass::Bits8);
    gray.SetPaletteIdent(TPaletteIdent::pGray256);
    gray.SetRawPixel(1, 0, 128);
    gray.SetGamma(2.2L);
    CorrectGamma(gray, 1.8L);
    EXPECT_EQ(gray.GetRawPixel(1, 0), 128u);
    EXPECT_EQ(gray.GetPixelColor(1, 0), Gray(110));
}

TEST(Gamma, WithinFivePercentNothingChanges) {
    struct Case {
        long double gamma;
        bool corrected;
    };
    for (const Case c : {Case{1.8L, false}, Case{1.85L, false}, Case{1.75L, false}, Case{1.95L, true}, Case{1.6L, true}}) {
        TPixelGraphic picture;
        picture.SetSize(1, 1, DepthClass::Bits24);
        picture.SetRawPixel(0, 0, Gray(128));
        picture.SetGamma(c.gamma);
        CorrectGamma(picture, 1.8L);
        EXPECT_EQ(picture.GetRawPixel(0, 0) != Gray(128), c.corrected) << static_cast<double>(c.gamma);
        EXPECT_EQ(picture.GetGamma(), c.corrected ? 1.8L : c.gamma);
    }
}

TEST(Gamma, ValuesOutOfRangeAreRefusedOrIgnored) {
    TPixelGraphic picture;
    picture.SetSize(1, 1, DepthClass::Bits24);
    picture.SetRawPixel(0, 0, Gray(128));
    for (long double bogus : {0.0L, -2.2L, static_cast<long double>(NAN), static_cast<long double>(INFINITY)}) {
        picture.SetGamma(bogus);
        CorrectGamma(picture, 1.8L);
        EXPECT_EQ(picture.GetRawPixel(0, 0), Gray(128));
        EXPECT_EQ(picture.GetGamma(), 1.8L);
    }
    picture.SetGamma(2.2L);
    EXPECT_EQ(Message([&] { CorrectGamma(picture, 0); }), "Invalid value of ScreenGamma: 0");
    EXPECT_EQ(Message([&] { CorrectGamma(picture, -1); }), "Invalid value of ScreenGamma: -1");
    EXPECT_EQ(picture.GetRawPixel(0, 0), Gray(128));
}

TEST(Load, CorrectsTheFileGammaOnRead) {
    auto reader = Register(std::make_unique<TGammaFileFormatReader>());
    const std::vector<std::uint8_t> file = {'G', 'A', 'M', 64, 128, 192, 0, 255, 10};
    TPixelGraphic picture;
    int changes = 0;
    picture.OnChange = [&](void*) { ++changes; };
    TMemoryStream stream(file);
    LoadFromStream(picture, stream);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(picture.GetRawPixel(0, 0), MakeRGB(180, 110, 47));
    EXPECT_EQ(picture.GetRawPixel(1, 0), MakeRGB(GammaTable(2.2L / 1.8L)[10], 255, 0));
    EXPECT_EQ(picture.GetGamma(), 1.8L);

    GammaCorrectionOnRead = false;
    TMemoryStream again(file);
    LoadFromStream(picture, again);
    GammaCorrectionOnRead = true;
    EXPECT_EQ(picture.GetRawPixel(0, 0), MakeRGB(192, 128, 64));
    EXPECT_EQ(picture.GetGamma(), 2.2L);

    // An unusable screen gamma is refused before anything is read.
    ScreenGamma = 0;
    TMemoryStream third(file);
    EXPECT_EQ(Message([&] { LoadFromStream(picture, third); }), "Invalid value of ScreenGamma: 0");
    ScreenGamma = 1.8L;
    EXPECT_EQ(picture.GetRawPixel(0, 0), MakeRGB(192, 128, 64));
}

TEST(Load, UnknownOrShortDataRaisesAndLeavesAnEmptyPicture) {
    TPixelGraphic picture;
    Paint24(picture, 3, 3);
    int changes = 0;
    picture.OnChange = [&](void*) { ++changes; };
    for (const std::vector<std::uint8_t>& bytes : {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'}}) {
        TMemoryStream stream(bytes);
        EXPECT_EQ(Message([&] { LoadFromStream(picture, stream); }), "Unknown file-format");
    }
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(picture.GetEmpty());
    EXPECT_EQ(picture.GetDepthClass(), DepthClass::Bits24);

    PGGermanMessages = true;
    TMemoryStream text(std::vector<std::uint8_t>{'x'});
    EXPECT_EQ(Message([&] { LoadFromStream(picture, text); }), "Unbekanntes Dateiformat");
    PGGermanMessages = false;

    // A BMP file that ends inside its header raises the reader's own error, after one change.
    Paint24(picture, 4, 4);
    TMemoryStream bmp;
    WriteBMP(picture, bmp);
    std::vector<std::uint8_t> cut = bmp.Bytes();
    cut.resize(20);
    TMemoryStream shortStream(cut);
    changes = 0;
    EXPECT_THROW(LoadFromStream(picture, shortStream), std::exception);
    EXPECT_EQ(changes, 1);
}

TEST(Load, ReadDataRestoresWhatWriteDataStored) {
    TPixelGraphic picture, copy;
    Paint24(picture, 5, 3);
    TMemoryStream stream;
    WriteData(picture, stream);
    const std::int64_t end = stream.Position();
    stream.WriteBuffer("tail", 4);
    stream.SetPosition(0);
    ReadData(copy, stream);
    EXPECT_EQ(stream.Position(), end);
    ASSERT_EQ(copy.GetWidth(), 5);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(copy.GetRawPixel(x, y), picture.GetRawPixel(x, y));
}

// Which resolution the writer gets for each picture, by the fallback rows.
TEST(Save, ConvertsToTheFirstResolutionTheWriterCanStore) {
    struct Case {
        DepthClass depth;
        TPaletteIdent ident;
        std::vector<int> canWrite;
        DepthClass writtenDepth;
        TPaletteIdent writtenIdent;
    };
    const Case cases[] = {
        {DepthClass::Bits24, TPaletteIdent::pTrueColor, {0}, DepthClass::Bits1, TPaletteIdent::pBlackWhite},  // as PBM
        {DepthClass::Bits8, TPaletteIdent::pUnknown, {5, 7}, DepthClass::Bits24, TPaletteIdent::pTrueColor},  // as JPEG
        {DepthClass::Bits8, TPaletteIdent::pGray256, {5, 7}, DepthClass::Bits8, TPaletteIdent::pGray256},
        {DepthClass::Bits4, TPaletteIdent::pGray16, {5}, DepthClass::Bits8, TPaletteIdent::pGray256},  // as PGM
        {DepthClass::Bits1, TPaletteIdent::pBlackWhite, {5}, DepthClass::Bits8, TPaletteIdent::pGray256},
        {DepthClass::Bits1, TPaletteIdent::pBlackWhite, {7}, DepthClass::Bits24, TPaletteIdent::pTrueColor},  // as PPM
        {DepthClass::Bits1, TPaletteIdent::pUnknown, {5, 7}, DepthClass::Bits24, TPaletteIdent::pTrueColor},
        {DepthClass::Bits24, TPaletteIdent::pTrueColor, {3, 6}, DepthClass::Bits8, TPaletteIdent::pUnknown},
    };
    for (const Case& c : cases) {
        TColorResolutions set = 0;
        for (int r : c.canWrite) set |= ResolutionBit(r);
        auto writer = Register(std::make_unique<TTestFileFormatWriter>(set));
        TPixelGraphic picture;
        picture.SetSize(6, 4, c.depth);
        if (c.depth != DepthClass::Bits24) {
            if (c.ident == TPaletteIdent::pUnknown) {
                picture.SetPaletteCount(picture.GetColorCount());
                for (int i = 0; i < picture.GetColorCount(); ++i) picture.SetPaletteEntry(i, MakeRGB(i, 255 - i, 7));
            } else {
                picture.SetPaletteIdent(c.ident);
            }
        }
        picture.SetSaveColorResWarningAction(TPGWarningAction::pgwaIgnore);
        TMemoryStream stream;
        SaveToStreamByExtension(picture, stream, "TST");
        EXPECT_EQ(writer.object->depth, c.writtenDepth) << static_cast<int>(c.depth) << " " << static_cast<int>(c.ident);
        EXPECT_EQ(writer.object->ident, c.writtenIdent);
        EXPECT_EQ(writer.object->written == &picture, c.depth == c.writtenDepth);
        EXPECT_EQ(writer.object->width, 6);
    }
}

TEST(Save, WarningActions) {
    auto writer = Register(std::make_unique<TTestFileFormatWriter>(ResolutionBit(5)));
    TPixelGraphic picture;
    Paint24(picture, 3, 2);
    const std::string refusal = "The graphic cannot be saved with to a Test file the current color resolution (16.7 million colors)";
    const std::string warning = refusal + ".\r\rThe graphic will be saved with a different color resolution (256 shades of gray).";
    auto save = [&](TPGWarningAction action) {
        picture.SetSaveColorResWarningAction(action);
        writer.object->written = nullptr;
        TMemoryStream stream;
        const std::string message = Message([&] { SaveToStreamByExtension(picture, stream, "tst"); });
        return std::make_pair(message, stream.Bytes().size());
    };
    {
        TAnsweringBox cancel(false);
        EXPECT_EQ(save(TPGWarningAction::pgwaOKCancelBox), std::make_pair(refusal, std::size_t{0}));
        EXPECT_EQ(cancel.texts, std::vector<std::string>{warning});
        EXPECT_EQ(cancel.buttons, TWarningButtons::OKCancel);
        EXPECT_EQ(save(TPGWarningAction::pgwaOKBox).first, "no error");  // OK alone: converts whatever the answer
        EXPECT_EQ(cancel.buttons, TWarningButtons::OK);
        EXPECT_EQ(save(TPGWarningAction::pgwaRaise).first, refusal);
        EXPECT_EQ(save(TPGWarningAction::pgwaIgnore).first, "no error");
        EXPECT_EQ(cancel.texts.size(), 2u);
    }
    {
        TAnsweringBox ok(true);
        EXPECT_EQ(save(TPGWarningAction::pgwaOKCancelBox).first, "no error");
        EXPECT_EQ(writer.object->depth, DepthClass::Bits8);
    }
    PGGermanMessages = true;
    EXPECT_EQ(save(TPGWarningAction::pgwaRaise).first,
              "Die Grafik kann nicht mit der augenblicklichen Farbauflösung (16.7 Millionen Farben) in eine Test Datei gespeichert werden");
    PGGermanMessages = false;
    EXPECT_EQ(picture.GetDepthClass(), DepthClass::Bits24);
}

TEST(Save, RegistryErrors) {
    TPixelGraphic picture;
    Paint24(picture, 2, 2);
    TMemoryStream stream;
    EXPECT_EQ(Message([&] { SaveToStreamByExtension(picture, stream, "GIF"); }), "Unknown file extention \"gif\"");
    {
        auto writer = Register(std::make_unique<TTestFileFormatWriter>(0));
        EXPECT_EQ(Message([&] { SaveToStreamByExtension(picture, stream, "tst"); }), "TTestFileFormatWriter.CanWriteResolutions is empty!");
    }
    auto writers = std::move(FileFormatWriters);
    FileFormatWriters.clear();
    const std::string empty = Message([&] { SaveToStreamByExtension(picture, stream, "bmp"); });
    FileFormatWriters = std::move(writers);
    EXPECT_EQ(empty, "Die Liste FileFormatWriters is empty!");
    EXPECT_EQ(stream.Size(), 0);
}

class SaveToFileTest : public testing::Test {
protected:
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder.Path())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    TTempFolder folder;
};

TEST_F(SaveToFileTest, WritesAFileThatLoadsBack) {
    TPixelGraphic picture, loaded;
    Paint24(picture, 7, 5);
    SaveToFile(picture, folder / "Picture.BMP");
    EXPECT_EQ(Entries(), std::vector<std::string>{"Picture.BMP"});
    LoadFromFile(loaded, folder / "Picture.BMP");
    ASSERT_EQ(loaded.GetWidth(), 7);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_EQ(loaded.GetRawPixel(x, y), picture.GetRawPixel(x, y));
    // Saving again replaces the file.
    Paint24(picture, 2, 2);
    SaveToFile(picture, folder / "Picture.BMP");
    LoadFromFile(loaded, folder / "Picture.BMP");
    EXPECT_EQ(loaded.GetWidth(), 2);
}

TEST_F(SaveToFileTest, FailureKeepsTheExistingFile) {
    const fs::path target = folder / "keep.tst";
    const fs::path other = folder / "keep.gif";
    for (const fs::path& p : {target, other}) std::ofstream(p, std::ios::binary) << "the old file";
    const std::vector<char> before = FileBytes(target);
    auto writer = Register(std::make_unique<TTestFileFormatWriter>(ResolutionBit(7), true));
    TPixelGraphic picture;
    Paint24(picture, 3, 3);
    EXPECT_EQ(Message([&] { SaveToFile(picture, target); }), "writer failed");
    EXPECT_EQ(Message([&] { SaveToFile(picture, other); }), "Unknown file extention \"gif\"");
    picture.SetSize(3, 3, DepthClass::Bits8);
    picture.SetPaletteIdent(TPaletteIdent::pGray256);
    picture.SetSaveColorResWarningAction(TPGWarningAction::pgwaOKCancelBox);
    {
        TAnsweringBox cancel(false);
        EXPECT_EQ(Message([&] { SaveToFile(picture, target); }).substr(0, 22), "The graphic cannot be ");
        EXPECT_EQ(Message([&] { SaveToFile(picture, folder / "new.tst"); }).substr(0, 22), "The graphic cannot be ");
    }
    EXPECT_EQ(FileBytes(target), before);
    EXPECT_EQ(FileBytes(other), before);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"keep.gif", "keep.tst"}));
    EXPECT_EQ(Message([&] { SaveToFile(picture, folder / "missing" / "x.bmp"); }).substr(0, 20), "Cannot create file: ");
}

}  // namespace
}  // namespace varnelo
