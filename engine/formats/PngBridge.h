#pragma once
// libpng bound to the engine: one read or write structure with its information
// structure for one file, reading and writing a TStream through the library's I/O
// callbacks. libpng reports errors by longjmp, so no C++ exception ever crosses its
// frames: every library step runs through Call, which catches the longjmp in a small
// setjmp frame and raises the engine's error only after the library has returned.

#include <png.h>

#include <cstddef>
#include <exception>

#include "engine/core/Stream.h"
#include "engine/image/PixelGraphic.h"

namespace varnelo {

class TPngBridge {
public:
    enum class TDirection { Read, Write };

    // Creates the structures and connects the stream (not owned). Warnings follow action;
    // header readers pass pgwaRaise. Raises EPGPNGFileFormatReaderWriter when the library
    // gives no structure.
    TPngBridge(TDirection direction, TStream& stream, TPGWarningAction action);
    ~TPngBridge();
    TPngBridge(const TPngBridge&) = delete;
    TPngBridge& operator=(const TPngBridge&) = delete;

    png_structp Png() const { return png_; }
    png_infop Info() const { return info_; }

    // Runs step, a function of library calls only: it must hold no object with a destructor
    // and must not throw, because a library error leaves it by longjmp. Afterwards raises
    // the error, the refused warning or the stream's own exception that ended the step.
    template <class F>
    void Call(F&& step) {
        if (!Protected(&Invoke<F>, &step)) Raise();
    }

private:
    enum class TFault { None, Library, Aborted, Exception };

    template <class F>
    static void Invoke(void* step) {
        (*static_cast<F*>(step))();
    }
    bool Protected(void (*step)(void*), void* argument);
    [[noreturn]] void Raise();

    static void OnError(png_structp png, png_const_charp text);
    static void OnWarning(png_structp png, png_const_charp text);
    static void OnRead(png_structp png, png_bytep data, std::size_t length);
    static void OnWrite(png_structp png, png_bytep data, std::size_t length);
    static void OnFlush(png_structp png);

    void NoteLibraryText(const char* text) noexcept;
    // True when the work goes on after the warning.
    bool Warn(const char* text) noexcept;
    bool ReadStream(png_bytep data, std::size_t length) noexcept;
    bool WriteStream(png_bytep data, std::size_t length) noexcept;

    TDirection direction_;
    TStream& stream_;
    TPGWarningAction action_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    TFault fault_ = TFault::None;
    char text_[256] = {};
    std::exception_ptr exception_;
};

}  // namespace varnelo
