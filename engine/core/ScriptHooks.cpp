/*
 * Keeps one function pointer per hook and tests it on each call, so a setter works from the next
 * call on and setting null restores the default.
 */
#include "engine/core/ScriptHooks.h"

namespace {
FrameRateSource frameRateSource = nullptr;
KeyDownSource keyDownSource = nullptr;
DebugLineSink debugLineSink = nullptr;
}  // namespace

void SetFrameRateSource(FrameRateSource source) { frameRateSource = source; }

std::uint32_t CurrentFrameRate() {
    const std::uint32_t rate = frameRateSource ? frameRateSource() : 0;
    // The result is never zero, so callers can divide by it.
    return rate ? rate : 60;
}

void SetKeyDownSource(KeyDownSource source) { keyDownSource = source; }

bool IsKeyboardKeyDown(std::uint8_t key) { return keyDownSource && keyDownSource(key); }

void SetDebugLineSink(DebugLineSink sink) { debugLineSink = sink; }

void DrawDebugLine(float x1, float y1, float x2, float y2, std::uint32_t colour) {
    if (debugLineSink) debugLineSink(x1, y1, x2, y2, colour);
}
