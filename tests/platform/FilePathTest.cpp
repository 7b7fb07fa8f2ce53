/*
 * Converts file names from bytes to text and back, and requires the same bytes at the end even
 * where they are not valid UTF-8. Valid sequences become their characters; any other byte b
 * becomes the single code unit 0xDC00 + b, so E4 reads as DCE4.
 */
#include <gtest/gtest.h>

#include "platform/FilePath.h"

namespace varnelo {
namespace {

TEST(FilePath, EveryNameComesBackByteForByteAndUTF8ReadsAsItsText) {
    struct Case {
        const char* bytes;
        const char16_t* text;  // as the interface shows it
    };
    const Case cases[] = {
        {"/home/anna/Bild \xC3\xA4.png", u"/home/anna/Bild \u00E4.png"},
        {"/tmp/\xF0\x9F\x99\x82", u"/tmp/\U0001F642"},
        {"/tmp/Bild-\xE4.bmp", u"/tmp/Bild-\xDCE4.bmp"},          // Latin-1
        {"/tmp/\xC3", u"/tmp/\xDCC3"},                              // cut short
        {"/tmp/\xC0\xAF", u"/tmp/\xDCC0\xDCAF"},                    // overlong
        {"/tmp/\xED\xA0\x80", u"/tmp/\xDCED\xDCA0\xDC80"},          // a surrogate
        {"/tmp/\xF4\x90\x80\x80", u"/tmp/\xDCF4\xDC90\xDC80\xDC80"},  // past the last code point
        {"/tmp/\x80x", u"/tmp/\xDC80x"},                            // a lone continuation
    };
    for (const Case& c : cases) {
        const QByteArray bytes(c.bytes);
        const QString text = FileNameFromBytes(bytes);
        EXPECT_EQ(text, QString::fromUtf16(c.text)) << c.bytes;
        EXPECT_EQ(FileNameBytes(text), bytes) << c.bytes;
        // The path must hold the original bytes too. Encoding the text as ordinary UTF-8 would not
        // do, since lone surrogates have no valid form there.
        EXPECT_EQ(PathOf(text).string(), bytes.toStdString()) << c.bytes;
    }
}

}  // namespace
}  // namespace varnelo
