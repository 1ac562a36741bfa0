#pragma once
// Direct pixel writes into the back buffer (the dissolve and the particles).
// It works on a locked pixel buffer of any of the display depths; the engine's
// back buffer is 32-bit, the other depths exist for completeness. Every write
// is bounded by the buffer: nothing lands outside it.
#include <cstdint>

#include "engine/platform/Surface.h"

class ScreenPixels {
public:
    // Over the back buffer (BackSurface) as it is when made.
    ScreenPixels();
    // Over a raw buffer: width x height pixels of bitsPerPixel, rows pitch bytes
    // apart, with the channel masks of 16-, 24- and 32-bit formats.
    ScreenPixels(std::uint8_t* memory, std::int32_t width, std::int32_t height, std::int32_t pitch,
                 std::uint32_t bitsPerPixel, std::uint32_t redMask, std::uint32_t greenMask, std::uint32_t blueMask);

    void Lock();
    void Unlock();
    void PutPixel(std::int32_t x, std::int32_t y, platform::Colorref colour);
    void SetColor(platform::Colorref colour);
    void SetColorIndex(std::uint32_t index) { colourIndex = index & 0xFF; }
    void PutCurrentColor(std::int32_t x, std::int32_t y);
    void FillRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, platform::Colorref colour);
    void FillRectIndex(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t index);

    std::uint32_t bitsPerPixel = 32;
    std::uint32_t redShift = 16, greenShift = 8, blueShift = 0;
    std::uint32_t redBits = 8, greenBits = 8, blueBits = 8;
    platform::Colorref colour = 0;
    std::uint32_t colourIndex = 0;

private:
    void Write(std::int32_t x, std::int32_t y, platform::Colorref c, std::uint32_t index);
    void SetMasks(std::uint32_t r, std::uint32_t g, std::uint32_t b);

    std::uint8_t* memory_ = nullptr;
    std::int32_t width_ = 0, height_ = 0, pitch_ = 0;
    bool overBackBuffer_ = false;
};

extern ScreenPixels* TheScreenPixels;
