#pragma once

#include "engine/image/PixelGraphic.h"

namespace varnelo {

// A picture's progress frame for one scope: OnProgressStart now, OnProgressEnd when the
// scope ends, also by an exception.
class TProgressFrame {
public:
    TProgressFrame(TPixelGraphic& graphic, void* sender) : graphic_(graphic), sender_(sender) { graphic_.ProgressStart(sender_); }
    ~TProgressFrame() { graphic_.ProgressEnd(sender_); }
    TProgressFrame(const TProgressFrame&) = delete;
    TProgressFrame& operator=(const TProgressFrame&) = delete;

private:
    TPixelGraphic& graphic_;
    void* sender_;
};

}  // namespace varnelo
