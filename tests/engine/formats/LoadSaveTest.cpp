/*
 * Exercises gamma correction, loading and saving of pictures, comparing results pixel by pixel and
 * error texts word for word. Small fake formats are put into the global reader and writer lists so
 * that a test can see which picture, depth and palette reach a writer, or which gamma a file
 * brings. The lists, the warning box, the screen gamma and the language switch are process-wide
 * state, so a test that changes one sets it back before it ends. Saves that need another user, a
 * size limit or a small disk run in a forked child, which sends its findings back as text for the
 * parent to check. The file tests also list the folder afterwards, so a forgotten helper file
 * makes them fail.
 */
#include "engine/formats/LoadSave.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>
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
#include "tests/KernelLog.h"
#include "tests/TempFolder.h"

namespace varnelo {
namespace {

namespace fs = std::filesystem;

// Records what it is asked to write; writes "TST" and the picture's width, or fails halfway.
class TTestFileFormatWriter : public TFileFormatWriter {
public:
    // The three fields set here belong to the base class. The tests reach this writer through its
    // extension, and the description "Test" turns up in the refusal texts.
    TTestFileFormatWriter(TColorResolutions resolutions, bool failHalfway = false) : failHalfway_(failHalfway) {
        Extension = "tst";
        Description = "Test";
        CanWriteResolutions = resolutions;
    }
    void WriteToStream(TStream& stream, TPixelGraphic& graphic) override {
        // The picture's state is noted before the first byte goes out, so it is on record even
        // when the writer throws.
        written = &graphic;
        depth = graphic.GetDepthClass();
        ident = graphic.GetPaletteIdent();
        width = graphic.GetWidth();
        stream.WriteBuffer("TST", 3);
        // Three bytes have already gone out at this point, so a save to a file fails with its
        // output begun, not before it.
        if (failHalfway_) throw EPixelGraphic(std::string("writer failed"));
        stream.WriteBuffer(&width, sizeof width);
    }
    // Kept for comparing addresses and not for reading through: after a conversion the writer may
    // have been given a picture that ends with the save.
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
        // Three signature bytes and two pixels of three bytes. The signature is read again here,
        // so the stream has to stand at the start of the file, not behind the header that was
        // checked.
        std::uint8_t bytes[9];
        stream.ReadBuffer(bytes, sizeof bytes);
        graphic.SetSize(2, 1, DepthClass::Bits24);
        // The bytes go into the row as they come, in the order blue, green, red: 64, 128, 192
        // becomes MakeRGB(192, 128, 64).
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
    // The plain pointer is taken while o still owns the object, because the move into the list
    // leaves o empty. From then on the list owns the object and this struct merely remembers it.
    Registered(List& l, std::unique_ptr<T> o) : list(l), object(o.get()) { list.push_back(std::move(o)); }
    ~Registered() {
        // Finds the object by its address, so it need not be the last entry. The object has to be
        // in the list at this moment, since erasing at end() is undefined; erasing also destroys
        // it.
        list.erase(std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == object; }));
    }
};
// The result is built directly in the caller's variable, without a copy or move. That matters
// because the destructor of a second Registered would look for the same object again.
auto Register(std::unique_ptr<TTestFileFormatWriter> w) { return Registered<decltype(FileFormatWriters), TTestFileFormatWriter>(FileFormatWriters, std::move(w)); }
auto Register(std::unique_ptr<TGammaFileFormatReader> r) { return Registered<decltype(FileFormatReaders), TGammaFileFormatReader>(FileFormatReaders, std::move(r)); }

// Answers every warning with a fixed choice and remembers what it was shown.
struct TAnsweringBox : TWarningBox {
    // Installs itself for its own lifetime. The destructor sets no box at all instead of the
    // former one, so two of these must not overlap; the tests keep them in separate blocks.
    explicit TAnsweringBox(bool ok) : ok(ok) { SetWarningBox(this); }
    ~TAnsweringBox() override { SetWarningBox(nullptr); }
    bool MessageDlg(const std::string& text, TWarningButtons b) override {
        texts.push_back(text);
        buttons = b;
        return ok;
    }
    // Gives the same answer but records nothing, so texts counts the calls of MessageDlg alone.
    bool MessageBox(const std::string&, const std::string&, TWarningButtons) override { return ok; }
    bool ok;
    std::vector<std::string> texts;
    TWarningButtons buttons{};
};

// Gives every pixel its own colour up to 7 × 5, where the largest values are 40 · 6 = 240 and 60 ·
// 4 = 240, so swapped or shifted pixels show up in a comparison. Beyond that the products pass
// 255; the 200 × 200 picture is used for its size in bytes.
void Paint24(TPixelGraphic& picture, int width, int height) {
    picture.SetSize(width, height, DepthClass::Bits24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) picture.SetRawPixel(x, y, MakeRGB(40 * x, 60 * y, 200));
}

// Turns the outcome of an action into text, so that success and failure can be compared in one
// expression. Something thrown that is not a std::exception passes through.
std::string Message(auto&& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no error";
}

