#pragma once
// libjpeg bound to the engine: one decompression or compression object for one file,
// reading and writing a TStream through a source or destination manager. The error
// manager's exit longjmps back into a small setjmp frame, so no C++ exception ever
// crosses the library's frames; the engine's error is raised after the library returned.

#include <cstddef>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <csetjmp>
#include <exception>
#include <functional>

#include <jpeglib.h>

#include "engine/core/Errors.h"
#include "engine/core/Stream.h"
#include "engine/image/PixelGraphic.h"

namespace varnelo {

// What the two objects share: the error manager, the fault that ended a step, and Call.
class TJpegSession {
public:
    TJpegSession(TStream& stream, TPGWarningAction action);
    TJpegSession(const TJpegSession&) = delete;
    TJpegSession& operator=(const TJpegSession&) = delete;

    // Runs step, a function of library calls only: it must hold no object with a destructor
    // and must not throw, because a library error leaves it by longjmp. Afterwards raises
    // the error, the refused warning or the stream's own exception that ended the step.
    // Gives false when the step was stopped on the caller's request (StopStep).
    template <class F>
    bool Call(F&& step) {
        if (Protected(&Invoke<F>, &step)) return true;
        if (fault_ == TFault::Stopped) return false;
        Raise();
    }

protected:
    enum class TFault { None, Library, Aborted, Stopped, Refused, Exception };

    ~TJpegSession() = default;
    // Makes common report to this session and installs the error manager.
    void Attach(jpeg_common_struct& common);
    // Keeps the stream's exception for Raise; the caller then ends the step with error_exit.
    void NoteException() noexcept;
    // Leaves the running step from inside a library callback: Stopped makes Call give false,
    // Refused raises refusal, Exception the exception noted.
    [[noreturn]] void EndStep(TFault fault, TText refusal = {}) noexcept;

    TStream& stream_;
    std::exception_ptr exception_;

private:

    template <class F>
    static void Invoke(void* step) {
        (*static_cast<F*>(step))();
    }
    bool Protected(void (*step)(void*), void* argument);
    [[noreturn]] void Raise();

    static void OnErrorExit(j_common_ptr common);
    static void OnOutputMessage(j_common_ptr common);
    void NoteLibraryText(j_common_ptr common) noexcept;
    bool Warn(j_common_ptr common) noexcept;

    TPGWarningAction action_;
    jpeg_error_mgr errors_{};
    std::jmp_buf jump_{};
    TFault fault_ = TFault::None;
    TText refusal_{};
    char text_[JMSG_LENGTH_MAX] = {};
};

class TJpegDecoder : public TJpegSession {
public:
    TJpegDecoder(TStream& stream, TPGWarningAction action);
    ~TJpegDecoder();
    jpeg_decompress_struct& Info() { return info_; }

    // Call after the header is read. From now on, each scan of a file of several scans that
    // the library begins to read is counted: the scan after maxScans ends the step with an
    // error, and before every other one askStop is asked whether to stop (Call then gives
    // false); an exception of askStop ends the step with it.
    void WatchScans(int maxScans, std::function<bool()> askStop);

private:
    static void OnProgress(j_common_ptr common);
    // askStop's answer; failed when it threw, its exception kept for Raise.
    bool AskStop(bool& failed) noexcept;
    static void OnInitSource(j_decompress_ptr info);
    static boolean OnFillInput(j_decompress_ptr info);
    static void OnSkipInput(j_decompress_ptr info, long count);
    static void OnTermSource(j_decompress_ptr info);
    // Bytes read into the buffer; 0 at the end or after a stream exception.
    std::size_t ReadStream() noexcept;

    jpeg_decompress_struct info_{};
    jpeg_source_mgr source_{};
    jpeg_progress_mgr progress_{};
    int maxScans_ = 0;
    int scansSeen_ = 0;
    std::function<bool()> askStop_;
    bool created_ = false;
    bool startOfFile_ = true;
    JOCTET buffer_[4096] = {};
};

class TJpegEncoder : public TJpegSession {
public:
    TJpegEncoder(TStream& stream, TPGWarningAction action);
    ~TJpegEncoder();
    jpeg_compress_struct& Info() { return info_; }

private:
    static void OnInitDestination(j_compress_ptr info);
    static boolean OnEmptyOutput(j_compress_ptr info);
    static void OnTermDestination(j_compress_ptr info);
    bool WriteStream(std::size_t count) noexcept;

    jpeg_compress_struct info_{};
    jpeg_destination_mgr destination_{};
    bool created_ = false;
    JOCTET buffer_[4096] = {};
};

}  // namespace varnelo
