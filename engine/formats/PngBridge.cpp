#include "engine/formats/PngBridge.h"

#include <csetjmp>
#include <cstring>
#include <string>

#include "engine/core/Errors.h"
#include "engine/core/WarningBox.h"

namespace varnelo {

namespace {

// Ancillary chunks this engine never needs more of; IDAT is streamed and not bounded by it.
constexpr png_alloc_size_t ChunkMallocMax = 8'000'000;
constexpr png_uint_32 DimensionMax = 1'000'000;
constexpr png_uint_32 ChunkCacheMax = 1000;

}  // namespace

TPngBridge::TPngBridge(TDirection direction, TStream& stream, TPGWarningAction action)
    : direction_(direction), stream_(stream), action_(action) {
    if (direction == TDirection::Read) {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, &OnError, &OnWarning);
        if (png_ == nullptr)
            throw EPGPNGFileFormatReaderWriter(
                {.de = "PNG: png_create_read_struct fehlgeschlagen", .en = "PNG: png_create_read_struct failed"});
    } else {
        png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, &OnError, &OnWarning);
        if (png_ == nullptr)
            throw EPGPNGFileFormatReaderWriter(
                {.de = "PNG: png_create_write_struct fehlgeschlagen", .en = "PNG: png_create_write_struct failed"});
    }
    info_ = png_create_info_struct(png_);
    if (info_ == nullptr) {
        if (direction == TDirection::Read)
            png_destroy_read_struct(&png_, nullptr, nullptr);
        else
            png_destroy_write_struct(&png_, nullptr);
        throw EPGPNGFileFormatReaderWriter(
            {.de = "PNG: png_create_info_struct fehlgeschlagen", .en = "PNG: png_create_info_struct failed"});
    }
    if (direction == TDirection::Read) {
        png_set_read_fn(png_, this, &OnRead);
        png_set_user_limits(png_, DimensionMax, DimensionMax);
        png_set_chunk_cache_max(png_, ChunkCacheMax);
        png_set_chunk_malloc_max(png_, ChunkMallocMax);
        // Every chunk but the ones below is skipped unread, in pieces of a small buffer: libpng
        // would otherwise allocate the length a chunk declares before it finds the file too short
        // (some chunks escape the chunk limit), or inflate a compressed text or profile. What is
        // still read has a length fixed by its kind, or is the image data, which streams by rows.
        // A picture's gamma is its gAMA chunk's alone, so sRGB and iCCP, which libpng would let
        // set the file gamma to 1 / 2.2 and the chromaticities, are skipped as well.
        png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
        static constexpr png_byte usedChunks[] = "gAMA\0bKGD\0sBIT\0cHRM\0hIST\0pHYs\0oFFs\0tIME";
        png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_AS_DEFAULT, usedChunks, 8);
    } else {
        png_set_write_fn(png_, this, &OnWrite, &OnFlush);
    }
}

TPngBridge::~TPngBridge() {
    if (direction_ == TDirection::Read)
        png_destroy_read_struct(&png_, &info_, nullptr);
    else
        png_destroy_write_struct(&png_, &info_);
}

bool TPngBridge::Protected(void (*step)(void*), void* argument) {
    if (setjmp(png_jmpbuf(png_))) return false;
    step(argument);
    return true;
}

void TPngBridge::Raise() {
    if (fault_ == TFault::Exception) std::rethrow_exception(exception_);
    if (fault_ == TFault::Aborted)
        throw EPGPNGFileFormatReaderWriter(
            {.de = "PNG: Operation auf Anwender-Wunsch abgebrochen", .en = "PNG: Operation aborted on user request"});
    throw EPGPNGFileFormatReaderWriter(std::string("PNG: ") + text_);
}

void TPngBridge::NoteLibraryText(const char* text) noexcept {
    // A stream exception or a refused warning that led here keeps its own report.
    if (fault_ != TFault::None) return;
    fault_ = TFault::Library;
    std::strncpy(text_, text != nullptr ? text : "", sizeof text_ - 1);
    text_[sizeof text_ - 1] = '\0';
}

bool TPngBridge::Warn(const char* text) noexcept {
    const char* shown = text != nullptr ? text : "";
    try {
        switch (action_) {
            case TPGWarningAction::pgwaIgnore: return true;
            case TPGWarningAction::pgwaOKBox: WarningMessageBox("PNG-Warning", shown, TWarningButtons::OK); return true;
            case TPGWarningAction::pgwaOKCancelBox:
                if (WarningMessageBox("PNG-Warning", shown, TWarningButtons::OKCancel)) return true;
                fault_ = TFault::Aborted;
                return false;
            case TPGWarningAction::pgwaRaise: NoteLibraryText(shown); return false;
        }
    } catch (...) {
        fault_ = TFault::Exception;
        exception_ = std::current_exception();
        return false;
    }
    return true;
}

bool TPngBridge::ReadStream(png_bytep data, std::size_t length) noexcept {
    try {
        std::size_t done = 0;
        while (done < length) {
            const std::size_t n = stream_.Read(data + done, length - done);
            if (n == 0) break;
            done += n;
        }
        return done == length;
    } catch (...) {
        fault_ = TFault::Exception;
        exception_ = std::current_exception();
        return false;
    }
}

bool TPngBridge::WriteStream(png_bytep data, std::size_t length) noexcept {
    try {
        return stream_.Write(data, length) == length;
    } catch (...) {
        fault_ = TFault::Exception;
        exception_ = std::current_exception();
        return false;
    }
}

// The callbacks below run inside libpng's frames and leave them by longjmp; whatever
// needs a destructor lives in the noexcept members they call, never in their own frames.

void TPngBridge::OnError(png_structp png, png_const_charp text) {
    static_cast<TPngBridge*>(png_get_error_ptr(png))->NoteLibraryText(text);
    png_longjmp(png, 1);
}

void TPngBridge::OnWarning(png_structp png, png_const_charp text) {
    if (!static_cast<TPngBridge*>(png_get_error_ptr(png))->Warn(text)) png_longjmp(png, 1);
}

void TPngBridge::OnRead(png_structp png, png_bytep data, std::size_t length) {
    if (!static_cast<TPngBridge*>(png_get_io_ptr(png))->ReadStream(data, length)) png_error(png, "Read Error");
}

void TPngBridge::OnWrite(png_structp png, png_bytep data, std::size_t length) {
    if (!static_cast<TPngBridge*>(png_get_io_ptr(png))->WriteStream(data, length)) png_error(png, "Write Error");
}

void TPngBridge::OnFlush(png_structp) {}

}  // namespace varnelo