// A file that can't be opened gives an empty vector, the same as an empty file.
std::vector<char> FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(Gamma, TableAndCorrectionOfTheWorkedExample) {
    // The entries follow 255 · (i / 255)^exponent, rounded to the nearest integer. With 2.2 / 1.8
    // = 1.222, entry 128 is 255 · 0.502^1.222 = 109.8, hence 110, and entry 64 is 47.07, hence 47.
    const auto table = GammaTable(2.2L / 1.8L);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[64], 47);
    EXPECT_EQ(table[128], 110);
    EXPECT_EQ(table[192], 180);
    EXPECT_EQ(table[255], 255);
    // Extreme exponents push nearly the whole table to one end: by the same formula 1e6 turns 254
    // into 0, and 0.001 lifts 1 to 254. The order and the fixed top entry have to survive that.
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
    // The row holds blue first, so byte 64 becomes blue 47 and byte 192 becomes red 180.
    EXPECT_EQ(picture.GetRawPixel(0, 0), MakeRGB(180, 110, 47));
    // The padding byte is no colour and must stay as it was; sent through the table, 99 would have
    // become 80.
    EXPECT_EQ(picture.ScanLine(0)[3], 99);
    EXPECT_EQ(picture.GetGamma(), 1.8L);

    TPixelGraphic gray;
    gray.SetSize(2, 2, DepthClass::Bits8);
    gray.SetPaletteIdent(TPaletteIdent::pGray256);
    gray.SetRawPixel(1, 0, 128);
    gray.SetGamma(2.2L);
    CorrectGamma(gray, 1.8L);
    // In a picture with a palette the correction changes the palette and leaves the pixel's index
    // alone: index 128 stays, while the colour it stands for goes from gray 128 to gray 110.
    EXPECT_EQ(gray.GetRawPixel(1, 0), 128u);
    EXPECT_EQ(gray.GetPixelColor(1, 0), Gray(110));
}

TEST(Gamma, WithinFivePercentNothingChanges) {
    struct Case {
        long double gamma;
        bool corrected;
    };
    // The ratios to 1.8 are 1, 1.028 and 0.972 for the pictures left alone, and 1.083 and 0.889
    // for the corrected ones, so both sides of the tolerance are tried in both directions.
    for (const Case c : {Case{1.8L, false}, Case{1.85L, false}, Case{1.75L, false}, Case{1.95L, true}, Case{1.6L, true}}) {
        TPixelGraphic picture;
        picture.SetSize(1, 1, DepthClass::Bits24);
        picture.SetRawPixel(0, 0, Gray(128));
        picture.SetGamma(c.gamma);
        CorrectGamma(picture, 1.8L);
        EXPECT_EQ(picture.GetRawPixel(0, 0) != Gray(128), c.corrected) << static_cast<double>(c.gamma);
        // A picture that was close enough keeps its own gamma, 1.85 for instance, and doesn't take
        // on the screen's value. The gamma therefore still describes the pixels as they are.
        EXPECT_EQ(picture.GetGamma(), c.corrected ? 1.8L : c.gamma);
    }
}

