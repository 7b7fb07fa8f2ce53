/*
 * Pins down how TPixelGraphic lays out its rows and colour table, which sizes and indices it
 * refuses, and when it reports a change. Pixels are checked in two ways: by x and y through the
 * accessors, and as raw bytes through ScanLine and Bits, where the bottom row is stored first.
 * Setting a size clears the pixels, so a test sizes its picture before writing to it, and handlers
 * that count changes are attached once the preparation is done. The pictures are local to their
 * tests; the one shared state is PGGermanMessages, which a single test switches on and off again.
 */
#include "engine/image/PixelGraphic.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Errors.h"

namespace varnelo {
namespace {

// A row takes its bits rounded up to whole groups of 32: 5 pixels of 24 bits are 120 bits or 15
// bytes, stored as 16; 9 pixels of 4 bits are 36 bits, stored as 8 bytes, so two rows take 16. The
// test of oversized pictures reuses this type and leaves the last two fields at 0, unread.
struct GeometryCase {
    int width, height;
    DepthClass depth;
    int bytesPerLine;
    std::int64_t imageSize;
};

TEST(PixelGraphic, RowsArePaddedToFourBytes) {
    const GeometryCase cases[] = {
        {5, 1, DepthClass::Bits24, 16, 16}, {9, 2, DepthClass::Bits4, 8, 16}, {33, 1, DepthClass::Bits1, 8, 8},
        {1, 3, DepthClass::Bits8, 4, 12},   {32, 1, DepthClass::Bits1, 4, 4},
    };
    for (const auto& c : cases) {
        TPixelGraphic image;
        image.SetSize(c.width, c.height, c.depth);
        EXPECT_EQ(image.BytesPerLine(), c.bytesPerLine) << c.width << "x" << c.height;
        EXPECT_EQ(image.ImageSize(), c.imageSize);
        EXPECT_FALSE(image.GetEmpty());
        // A header of 40 bytes and four bytes for each colour of the depth; the table has its full
        // length even though no palette was set.
        EXPECT_EQ(image.BitmapInfo().size(), 40u + 4u * ColorCountOf(c.depth));
    }
}

// Small pictures and large ones (whose memory comes from the system directly) start zeroed,
// hold every byte written, and hand their memory back when resized.
TEST(PixelGraphic, SmallAndLargePicturesStartZeroedAndHoldTheirBytes) {
    // At 24 bits these take 168 bytes, 6.75 million and about 22.4 million bytes. Width 2731 needs
    // 8193 bytes a row and is padded to 8196.
    for (const int width : {7, 1500, 2731}) {
        TPixelGraphic image;
        image.SetSize(width, width, DepthClass::Bits24);
        for (const int y : {0, width / 2, width - 1}) {
            const auto row = image.ScanLine(y);
            EXPECT_TRUE(std::all_of(row.begin(), row.end(), [](std::uint8_t b) { return b == 0; })) << width << " row " << y;
            std::fill(row.begin(), row.end(), static_cast<std::uint8_t>(y));
        }
        TPixelGraphic copy;
        copy.Assign(image);
        for (const int y : {0, width / 2, width - 1}) EXPECT_EQ(copy.ScanLine(y).back(), static_cast<std::uint8_t>(y));
        // One pixel more in width makes this a real resize. The last row was filled with a value
        // other than 0 (6, 219 or 170), so a 0 at its start shows that the old bytes did not come
        // through.
        image.SetSize(width + 1, width, DepthClass::Bits24);
        EXPECT_EQ(image.ScanLine(width - 1).front(), 0);
    }
}

TEST(PixelGraphic, NegativeSizesAreRefusedWidthFirst) {
    TPixelGraphic image;
    image.SetSize(2, 2, DepthClass::Bits8);
    try {
        // Both extents are negative, and the message must name the width.
        image.SetSize(-1, -1, DepthClass::Bits8);
        FAIL();
    } catch (const EPGInvalidSize& e) {
        EXPECT_STREQ(e.what(), "Negative width");
    }
    // A global switch, not a setting of the picture, so it is put back below for the tests that
    // follow.
    PGGermanMessages = true;
    try {
        image.SetSize(0, -1, DepthClass::Bits8);
        FAIL();
    } catch (const EPGInvalidSize& e) {
        EXPECT_STREQ(e.what(), "Negative Höhe");
    }
    PGGermanMessages = false;
    // The refused sizes must leave the old picture: two rows of 2 pixels, each padded to 4 bytes,
    // make 8.
    EXPECT_EQ(image.GetWidth(), 2);
    EXPECT_EQ(image.ImageSize(), 8);
}

// Too much pixel memory, or a row whose byte count does not fit BytesPerLine.
TEST(PixelGraphic, APictureTooLargeToHoldIsRefused) {
    // The first needs 210000 bytes a row and 14.7 billion in all. 715827883 pixels of 3 bytes make
    // 2147483649, two more than the largest int. 2147483647 single bytes fit, but padding brings
    // them to 2147483648. The fourth has no rows and needs no pixel memory, yet its row length
    // alone must get it refused.
    const GeometryCase cases[] = {
        {70000, 70000, DepthClass::Bits24, 0, 0},
        {715827883, 1, DepthClass::Bits24, 0, 0},
        {2147483647, 1, DepthClass::Bits8, 0, 0},
        {2147483647, 0, DepthClass::Bits24, 0, 0},
        {2147483647, 2147483647, DepthClass::Bits24, 0, 0},  // the product would overflow 64 bits
    };
    for (const auto& c : cases) {
        TPixelGraphic image;
        image.SetSize(2, 2, DepthClass::Bits8);
        EXPECT_THROW(image.SetSize(c.width, c.height, c.depth), EPGInvalidSize) << c.width << "x" << c.height;
        EXPECT_EQ(image.GetWidth(), 2);
        EXPECT_EQ(image.BytesPerLine(), 4);
        EXPECT_EQ(image.GetDepthClass(), DepthClass::Bits8);
    }
}

TEST(PixelGraphic, ZeroExtentKeepsThePalette) {
    TPixelGraphic image;
    image.SetSize(4, 4, DepthClass::Bits4);
    image.SetPaletteIdent(TPaletteIdent::pSys16);
    // The 8 bits asked for here could hold 256 colours, but a picture without area keeps the 16
    // entries it had; just the bitmap header disappears.
    image.SetSize(0, 7, DepthClass::Bits8);
    EXPECT_TRUE(image.GetEmpty());
    EXPECT_EQ(image.GetPaletteCount(), 16);
    EXPECT_EQ(image.GetPaletteIdent(), TPaletteIdent::pSys16);
    EXPECT_TRUE(image.BitmapInfo().empty());
}

TEST(PixelGraphic, SameSizeAgainClearsToTheBackgroundAndNotifiesOnce) {
    TPixelGraphic image;
    image.SetSize(3, 2, DepthClass::Bits24);
    image.SetRawPixel(1, 1, 0x123456);
    // Red, as the lowest byte of a colour is its red part. It is set before the handler is
    // attached, so the single change counted below comes from SetSize.
    image.SetBackGroundColor(0x0000FF);
    int changes = 0;
    image.OnChange = [&](void* sender) {
        EXPECT_EQ(sender, &image);
        ++changes;
    };
    const std::uint8_t* before = image.Bits();
    image.SetSize(3, 2, DepthClass::Bits24);
    EXPECT_EQ(image.Bits(), before);  // nothing rebuilt
    EXPECT_EQ(changes, 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(image.GetRawPixel(x, y), 0x0000FFu);
}

TEST(PixelGraphic, FewerColoursCutThePalette) {
    TPixelGraphic image;
    image.SetSize(4, 4, DepthClass::Bits8);
    image.SetPaletteIdent(TPaletteIdent::pGray256);
    image.SetRawPixel(0, 0, 200);
    // Going to 4 bits keeps the first 16 greys, Gray(0) to Gray(15). They no longer form the named
    // palette, so the identity becomes unknown. The pixel is not converted: its 200 is cleared to
    // 0.
    image.SetSize(4, 4, DepthClass::Bits4);
    EXPECT_EQ(image.GetPaletteCount(), 16);
    EXPECT_EQ(image.GetPaletteIdent(), TPaletteIdent::pUnknown);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(image.GetPaletteEntry(i), Gray(i));
    EXPECT_EQ(image.GetRawPixel(0, 0), 0u);
}

TEST(PixelGraphic, TwentyFourBitPixelsAreStoredBlueGreenRed) {
    TPixelGraphic image;
    image.SetSize(2, 2, DepthClass::Bits24);
    std::uint8_t* top = image.ScanLine(0).data();
    // Bytes 3 to 5 of the row are pixel x = 1: blue 10, green 20, red 30. Read as a colour, red is
    // lowest, which gives 30 + 5120 + 655360.
    top[3] = 10, top[4] = 20, top[5] = 30;
    const std::uint32_t raw = image.GetRawPixel(1, 0);
    EXPECT_EQ(raw, 30u + 20u * 256 + 10u * 65536);
    image.SetRawPixel(0, 1, raw);
    const std::uint8_t* bottom = image.Bits();  // row 1 is stored first
    EXPECT_EQ(bottom[0], 10);
    EXPECT_EQ(bottom[1], 20);
    EXPECT_EQ(bottom[2], 30);
    EXPECT_EQ(image.GetPixelColor(0, 1), raw);
}

TEST(PixelGraphic, PackedPixelsKeepTheirNeighbours) {
    TPixelGraphic bw;
    bw.SetSize(16, 2, DepthClass::Bits1);
    bw.SetRawPixel(0, 0, 1);
    // The leftmost pixel sits in the highest bit: x = 0 is 0x80 of byte 0, and x = 9 is the second
    // bit of byte 1, 0x40.
    bw.SetRawPixel(9, 0, 1);
    std::span<const std::uint8_t> row = bw.ScanLine(0);
    EXPECT_EQ(row[0], 0x80);
    EXPECT_EQ(row[1], 0x40);
    EXPECT_EQ(bw.Bits()[bw.BytesPerLine()], 0x80);  // row 0 is the second stored row
    bw.SetRawPixel(0, 0, 2);                        // anything but 1 clears
    EXPECT_EQ(bw.GetRawPixel(0, 0), 0u);

    TPixelGraphic nibbles;
    nibbles.SetSize(2, 1, DepthClass::Bits4);
    nibbles.SetRawPixel(0, 0, 0xA);
    // Just the low four bits of 0x1F are stored. The left pixel takes the high nibble, so 0xA and
    // 0xF share the byte 0xAF.
    nibbles.SetRawPixel(1, 0, 0x1F);
    EXPECT_EQ(nibbles.ScanLine(0)[0], 0xAF);
    EXPECT_EQ(nibbles.GetRawPixel(0, 0), 0xAu);
    EXPECT_EQ(nibbles.GetRawPixel(1, 0), 0xFu);
}

TEST(PixelGraphic, AccessOutsideIsIgnoredOrRaisesWithRangeCheck) {
    TPixelGraphic image;
    image.SetSize(3, 3, DepthClass::Bits8);
    const std::vector<std::uint8_t> before(image.Bits(), image.Bits() + image.ImageSize());
    EXPECT_EQ(image.GetRawPixel(-1, 0), 0u);
    // x = 3 would fall on the padding byte of a row that is 3 pixels wide and 4 bytes long. The
    // comparison covers the padding too, so a stray write there would be noticed.
    image.SetRawPixel(3, 0, 1);
    image.SetRawPixel(0, -1, 1);
    EXPECT_EQ(std::vector<std::uint8_t>(image.Bits(), image.Bits() + image.ImageSize()), before);
    image.RangeCheck = true;
    EXPECT_THROW(image.GetRawPixel(0, 3), EPGXYIndexOutOfRange);
    EXPECT_THROW(image.SetRawPixel(-1, 0, 1), EPGXYIndexOutOfRange);
}

TEST(PixelGraphic, PaletteEntriesAndTheirErrors) {
    TPixelGraphic image;
    EXPECT_EQ(image.GetPaletteEntry(300), 300u);  // true colour: the index itself
    EXPECT_THROW(image.SetPaletteEntry(0, 1), EPGNoPalette);
    image.SetSize(2, 2, DepthClass::Bits8);
    image.SetPaletteCount(256);
    EXPECT_EQ(image.GetPaletteIdent(), TPaletteIdent::pUnknown);
    EXPECT_THROW(image.GetPaletteEntry(300), EPGInvalidPaletteIndex);
    EXPECT_THROW(image.SetPaletteEntry(256, 0), EPGInvalidPaletteIndex);
    image.SetPaletteEntry(5, 0x332211);
    // Entry 5 starts 20 bytes behind the 40-byte header. The table stores blue, green, red, while
    // the colour 0x332211 has red in its lowest byte, so 0x33 comes first.
    const std::uint8_t* entry = image.BitmapInfo().data() + 40 + 4 * 5;
    EXPECT_EQ(entry[0], 0x33);
    EXPECT_EQ(entry[1], 0x22);
    EXPECT_EQ(entry[2], 0x11);
    image.SetPaletteCount(0);
    EXPECT_EQ(image.GetPaletteIdent(), TPaletteIdent::pNone);
}

TEST(PixelGraphic, SameCountStillMarksThePaletteStale) {
    TPixelGraphic image;
    image.SetSize(2, 2, DepthClass::Bits4);
    image.SetPaletteIdent(TPaletteIdent::pSys16);
    // Fetching the handle makes it current; otherwise the check after SetPaletteCount would prove
    // nothing.
    image.GetPalette();
    ASSERT_FALSE(image.PaletteHandleStale());
    image.SetPaletteCount(16);
    EXPECT_TRUE(image.PaletteHandleStale());
    EXPECT_EQ(image.GetPaletteIdent(), TPaletteIdent::pSys16);
    EXPECT_EQ(image.GetPaletteEntry(15), 0xFFFFFFu);

    // Green 124..127 is one cache cell, out of reach of both entries' seeding: a miss lends
    // its answer to the cell until the cache is dropped.
    image.SetPaletteCount(2);
    image.SetPaletteEntry(0, 0);
    image.SetPaletteEntry(1, MakeRGB(0, 250, 0));
    // Green 127 is 123 away from entry 1 and 127 from entry 0, so 1 is right. Green 124 is nearer
    // to entry 0, 124 against 126, so its answer of 1 shows that the shared cell was used.
    ASSERT_EQ(image.ColorToIndex(MakeRGB(0, 127, 0)), 1);
    ASSERT_EQ(image.ColorToIndex(MakeRGB(0, 124, 0)), 1);
    image.SetPaletteCount(2);  // leaves the memo of green 124
    // Green 125 lies in the same cell, so an answer of 1 would mean the cell had outlived
    // SetPaletteCount. Green 124 could not show this, since its own memo is still there.
    EXPECT_EQ(image.ColorToIndex(MakeRGB(0, 125, 0)), 0);  // a tie: the lower index
}

TEST(PixelGraphic, ColourTableBeyondThePaletteRepeatsEntryZero) {
    TPixelGraphic image;
    image.SetPaletteIdent(TPaletteIdent::pBlackWhite);  // on an empty picture: palette only
    image.SetPaletteEntry(0, 0x0000FF);
    image.SetSize(1, 1, DepthClass::Bits4);
    // The table follows the 40-byte header, four bytes an entry, with red at offset 2. The palette
    // has two entries and the 4-bit table 16, so entries 2 to 15 are the filled-up ones.
    const std::uint8_t* table = image.BitmapInfo().data() + 40;
    EXPECT_EQ(table[2], 0xFF);       // entry 0, red
    EXPECT_EQ(table[4 * 1 + 0], 0xFF);  // entry 1 is white
    for (int i = 2; i < 16; ++i) EXPECT_EQ(table[4 * i + 2], 0xFF) << i;
}

TEST(PixelGraphic, AssignCopiesPixelsPaletteAndSettingsWithOneChange) {
    TPixelGraphic source;
    source.SetSize(5, 3, DepthClass::Bits4);
    source.SetPaletteIdent(TPaletteIdent::pSys16);
    source.SetRawPixel(4, 2, 9);
    source.SetDither(false);
    source.SetGamma(2.2L);
    source.SetFastRead(true);
    source.RangeCheck = true;

    TPixelGraphic copy;
    int changes = 0;
    copy.OnChange = [&](void*) { ++changes; };
    copy.Assign(source);
    // Size, palette, pixels and settings are taken over with a single notification; the update
    // count of 0 further down shows that no update region was left open.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(copy.GetPaletteIdent(), TPaletteIdent::pSys16);
    EXPECT_EQ(copy.GetRawPixel(4, 2), 9u);
    EXPECT_FALSE(copy.GetDither());
    EXPECT_EQ(copy.GetGamma(), 2.2L);
    EXPECT_FALSE(copy.GetFastRead());  // not copied
    EXPECT_TRUE(copy.RangeCheck);
    EXPECT_EQ(copy.UpdateCount(), 0);

    // Assigning nothing empties the picture, sets it back to 24 bits and counts as one more
    // change.
    copy.Assign(nullptr);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(copy.GetEmpty());
    EXPECT_EQ(copy.GetDepthClass(), DepthClass::Bits24);
}

// An 8-bit picture without palette copies as pNone; copying onto such a picture of the same
// size must not stop at clearing it first.
TEST(PixelGraphic, AssignOntoASameSizedPictureWithoutPalette) {
    TPixelGraphic plain, gray;
    plain.SetSize(3, 2, DepthClass::Bits8);
    plain.SetRawPixel(1, 1, 7);
    gray.SetSize(3, 2, DepthClass::Bits8);
    gray.SetPaletteIdent(TPaletteIdent::pGray16);
    gray.SetRawPixel(2, 0, 9);
    for (const TPixelGraphic* source : {&plain, &gray}) {
        TPixelGraphic copy;
        copy.Assign(source);
        // Takes the palette away and keeps size and depth, which is the state the second Assign
        // must cope with. The handler is attached after this, so just that Assign is counted.
        copy.SetPaletteIdent(TPaletteIdent::pNone);
        int changes = 0;
        copy.OnChange = [&](void*) { ++changes; };
        copy.Assign(source);
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(copy.GetPaletteIdent(), source == &plain ? TPaletteIdent::pNone : TPaletteIdent::pGray16);
        EXPECT_EQ(copy.GetRawPixel(1, 1), source == &plain ? 7u : 0u);
        EXPECT_EQ(copy.GetRawPixel(2, 0), source == &plain ? 0u : 9u);
    }
}

TEST(PixelGraphic, UpdateRegionsNestAndNotifyOnceAtTheEnd) {
    TPixelGraphic image;
    int changes = 0;
    image.OnChange = [&](void*) { ++changes; };
    image.BeginUpdate();
    image.BeginUpdate();
    image.SetSize(2, 2, DepthClass::Bits24);
    image.SetSize(3, 2, DepthClass::Bits24);
    // Closes the inner region while the outer one is still open, so the two size changes stay
    // unreported until the last EndUpdate, which reports them as one.
    image.EndUpdate();
    EXPECT_EQ(changes, 0);
    image.EndUpdate();
    EXPECT_EQ(changes, 1);
}

TEST(PixelGraphic, BitCountToDepthClass) {
    EXPECT_EQ(BitCountToDepthClass(1), DepthClass::Bits1);
    EXPECT_EQ(BitCountToDepthClass(24), DepthClass::Bits24);
    // Depths known from other bitmap formats, such as 16 and 32, are refused like 0 and 2.
    for (int bits : {0, 2, 16, 32}) EXPECT_THROW(BitCountToDepthClass(bits), EPGInvalidBitCountNum) << bits;
}

TEST(PixelGraphic, ClearOfAPaletteDepthWithoutPaletteRaises) {
    TPixelGraphic image;
    image.SetSize(2, 2, DepthClass::Bits8);  // keeps pTrueColor: no palette yet
    image.SetPaletteIdent(TPaletteIdent::pNone);
    EXPECT_THROW(image.Clear(), EPGNoPalette);
}

}  // namespace
}  // namespace varnelo
