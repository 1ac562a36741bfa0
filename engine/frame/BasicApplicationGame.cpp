/*
 * Runs one frame of the fallback game: buffered key items become at most one request, then the
 * back buffer is cleared, the name is centred on it and the frame is presented.
 */
#include "engine/frame/BasicApplicationGame.h"

#include "engine/frame/Application.h"
#include "engine/frame/display/Display.h"
#include "engine/platform/BitmapFont.h"
#include "engine/platform/InputDevice.h"
#include "engine/platform/KeyCodes.h"

void BasicApplicationGame::RunFrame() {
    ++frames_;
    platform::DeviceItem items[platform::InputDevice::kBufferSize];
    std::uint32_t n = 0;
    platform::KeyboardDevice().Read(items, platform::InputDevice::kBufferSize, &n);
    platform::MouseDevice().ClearBuffer();
    // The hot keys a frame honours: at most one per frame, F12 before Esc.
    bool f12 = false, esc = false;
    for (std::uint32_t i = 0; i < n; ++i) {
        // Only presses carry bit 0x80; skipping releases keeps one keystroke from toggling the
        // screen twice.
        if (!(items[i].data & 0x80u)) continue;
        if (items[i].offset == platform::keys::F12) f12 = true;
        if (items[i].offset == platform::keys::Escape) esc = true;
    }
    if (f12)
        ToggleFullscreen();
    else if (esc)
        RequestApplicationQuit();
    // Tested after the keys, so F12 and Esc still work while nothing is drawn.
    if (Inactive) return;
    ClearBackBuffer();
    if (BackSurface) {
        const char* text = "Quorvel";
        std::int32_t w, h;
        platform::MeasureBuiltinText(text, &w, &h);
        platform::DrawBuiltinText(*BackSurface, (BackSurface->Width() - w) / 2, (BackSurface->Height() - h) / 2, text,
                                  0x00C0C0C0u, 0, false);
    }
    PresentFrame();
}