TEST(Gamma, ValuesOutOfRangeAreRefusedOrIgnored) {
    TPixelGraphic picture;
    picture.SetSize(1, 1, DepthClass::Bits24);
    picture.SetRawPixel(0, 0, Gray(128));
    // NaN needs a case of its own because every ordered comparison with it is false, so a plain
    // range check can let it through. The test looks at the outcome after both calls: pixel
    // untouched, gamma 1.8.
    for (long double bogus : {0.0L, -2.2L, static_cast<long double>(NAN), static_cast<long double>(INFINITY)}) {
        picture.SetGamma(bogus);
        CorrectGamma(picture, 1.8L);
        EXPECT_EQ(picture.GetRawPixel(0, 0), Gray(128));
        EXPECT_EQ(picture.GetGamma(), 1.8L);
    }
    // The picture gets a usable gamma again, so the errors that follow can come only from the
    // screen gamma passed as an argument.
    picture.SetGamma(2.2L);
    EXPECT_EQ(Message([&] { CorrectGamma(picture, 0); }), "Invalid value of ScreenGamma: 0");
    EXPECT_EQ(Message([&] { CorrectGamma(picture, -1); }), "Invalid value of ScreenGamma: -1");
    // 2.2 against 1.8 would have changed this pixel, so its old value shows that the argument is
    // checked before any pixel is touched.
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
    // The reader sets size, pixels and gamma, and the correction follows, yet the owner of the
    // picture hears of one change for the whole load.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(picture.GetRawPixel(0, 0), MakeRGB(180, 110, 47));
    // The second pixel holds the bytes 0, 255 and 10. The two ends of the table map to themselves,
    // so only red, the last byte, moves.
    EXPECT_EQ(picture.GetRawPixel(1, 0), MakeRGB(GammaTable(2.2L / 1.8L)[10], 255, 0));
    EXPECT_EQ(picture.GetGamma(), 1.8L);

    GammaCorrectionOnRead = false;
    TMemoryStream again(file);
    LoadFromStream(picture, again);
    // Set back before the expectations, because the switch applies to the whole process and the
    // following load tests count on it.
    GammaCorrectionOnRead = true;
    EXPECT_EQ(picture.GetRawPixel(0, 0), MakeRGB(192, 128, 64));
    // Without the correction the picture carries the file's gamma, so a later CorrectGamma could
    // still do the work.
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
    // One stream without a single byte and one whose bytes belong to no registered format have to
    // end in the same error.
    for (const std::vector<std::uint8_t>& bytes : {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o'}}) {
        TMemoryStream stream(bytes);
        EXPECT_EQ(Message([&] { LoadFromStream(picture, stream); }), "Unknown file-format");
    }
    // One notification for each failed load, even for the second one, which finds the picture
    // already empty.
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(picture.GetEmpty());
    // The failed load takes away the pixels but leaves the depth as it was.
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
    // A BMP file header has 14 bytes, so 20 bytes keep the signature by which the format is
    // recognised and break off 6 bytes into the header that follows.
    cut.resize(20);
    TMemoryStream shortStream(cut);
    changes = 0;
    EXPECT_THROW(LoadFromStream(picture, shortStream), std::exception);
    EXPECT_EQ(changes, 1);
}

// A name that leads to no regular file is refused, naming the file, before anything opens it:
// a pipe would hold the caller until some other program writes to it. The picture keeps what it
// showed, and the file summary of the dialogs finds nothing there.
TEST(Load, WhatIsNoRegularFileIsRefusedUnopened) {
    TTempFolder folder;
    // The four names end in extensions of picture formats, so a refusal can't be put down to an
    // unknown extension.
    const fs::path pipe = folder / "pipe.bmp";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Held open with bytes waiting, so that a reader that opened the pipe would neither wait
    // nor leave them all there.
    const int pipeEnd = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(pipeEnd, 0);
    const std::string waiting(64, 'B');
    ASSERT_EQ(::write(pipeEnd, waiting.data(), waiting.size()), static_cast<ssize_t>(waiting.size()));
    const fs::path socket = folder / "socket.png";
    const int socketEnd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
    // The structure starts out zeroed and the copy stops one byte short of its end, so the path is
    // terminated in any case.
    socket.string().copy(address.sun_path, sizeof address.sun_path - 1);
    // Binding is what creates the socket's entry in the folder; nothing has to listen on it.
    ASSERT_EQ(::bind(socketEnd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // The link itself is harmless to look at, but it leads to a device that yields zeros without
    // end. The kind of file therefore has to be judged behind the link.
    fs::create_symlink("/dev/zero", folder / "device.pcx");
    fs::create_directory(folder / "folder.jpg");

    TPixelGraphic picture;
    Paint24(picture, 3, 2);
    for (const char* name : {"pipe.bmp", "socket.png", "device.pcx", "folder.jpg"}) {
        SCOPED_TRACE(name);
        const fs::path path = folder / name;
        EXPECT_EQ(Message([&] { LoadFromFile(picture, path); }), "Cannot open file: " + path.string() + " (not a regular file)");
        PGGermanMessages = true;
        EXPECT_EQ(Message([&] { LoadFromFile(picture, path); }), "Datei kann nicht geöffnet werden: " + path.string() + " (keine reguläre Datei)");
        PGGermanMessages = false;
        EXPECT_EQ(picture.GetWidth(), 3);
        // Starts with some text, so the empty string checked below proves that the call clears it
        // although it returns false.
        std::string description = "left";
        TFileInfo info;
        EXPECT_FALSE(GetFileFormatInfo(path, description, info));
        EXPECT_EQ(description, "");
    }
    // Asks for one byte more than was put in. Getting exactly 64 back shows that the eight load
    // attempts and four summaries took nothing out of the pipe.
    std::string left(waiting.size() + 1, '\0');
    EXPECT_EQ(::read(pipeEnd, left.data(), left.size()), static_cast<ssize_t>(waiting.size()));
    ::close(pipeEnd);
    ::close(socketEnd);
    // A name that leads nowhere is the opening's to report.
    EXPECT_EQ(Message([&] { LoadFromFile(picture, folder / "missing.bmp"); }),
              "Cannot open file: " + (folder / "missing.bmp").string() + " (No such file or directory)");
}

// Loading a file whose reading waits ends with an error instead of holding the caller.
TEST(Load, AFileWhoseReadingWaitsEndsWithAnError) {
    if (!KernelLogReadable()) GTEST_SKIP() << KernelLog << " can't be read here";
    const TWaitLimit limit(30);
    TPixelGraphic picture;
    // The kernel log is a source whose reading can wait for the next message, so this has to throw
    // by itself. The summary below meets the same file but reports it with false and not with an
    // exception.
    EXPECT_THROW(LoadFromFile(picture, KernelLog), std::exception);
    std::string description;
    TFileInfo info;
    EXPECT_FALSE(GetFileFormatInfo(KernelLog, description, info));
}

TEST(Load, ReadDataRestoresWhatWriteDataStored) {
    TPixelGraphic picture, copy;
    Paint24(picture, 5, 3);
    TMemoryStream stream;
    WriteData(picture, stream);
    const std::int64_t end = stream.Position();
    // With more bytes behind the picture, a ReadData that reads too far would not be stopped by
    // the end of the stream; it would show in the position compared below.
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
    // The numbers in canWrite are resolutions a writer accepts. As the rows show, 0 leads to 1-bit
    // black and white, 5 to 8-bit gray and 7 to true colour, while a true-colour picture offered 3
    // and 6 ends up with 8 bits and a palette of its own.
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
        // Each number becomes one bit of the set, so {5, 7} gives a writer that accepts either
        // resolution.
        for (int r : c.canWrite) set |= ResolutionBit(r);
        auto writer = Register(std::make_unique<TTestFileFormatWriter>(set));
        TPixelGraphic picture;
        picture.SetSize(6, 4, c.depth);
        if (c.depth != DepthClass::Bits24) {
            if (c.ident == TPaletteIdent::pUnknown) {
                picture.SetPaletteCount(picture.GetColorCount());
                // Red i and green 255 - i can't be equal for a whole number i, so no entry is a
                // gray. That is why such a picture goes to true colour even where 5 is on offer.
                for (int i = 0; i < picture.GetColorCount(); ++i) picture.SetPaletteEntry(i, MakeRGB(i, 255 - i, 7));
            } else {
                picture.SetPaletteIdent(c.ident);
            }
        }
        // Keeps the warning out of the way, since this test is about the choice of the resolution
        // alone.
        picture.SetSaveColorResWarningAction(TPGWarningAction::pgwaIgnore);
        TMemoryStream stream;
        // The writer is registered as "tst", so the capitals also check that the case of an
        // extension doesn't matter.
        SaveToStreamByExtension(picture, stream, "TST");
        EXPECT_EQ(writer.object->depth, c.writtenDepth) << static_cast<int>(c.depth) << " " << static_cast<int>(c.ident);
        EXPECT_EQ(writer.object->ident, c.writtenIdent);
        // Where the depth already fits, the writer gets the caller's own picture; otherwise it
        // gets another object, and the caller's picture is not converted under its hands.
        EXPECT_EQ(writer.object->written == &picture, c.depth == c.writtenDepth);
        EXPECT_EQ(writer.object->width, 6);
    }
}

TEST(Save, WarningActions) {
    auto writer = Register(std::make_unique<TTestFileFormatWriter>(ResolutionBit(5)));
    TPixelGraphic picture;
    Paint24(picture, 3, 2);
    const std::string refusal = "The graphic cannot be saved with to a Test file the current color resolution (16.7 million colors)";
    // The box shows the refusal plus a second sentence naming the resolution that would be used
    // instead, here 8-bit gray, because the writer accepts nothing but 5.
    const std::string warning = refusal + ".\r\rThe graphic will be saved with a different color resolution (256 shades of gray).";
    // Saves once with the given action into a fresh stream and returns the message together with
    // the number of bytes written, which tells a refusal before writing from one in the middle.
    auto save = [&](TPGWarningAction action) {
        picture.SetSaveColorResWarningAction(action);
        writer.object->written = nullptr;
        TMemoryStream stream;
        const std::string message = Message([&] { SaveToStreamByExtension(picture, stream, "tst"); });
        return std::make_pair(message, stream.Bytes().size());
    };
    {
        TAnsweringBox cancel(false);
        // Declining the box ends in the same exception text as pgwaRaise, without the box's second
        // sentence, and the writer has not put out a byte.
        EXPECT_EQ(save(TPGWarningAction::pgwaOKCancelBox), std::make_pair(refusal, std::size_t{0}));
        EXPECT_EQ(cancel.texts, std::vector<std::string>{warning});
        EXPECT_EQ(cancel.buttons, TWarningButtons::OKCancel);
        EXPECT_EQ(save(TPGWarningAction::pgwaOKBox).first, "no error");  // OK alone: converts whatever the answer
        EXPECT_EQ(cancel.buttons, TWarningButtons::OK);
        EXPECT_EQ(save(TPGWarningAction::pgwaRaise).first, refusal);
        EXPECT_EQ(save(TPGWarningAction::pgwaIgnore).first, "no error");
        // Four saves but two boxes: pgwaRaise and pgwaIgnore decide without asking.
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
    // Several of these saves converted to gray, yet the picture itself is still in true colour.
    EXPECT_EQ(picture.GetDepthClass(), DepthClass::Bits24);
}

TEST(Save, RegistryErrors) {
    TPixelGraphic picture;
    Paint24(picture, 2, 2);
    TMemoryStream stream;
    // The extension appears in small letters in the message although it was passed in capitals.
    EXPECT_EQ(Message([&] { SaveToStreamByExtension(picture, stream, "GIF"); }), "Unknown file extention \"gif\"");
    {
        auto writer = Register(std::make_unique<TTestFileFormatWriter>(0));
        // The message contains the name of the writer's class, so renaming the class changes the
        // text expected here.
        EXPECT_EQ(Message([&] { SaveToStreamByExtension(picture, stream, "tst"); }), "TTestFileFormatWriter.CanWriteResolutions is empty!");
    }
    auto writers = std::move(FileFormatWriters);
    // The standard doesn't promise in general what a moved-from container holds, so it is emptied
    // explicitly.
    FileFormatWriters.clear();
    const std::string empty = Message([&] { SaveToStreamByExtension(picture, stream, "bmp"); });
    // The real list is put back before the text is checked. Message has caught the exception, so
    // this line is reached although the save fails.
    FileFormatWriters = std::move(writers);
    EXPECT_EQ(empty, "Die Liste FileFormatWriters is empty!");
    // The same stream served all three attempts, so this shows that none of them wrote before it
    // failed.
    EXPECT_EQ(stream.Size(), 0);
}

class SaveToFileTest : public testing::Test {
protected:
    // Lists names beginning with a dot too, so hidden helper files don't escape the comparisons.
    // Sorting is needed because a directory is read in no particular order.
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
    // The capitals in the extension still find the BMP writer, and the file keeps the name exactly
    // as given.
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
    // The writer stores true colour only, so an 8-bit gray picture needs a conversion and brings
    // up the box, which is then declined.
    picture.SetSize(3, 3, DepthClass::Bits8);
    picture.SetPaletteIdent(TPaletteIdent::pGray256);
    picture.SetSaveColorResWarningAction(TPGWarningAction::pgwaOKCancelBox);
    {
        TAnsweringBox cancel(false);
        EXPECT_EQ(Message([&] { SaveToFile(picture, target); }).substr(0, 22), "The graphic cannot be ");
        // This target doesn't exist yet. The listing below shows that a declined save doesn't
        // leave an empty file under the new name.
        EXPECT_EQ(Message([&] { SaveToFile(picture, folder / "new.tst"); }).substr(0, 22), "The graphic cannot be ");
    }
    EXPECT_EQ(FileBytes(target), before);
    EXPECT_EQ(FileBytes(other), before);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"keep.gif", "keep.tst"}));
    EXPECT_EQ(Message([&] { SaveToFile(picture, folder / "missing" / "x.bmp"); }).substr(0, 20), "Cannot create file: ");
}

