/*
 * Reports the screen's depth, real or overridden, and sorts it into four classes.
 */
#include "platform/Screen.h"

#include <atomic>

#include <QGuiApplication>
#include <QScreen>

namespace varnelo {

namespace {
std::atomic<int> overrideBits{0};
}  // namespace

int ScreenBitsPerPixel() {
    if (const int bits = overrideBits.load(std::memory_order_relaxed); bits > 0) return bits;
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no screen, or one reporting depth 0, the answer is 24, which DepthClassOfScreenBits
    // maps to 3.
    return screen != nullptr && screen->depth() > 0 ? screen->depth() : 24;
}

void SetScreenBitsPerPixelOverride(int bits) { overrideBits.store(bits > 0 ? bits : 0, std::memory_order_relaxed); }

int DepthClassOfScreenBits(int bits) {
    switch (bits) {
    case 1: return 0;
    case 4: return 1;
    case 8: return 2;
    default: return 3;
    }
}

}  // namespace varnelo
