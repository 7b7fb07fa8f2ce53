#pragma once
// The engine's errors. Every message exists in German and English; the language is
// chosen when the error is raised, by PGGermanMessages (Text.h).

#include <exception>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/Text.h"

namespace varnelo {

class EPixelGraphic : public std::exception {
public:
    explicit EPixelGraphic(TText text) : message_(Localized(text)) {}
    // A message that exists in one language only (library texts, "PNG: " + text).
    // A template, so that a braced text pair can only mean TText.
    template <class S, class = std::enable_if_t<std::is_convertible_v<S, std::string>>>
    explicit EPixelGraphic(S&& message) : message_(std::forward<S>(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const noexcept { return message_; }

private:
    std::string message_;
};

#define VARNELO_ERROR(Name)                        \
    class Name : public EPixelGraphic {            \
    public:                                        \
        using EPixelGraphic::EPixelGraphic;        \
    }

VARNELO_ERROR(EPGXYIndexOutOfRange);
VARNELO_ERROR(EPGNoPalette);
VARNELO_ERROR(EPGInvalidPaletteIndex);
VARNELO_ERROR(EPGEmpty);
VARNELO_ERROR(EPGCanWriteResolutionsEmpty);
VARNELO_ERROR(EPGCannotWriteColorRes);
VARNELO_ERROR(EPGFileFormatWritersEmpty);
VARNELO_ERROR(EPGUnknownExtention);
VARNELO_ERROR(EPGUnknownFileFormat);
VARNELO_ERROR(EPGUnknownClipboardFormat);
VARNELO_ERROR(EPGBMPFileFormatReader);
VARNELO_ERROR(EPGJPGFileFormatReaderWriter);
VARNELO_ERROR(EPGPNGFileFormatReaderWriter);
VARNELO_ERROR(EPGPCXFileFormatReader);
VARNELO_ERROR(EPGPxMFileFormatReader);
VARNELO_ERROR(EPGPxMFileFormatWriter);
VARNELO_ERROR(EPGInvalidBitCountNum);
VARNELO_ERROR(EPGInvalidSize);
VARNELO_ERROR(EPGFilter);
VARNELO_ERROR(EPGConvFilter);

#undef VARNELO_ERROR

// Errors of the streams themselves (a short read, a file that cannot be opened).
class EStreamError : public std::exception {
public:
    explicit EStreamError(TText text) : message_(Localized(text)) {}
    template <class S, class = std::enable_if_t<std::is_convertible_v<S, std::string>>>
    explicit EStreamError(S&& message) : message_(std::forward<S>(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

}  // namespace varnelo
