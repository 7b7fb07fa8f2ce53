#pragma once
// The windows' captions in both languages, each found by its control's objectName.

#include <span>

#include "engine/core/Text.h"

class QTabWidget;
class QWidget;

namespace varnelo {

struct TCaption {
    const char* Control;
    TText Text;
};

// Each caption in the language (7 German, every other value English), set on the child of
// window that carries its name: a page of pages as its tab's text, a button, a label, a
// menu's title or a menu item.
void ApplyCaptions(QWidget& window, std::span<const TCaption> captions, QTabWidget* pages, int language);

}  // namespace varnelo
