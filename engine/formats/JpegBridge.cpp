/*
 * Runs libjpeg on engine streams and turns its error exits into C++ exceptions. A library step
 * runs inside Protected, which sets the jump target; a callback that fails records a fault and
 * jumps back there, and Raise makes the exception from that record. Stream exceptions are caught
 * in noexcept helpers and kept, so that none unwinds through the library's C frames. The decoder
 * feeds the library from buffer_ through a source manager, the encoder empties buffer_ through a
 * destination manager, and the callbacks find their object through client_data.
 */
#include "engine/formats/JpegBridge.h"

#include <string>

#include <jerror.h>

#include "engine/core/Errors.h"
#include "engine/core/WarningBox.h"

namespace varnelo {

TJpegSession::TJpegSession(TStream& stream, TPGWarningAction action) : stream_(stream), action_(action) {}

// Comes before jpeg_create_*, which may already fail and need the error handler. The create
// functions clear the rest of the struct but keep err and client_data, so source, destination and
// progress are set only after them.
void TJpegSession::Attach(jpeg_common_struct& common) {
    common.err = jpeg_std_error(&errors_);
    errors_.error_exit = &OnErrorExit;
    errors_.output_message = &OnOutputMessage;
    common.client_data = this;
}

// False means that a callback jumped out of step. The jump target is valid only while this frame
// is alive, so callbacks may jump only from inside a step. A function pointer and a plain argument
// leave nothing here for the jump to skip destroying.
bool TJpegSession::Protected(void (*step)(void*), void* argument) {
    if (setjmp(jump_)) return false;
    step(argument);
    return true;
}

void TJpegSession::Raise() {
    if (fault_ == TFault::Exception) std::rethrow_exception(exception_);
    if (fault_ == TFault::Refused) throw EPGJPGFileFormatReaderWriter(refusal_);
    if (fault_ == TFault::Aborted)
        throw EPGJPGFileFormatReaderWriter(
            {.de = "JPG: Operation auf Anwender-Wunsch abgebrochen", .en = "JPG: Operation aborted on user request"});
    throw EPGJPGFileFormatReaderWriter(std::string("JPG: ") + text_);
}

// Call it from a catch handler only; elsewhere current_exception is null and Raise would have
// nothing to rethrow.
void TJpegSession::NoteException() noexcept {
    fault_ = TFault::Exception;
    exception_ = std::current_exception();
}

void TJpegSession::NoteLibraryText(j_common_ptr common) noexcept {
    // A stream exception or a refused warning that led here keeps its own report.
    if (fault_ != TFault::None) return;
    fault_ = TFault::Library;
    text_[0] = '\0';
    (*common->err->format_message)(common, text_);
    text_[sizeof text_ - 1] = '\0';
}

// True lets the library carry on, false makes OnOutputMessage jump, with the fault already
// recorded.
bool TJpegSession::Warn(j_common_ptr common) noexcept {
    char text[JMSG_LENGTH_MAX] = {};
    try {
        switch (action_) {
            case TPGWarningAction::pgwaIgnore: return true;
            case TPGWarningAction::pgwaOKBox:
                (*common->err->format_message)(common, text);
                text[sizeof text - 1] = '\0';
                WarningMessageBox("JPG-Warning", text, TWarningButtons::OK);
                return true;
            case TPGWarningAction::pgwaOKCancelBox:
                (*common->err->format_message)(common, text);
                text[sizeof text - 1] = '\0';
                if (WarningMessageBox("JPG-Warning", text, TWarningButtons::OKCancel)) return true;
                fault_ = TFault::Aborted;
                return false;
            case TPGWarningAction::pgwaRaise: NoteLibraryText(common); return false;
        }
    } catch (...) {
        NoteException();
        return false;
    }
    return true;
}

// The callbacks below run inside libjpeg's frames and leave them by longjmp; whatever
// needs a destructor lives in the noexcept members they call, never in their own frames.

void TJpegSession::OnErrorExit(j_common_ptr common) {
    auto* self = static_cast<TJpegSession*>(common->client_data);
    self->NoteLibraryText(common);
    std::longjmp(self->jump_, 1);
}

void TJpegSession::EndStep(TFault fault, TText refusal) noexcept {
    fault_ = fault;
    refusal_ = refusal;
    std::longjmp(jump_, 1);
}

// The library's own emit_message, which Attach leaves in place, passes on just the first warning
// of a picture at the default trace level, so a damaged file does not bring up a box for each one.
void TJpegSession::OnOutputMessage(j_common_ptr common) {
    auto* self = static_cast<TJpegSession*>(common->client_data);
    if (!self->Warn(common)) std::longjmp(self->jump_, 1);
}

TJpegDecoder::TJpegDecoder(TStream& stream, TPGWarningAction action) : TJpegSession(stream, action) {
    Attach(*reinterpret_cast<jpeg_common_struct*>(&info_));
    try {
        Call([this] { jpeg_create_decompress(&info_); });
    } catch (...) {
        // A constructor that throws gets no destructor call, so the library's memory is released
        // here.
        jpeg_destroy_decompress(&info_);
        throw;
    }
    created_ = true;
    source_.init_source = &OnInitSource;
    source_.fill_input_buffer = &OnFillInput;
    source_.skip_input_data = &OnSkipInput;
    source_.resync_to_restart = &jpeg_resync_to_restart;
    source_.term_source = &OnTermSource;
    // An empty buffer makes the library call OnFillInput at its first read.
    source_.bytes_in_buffer = 0;
    source_.next_input_byte = nullptr;
    info_.src = &source_;
}

TJpegDecoder::~TJpegDecoder() {
    if (created_) jpeg_destroy_decompress(&info_);
}

std::size_t TJpegDecoder::ReadStream() noexcept {
    try {
        return stream_.Read(buffer_, sizeof buffer_);
    } catch (...) {
        NoteException();
        return 0;
    }
}

// Needs a header already read: before that the library answers jpeg_has_multiple_scans with an
// error. With one scan scansSeen_ starts at 1 and OnProgress stays quiet; with several it starts
// at 0, so scan 1 asks askStop too.
void TJpegDecoder::WatchScans(int maxScans, std::function<bool()> askStop) {
    maxScans_ = maxScans;
    // A file of one scan has begun it with its header; a file of several reports the first too.
    Call([this] { scansSeen_ = jpeg_has_multiple_scans(&info_) ? 0 : info_.input_scan_number; });
    askStop_ = std::move(askStop);
    progress_.progress_monitor = &OnProgress;
    info_.progress = &progress_;
}

void TJpegDecoder::OnProgress(j_common_ptr common) {
    auto* self = static_cast<TJpegDecoder*>(static_cast<TJpegSession*>(common->client_data));
    const int scan = self->info_.input_scan_number;
    // The library calls the monitor many times within a scan; only a new scan number goes on. With
    // maxScans 32, scan 33 is refused.
    if (scan == self->scansSeen_) return;
    self->scansSeen_ = scan;
    if (scan > self->maxScans_)
        self->EndStep(TFault::Refused, {.de = "JPG: Mehr Scans, als ein Kodierer schreibt", .en = "JPG: More scans than any encoder writes"});
    bool failed = false;
    const bool stop = self->AskStop(failed);
    // Tested before stop, because AskStop also returns false when it caught an exception.
    if (failed) self->EndStep(TFault::Exception);
    if (stop) self->EndStep(TFault::Stopped);
}

bool TJpegDecoder::AskStop(bool& failed) noexcept {
    try {
        return askStop_();
    } catch (...) {
        NoteException();
        failed = true;
        return false;
    }
}

void TJpegDecoder::OnInitSource(j_decompress_ptr) {}

boolean TJpegDecoder::OnFillInput(j_decompress_ptr info) {
    auto* self = static_cast<TJpegDecoder*>(static_cast<TJpegSession*>(info->client_data));
    std::size_t count = self->ReadStream();
    if (count == 0) {
        // A count of 0 means either the end or a failed read; exception_ tells them apart. ERREXIT
        // does not return, and NoteLibraryText keeps the exception as the fault.
        if (self->exception_) ERREXIT(info, JERR_FILE_READ);
        if (self->startOfFile_) ERREXIT(info, JERR_INPUT_EMPTY);
        // A cut-off file ends as if its end marker followed, after the library's warning.
        WARNMS(info, JWRN_JPEG_EOF);
        self->buffer_[0] = 0xFF;
        self->buffer_[1] = JPEG_EOI;
        count = 2;
    }
    self->source_.next_input_byte = self->buffer_;
    self->source_.bytes_in_buffer = count;
    self->startOfFile_ = false;
    return TRUE;
}

void TJpegDecoder::OnSkipInput(j_decompress_ptr info, long count) {
    if (count <= 0) return;
    jpeg_source_mgr& source = *info->src;
    // With 100 bytes buffered and 250 to skip, the first pass leaves 150 and refills; once the
    // buffer holds the rest, only the pointer moves. At the end of the stream each refill brings
    // the two marker bytes, so the loop still ends.
    while (count > static_cast<long>(source.bytes_in_buffer)) {
        count -= static_cast<long>(source.bytes_in_buffer);
        OnFillInput(info);
    }
    source.next_input_byte += count;
    source.bytes_in_buffer -= static_cast<std::size_t>(count);
}

void TJpegDecoder::OnTermSource(j_decompress_ptr) {}

TJpegEncoder::TJpegEncoder(TStream& stream, TPGWarningAction action) : TJpegSession(stream, action) {
    Attach(*reinterpret_cast<jpeg_common_struct*>(&info_));
    try {
        Call([this] { jpeg_create_compress(&info_); });
    } catch (...) {
        jpeg_destroy_compress(&info_);
        throw;
    }
    created_ = true;
    destination_.init_destination = &OnInitDestination;
    destination_.empty_output_buffer = &OnEmptyOutput;
    destination_.term_destination = &OnTermDestination;
    info_.dest = &destination_;
}

TJpegEncoder::~TJpegEncoder() {
    if (created_) jpeg_destroy_compress(&info_);
}

bool TJpegEncoder::WriteStream(std::size_t count) noexcept {
    try {
        // A short write counts as a failure too; with no exception noted, the report is then the
        // library's write error text.
        return stream_.Write(buffer_, count) == count;
    } catch (...) {
        NoteException();
        return false;
    }
}

void TJpegEncoder::OnInitDestination(j_compress_ptr info) {
    auto* self = static_cast<TJpegEncoder*>(static_cast<TJpegSession*>(info->client_data));
    self->destination_.next_output_byte = self->buffer_;
    self->destination_.free_in_buffer = sizeof self->buffer_;
}

boolean TJpegEncoder::OnEmptyOutput(j_compress_ptr info) {
    auto* self = static_cast<TJpegEncoder*>(static_cast<TJpegSession*>(info->client_data));
    // The library's contract is to write the whole buffer here, whatever free_in_buffer says, as
    // its value may be out of date at this call.
    if (!self->WriteStream(sizeof self->buffer_)) ERREXIT(info, JERR_FILE_WRITE);
    self->destination_.next_output_byte = self->buffer_;
    self->destination_.free_in_buffer = sizeof self->buffer_;
    return TRUE;
}

void TJpegEncoder::OnTermDestination(j_compress_ptr info) {
    auto* self = static_cast<TJpegEncoder*>(static_cast<TJpegSession*>(info->client_data));
    // What jpeg_finish_compress leaves in the buffer: with all but 10 bytes free, 10 are written.
    // Without that call these last bytes never reach the stream.
    const std::size_t count = sizeof self->buffer_ - self->destination_.free_in_buffer;
    if (count > 0 && !self->WriteStream(count)) ERREXIT(info, JERR_FILE_WRITE);
}

}  // namespace varnelo