// Runs body in a child process once prepare has succeeded there, and gives what body
// returned, or the reason why prepare could not do its part.
struct TChildOutcome {
    // Filled when the surroundings could not be set up, which the tests mostly turn into a skip;
    // result then stays empty.
    std::string skipped = {};
    std::string result = {};
};
// Changes of user, limits, signals, mounts and global switches die with the child and don't reach
// the other tests. An expectation that fails in the child would be lost, so body returns text. The
// child leaves by _exit, which runs neither exit handlers nor the destructors of the objects it
// copied from the parent.
TChildOutcome InChildProcess(const std::function<std::string()>& prepare, const std::function<std::string()>& body) {
    int channel[2];
    if (::pipe(channel) != 0) return {.skipped = "no pipe"};
    // Output still waiting in a buffer would exist in both processes after the fork and might be
    // printed twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return {.skipped = "no fork"};
    if (child == 0) {
        ::close(channel[0]);
        std::string message;
        try {
            const std::string reason = prepare();
            // The first letter tells a result from a reason to skip. It also keeps the message
            // from being empty when body returns an empty string, so an empty message can stand
            // for a child that died early.
            message = reason.empty() ? "R" + body() : "S" + reason;
        } catch (const std::exception& e) {
            message = std::string("Rexception: ") + e.what();
        }
        // A single write may take only a part of the message, so it goes on from where the last
        // one stopped.
        for (std::size_t done = 0; done < message.size();) {
            const ssize_t n = ::write(channel[1], message.data() + done, message.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string message;
    char buffer[4096];
    // Reading ends when no process holds the writing end any more, which is why the parent has
    // just closed its own. It also has to come before the wait: a child with more text than the
    // pipe holds would block, and both would wait for each other.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) message.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || message.empty()) return {.result = "the child process ended abnormally"};
    if (message[0] == 'S') return {.skipped = message.substr(1)};
    return {.result = message.substr(1)};
}

// The user the permission tests save as: root passes every permission check, so a test
// run as root saves as nobody.
constexpr uid_t Nobody = 65534;
uid_t SavingUser() { return ::geteuid() == 0 ? Nobody : ::geteuid(); }

// Returns an empty string on success, as InChildProcess expects of prepare. It can't be undone,
// because the real, effective and saved ids all change, so it belongs in a child.
std::string DropToOrdinaryUser() {
    if (::geteuid() != 0) return {};
    // The user id goes last: once root's rights are gone, the process may no longer change its
    // groups. Without the first call it would keep root's supplementary groups.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(Nobody, Nobody, Nobody) != 0 || ::setresuid(Nobody, Nobody, Nobody) != 0)
        return std::string("cannot drop root's privileges: ") + std::strerror(errno);
    return {};
}

// An ordinary user may mount a disk of its own inside a user namespace of its own.
bool BecomeRootOfOwnNamespace() {
    // Read before the new namespace is entered, because inside it the ids have no mapping yet and
    // would be reported as the overflow id.
    const std::string uid = std::to_string(::geteuid()), gid = std::to_string(::getegid());
    if (::unshare(CLONE_NEWUSER) != 0) return false;
    // The flush forces the write to happen now; the kernel's refusal of a mapping shows at that
    // moment and not when the text is put into the buffer.
    const auto put = [](const char* file, const std::string& text) { return (std::ofstream(file) << text).flush().good(); };
    // The order counts: without privileges the kernel accepts gid_map only after setgroups has
    // been denied. For user 1000 the line is "0 1000 1", which makes that one user appear as 0
    // inside the namespace.
    return put("/proc/self/setgroups", "deny") && put("/proc/self/uid_map", "0 " + uid + " 1") && put("/proc/self/gid_map", "0 " + gid + " 1");
}

// Gives a path to the saving user (where the test may), with the mode.
void HandOver(const fs::path& path, mode_t mode, uid_t owner) {
    if (::geteuid() == 0) {
        // The owner comes before the mode because a change of owner can clear the set-user-ID and
        // set-group-ID bits. A failed assertion leaves this function only, not the test that
        // called it.
        ASSERT_EQ(::lchown(path.c_str(), owner, owner), 0) << path;
    }
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

struct ::stat StatOf(const fs::path& path) {
    struct ::stat s {};
    ::lstat(path.c_str(), &s);
    return s;
}

// The stream is a temporary that is closed at the end of the statement, so the text is in the file
// when the function returns. Existing contents are replaced.
void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string Text(const fs::path& path) {
    const std::vector<char> bytes = FileBytes(path);
    return {bytes.begin(), bytes.end()};
}

std::vector<std::string> EntriesOf(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The bytes SaveToFile should put anywhere for the picture, as a BMP.
std::string BmpText(const TPixelGraphic& picture) {
    TMemoryStream stream;
    SaveToStream(picture, stream);
    return {stream.Bytes().begin(), stream.Bytes().end()};
}

TEST_F(SaveToFileTest, PermissionsAreCheckedAsAnOrdinaryUserWouldMeetThem) {
    struct Case {
        const char* name;
        mode_t folderMode;
        mode_t fileMode;  // 0: no file yet
        bool someoneElses;
        bool german;
        const char* error;  // nullptr: saved, in place or by a new file
        bool inPlace;
    };
    const Case cases[] = {
        {"writable file", 0755, 0644, false, false, nullptr, false},
        {"read-only file", 0755, 0444, false, false, "Cannot create file: ", false},
        {"read-only file, in German", 0755, 0444, false, true, "Datei kann nicht erstellt werden: ", false},
        {"read-only file in a read-only folder", 0555, 0444, false, false, "Cannot create file: ", false},
        {"new file in a read-only folder", 0555, 0, false, false, "Cannot create file: ", false},
        {"writable file in a read-only folder", 0555, 0644, false, false, nullptr, true},
        {"someone else's file that all may write", 0777, 0666, true, false, nullptr, true},
    };
    TPixelGraphic picture;
    Paint24(picture, 7, 5);
    const std::string saved = BmpText(picture);
    // The saving user has to be able to pass through the outer folder to reach the cases, which
    // differ only inside their own subfolders.
    HandOver(folder.Path(), 0755, SavingUser());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        if (c.someoneElses && ::geteuid() != 0) continue;  // only root can make such a file
        const fs::path place = folder / std::to_string(i);
        const fs::path file = place / "picture.bmp";
        fs::create_directory(place);
        if (c.fileMode != 0) {
            WriteText(file, "the old file");
            // Someone else's file belongs to root here, since this case is reached only when the
            // test runs as root, while the save runs as nobody.
            HandOver(file, c.fileMode, c.someoneElses ? ::geteuid() : SavingUser());
        }
        // Comes after the file has been made: in a folder with mode 0555 a test run as an ordinary
        // user could no longer create it.
        HandOver(place, c.folderMode, SavingUser());
        const struct ::stat before = StatOf(file);

        const TChildOutcome outcome = InChildProcess(DropToOrdinaryUser, [&] {
            // Changes the child's copy of the switch, so there is nothing to set back in the
            // parent.
            PGGermanMessages = c.german;
            return Message([&] { SaveToFile(picture, file); });
        });
        if (!outcome.skipped.empty()) GTEST_SKIP() << outcome.skipped;
        if (c.error != nullptr) {
            EXPECT_EQ(outcome.result, c.error + file.string() + " (Permission denied)");
            // A refused save leaves the folder as it was, with the old file or with nothing, and
            // no half-written helper beside it.
            EXPECT_EQ(EntriesOf(place), c.fileMode != 0 ? std::vector<std::string>{"picture.bmp"} : std::vector<std::string>{});
            if (c.fileMode != 0) {
                EXPECT_EQ(Text(file), "the old file");
            }
        } else {
            EXPECT_EQ(outcome.result, "no error");
            EXPECT_EQ(EntriesOf(place), std::vector<std::string>{"picture.bmp"});
            EXPECT_EQ(Text(file), saved);
            const struct ::stat after = StatOf(file);
            // The inode number tells the two ways of saving apart. With mode 0755 on the folder
            // the file is replaced and gets a new number; with 0555 no new file can be made, so
            // the old one is overwritten and keeps its number. Someone else's file is overwritten
            // too, as a new one would belong to the saver.
            EXPECT_EQ(after.st_ino == before.st_ino, c.inPlace);  // in place where neither folder nor owner allow a new file
            EXPECT_EQ(after.st_uid, before.st_uid);
            EXPECT_EQ(after.st_mode, before.st_mode);
        }
    }
}

TEST_F(SaveToFileTest, AReplacedFileKeepsItsOwnerModeAndAttributes) {
    const fs::path file = folder / "picture.bmp";
    WriteText(file, "the old file");
    // The leading 2 is the set-group-ID bit, so the comparison of st_mode covers more than the
    // ordinary permissions.
    HandOver(file, 02640, SavingUser());  // as root, a file of somebody else's
    // Not every file system takes user attributes. Where this fails, the check of the attribute is
    // left out and the rest of the test still counts.
    const bool attributes = ::setxattr(file.c_str(), "user.comment", "holiday", 7, 0) == 0;
    const struct ::stat before = StatOf(file);
    TPixelGraphic picture;
    Paint24(picture, 3, 2);
    SaveToFile(picture, file);

    const struct ::stat after = StatOf(file);
    EXPECT_NE(after.st_ino, before.st_ino);  // a new file took the old one's place in one step
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(Text(file), BmpText(picture));
    if (attributes) {
        // Zeroed and longer than the 7 bytes of the value, because getxattr adds no terminator and
        // the comparison below needs one.
        char value[16] = {};
        EXPECT_EQ(::getxattr(file.c_str(), "user.comment", value, sizeof value), 7);
        EXPECT_STREQ(value, "holiday");
    }
    EXPECT_EQ(Entries(), std::vector<std::string>{"picture.bmp"});
}

TEST_F(SaveToFileTest, LinksFifosAndLongNamesAreSavedWhereTheyLead) {
    TPixelGraphic picture;
    Paint24(picture, 5, 4);
    const std::string saved = BmpText(picture);
    fs::create_directory(folder / "real");

    // A link to a file, a dangling link, and a dangling chain of a relative and an absolute link.
    WriteText(folder / "real" / "a.bmp", "the old file");
    // A relative target counts from the folder that holds the link, not from the working directory
    // of the process.
    fs::create_symlink("real/a.bmp", folder / "link-a.bmp");
    fs::create_symlink(folder / "real" / "b.bmp", folder / "link-b.bmp");
    fs::create_symlink("link-c2.bmp", folder / "link-c.bmp");
    fs::create_symlink(folder / "real" / "c.bmp", folder / "link-c2.bmp");
    for (const char* link : {"link-a.bmp", "link-b.bmp", "link-c.bmp"}) {
        SCOPED_TRACE(link);
        EXPECT_EQ(Message([&] { SaveToFile(picture, folder / link); }), "no error");
        // The save has to go through to the target; replacing the link by a plain file would also
        // end without an error.
        EXPECT_TRUE(fs::is_symlink(folder / link));
    }
    EXPECT_EQ(EntriesOf(folder / "real"), (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp"}));
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) EXPECT_EQ(Text(folder / "real" / name), saved) << name;

    // Two names of one file: both see the new contents.
    WriteText(folder / "one.bmp", "the old file");
    fs::create_hard_link(folder / "one.bmp", folder / "two.bmp");
    // Putting a new file under this name would cut it off from "one.bmp", which would keep the old
    // text. The contents are therefore checked through the other name, and the count of names must
    // still be 2.
    SaveToFile(picture, folder / "two.bmp");
    EXPECT_EQ(Text(folder / "one.bmp"), saved);
    EXPECT_EQ(fs::hard_link_count(folder / "two.bmp"), 2u);

    // A FIFO stays one, and its reader gets the file. The pipe's buffer takes the whole file.
    const fs::path fifo = folder / "pipe.bmp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // With O_NONBLOCK the reading end opens at once although nobody writes yet. It has to be open
    // before the save, since opening a FIFO for writing otherwise waits for a reader.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(Message([&] { SaveToFile(picture, fifo); }), "no error");
    // Room for one byte more than expected, so surplus output would make the strings differ.
    std::string received(saved.size() + 1, '\0');
    const ssize_t n = ::read(reader, received.data(), received.size());
    ::close(reader);
    // A failed read gives -1, which would turn into a huge size; it is raised to 0 and then fails
    // the comparison instead.
    received.resize(static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    EXPECT_EQ(received, saved);
    EXPECT_TRUE(fs::is_fifo(fifo));

    // The longest name the system allows saves, one byte more is refused as it stands.
    const fs::path longest = folder / (std::string(251, 'x') + ".bmp");
    EXPECT_EQ(Message([&] { SaveToFile(picture, longest); }), "no error");
    EXPECT_EQ(Text(longest), saved);
    const fs::path tooLong = folder / (std::string(252, 'x') + ".bmp");
    EXPECT_EQ(Message([&] { SaveToFile(picture, tooLong); }), "Cannot create file: " + tooLong.string() + " (File name too long)");
    const std::vector<std::string> entries = Entries();
    EXPECT_EQ(entries.size(), 9u);  // real, four links, one, two, the FIFO, the longest name
    // Together with the count above this rules out a hidden helper file left by any of the saves.
    EXPECT_TRUE(std::none_of(entries.begin(), entries.end(), [](const std::string& e) { return e[0] == '.'; }));
}

TEST_F(SaveToFileTest, WriteErrorsNameTheFileAndTheReason) {
    TPixelGraphic picture;
    Paint24(picture, 200, 200);  // 120 kB as a BMP

    // A device that is always full, behind a name that tells the format. Saved as an
    // ordinary user, who could not put another file in its folder either.
    fs::create_symlink("/dev/full", folder / "full.bmp");
    // When the test runs as root, this gives the folder to nobody with mode 0755, so that the
    // child can pass through it after dropping its rights.
    HandOver(folder.Path(), 0755, SavingUser());
    const TChildOutcome full = InChildProcess(DropToOrdinaryUser, [&] {
        std::string messages = Message([&] { SaveToFile(picture, folder / "full.bmp"); });
        PGGermanMessages = true;
        return messages + "|" + Message([&] { SaveToFile(picture, folder / "full.bmp"); });
    });
    // No skip here: the two parts below don't depend on this one and should run even where the
    // user can't be changed.
    if (full.skipped.empty()) {
        const std::string name = (folder / "full.bmp").string();
        EXPECT_EQ(full.result, "Cannot write file: " + name + " (No space left on device)|Datei kann nicht geschrieben werden: " + name +
                                   " (No space left on device)");
    }

    // A file size limit, met while the new file is written beside the old one.
    const fs::path file = folder / "picture.bmp";
    WriteText(file, "the old file");
    const TChildOutcome limited = InChildProcess(
        [] {
            // By default the signal sent on passing the limit ends the process. Ignored, it lets
            // the write fail with "File too large", which is the error under test.
            std::signal(SIGXFSZ, SIG_IGN);
            // 4096 bytes are far less than the picture needs, so the limit is met in the middle of
            // the file. It holds for root as well, so the child needs no change of user.
            const rlimit limit{.rlim_cur = 4096, .rlim_max = RLIM_INFINITY};
            return ::setrlimit(RLIMIT_FSIZE, &limit) == 0 ? std::string() : std::string("no file size limit");
        },
        [&] { return Message([&] { SaveToFile(picture, file); }); });
    ASSERT_EQ(limited.skipped, "");
    EXPECT_EQ(limited.result, "Cannot write file: " + file.string() + " (File too large)");
    EXPECT_EQ(Text(file), "the old file");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"full.bmp", "picture.bmp"}));

    // A full disk, written beside the old file and in place of one with two names: a disk
    // of 64 kB of its own, where the system lets the test mount one.
    const fs::path disk = folder / "disk";
    fs::create_directory(disk);
    const TChildOutcome outcome = InChildProcess(
        [&] {
            // Mounting needs root's rights. A test already run as root has them; any other user
            // gets them inside a namespace of its own.
            if (::geteuid() != 0 && !BecomeRootOfOwnNamespace()) return std::string("no namespace of its own: ") + std::strerror(errno);
            // A mount namespace alone may still pass new mounts on to the one it came from. Making
            // everything below "/" private first keeps the small disk invisible to the rest of the
            // system.
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
                return std::string("cannot mount a small disk: ") + std::strerror(errno);
            return std::string();
        },
        [&] {
            WriteText(disk / "single.bmp", "the old file");
            WriteText(disk / "one.bmp", "the old file");
            fs::create_hard_link(disk / "one.bmp", disk / "two.bmp");
            std::string report;
            // The first name is replaced by a file written beside it, the second is written in
            // place because it has two names. Neither way finds room for 120 kB on a disk of 64
            // kB.
            for (const char* name : {"single.bmp", "two.bmp"}) report += Message([&] { SaveToFile(picture, disk / name); }) + "|";
            // The disk can be seen only inside the child's namespace and goes away with it, so
            // names and contents are put into the report here.
            for (const std::string& name : EntriesOf(disk)) report += name + "=" + Text(disk / name) + "|";
            return report;
        });
    // Stands at the end because a skip leaves the test; what was checked above has already
    // counted.
    if (!outcome.skipped.empty()) GTEST_SKIP() << outcome.skipped;
    const std::string reason = " (No space left on device)|";
    // The old text is expected under all three names, so even the save in place must not lose the
    // former contents when the room runs out. A leftover helper file would appear in the report as
    // one more name.
    EXPECT_EQ(outcome.result, "Cannot write file: " + (disk / "single.bmp").string() + reason + "Cannot write file: " + (disk / "two.bmp").string() +
                                  reason + "one.bmp=the old file|single.bmp=the old file|two.bmp=the old file|");
}

}  // namespace
}  // namespace varnelo
