/*
 * Draws single pixels and filled rectangles into a buffer of 8, 16, 24 or 32 bits per pixel. Each
 * draw ends in Write, which clips to the buffer and packs the colour with the shifts and bit
 * counts that SetMasks took from the channel masks. A buffer passed in by the caller keeps its
 * pointer and size. Over the back buffer, Lock copies them from BackSurface, and Write locks again
 * when the storage has moved.
 */
#include "engine/frame/display/ScreenPixels.h"

#include <cstring>

#include "engine/frame/display/Display.h"

ScreenPixels* TheScreenPixels = nullptr;

namespace {
// Counts the zeros below the mask's lowest set bit, then the run of ones above them: 0xF800 gives
// shift 11 and 5 bits.
void ShiftAndBits(std::uint32_t mask, std::uint32_t* shift, std::uint32_t* bits) {
    *shift = 0;
    *bits = 0;
    // An empty mask has no set bit to stop the first loop, so it must leave here with both results
    // 0.
    if (!mask) return;
    while (!(mask & 1u)) {
        mask >>= 1;
        ++*shift;
    }
    while (mask & 1u) {
        mask >>= 1;
        ++*bits;
    }
}
}  // namespace

ScreenPixels::ScreenPixels() : overBackBuffer_(true) { Lock(); }

ScreenPixels::ScreenPixels(std::uint8_t* memory, std::int32_t width, std::int32_t height, std::int32_t pitch,
                           std::uint32_t bpp, std::uint32_t redMask, std::uint32_t greenMask, std::uint32_t blueMask)
    : bitsPerPixel(bpp), memory_(memory), width_(width), height_(height), pitch_(pitch) {
    SetMasks(redMask, greenMask, blueMask);
}

void ScreenPixels::SetMasks(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    ShiftAndBits(r, &redShift, &redBits);
    ShiftAndBits(g, &greenShift, &greenBits);
    ShiftAndBits(b, &blueShift, &blueBits);
}

// Does nothing over a raw buffer, whose layout was fixed by the constructor.
void ScreenPixels::Lock() {
    if (!overBackBuffer_) return;
    // The back buffer may have been made again since the last lock.
    if (BackSurface) {
        memory_ = reinterpret_cast<std::uint8_t*>(BackSurface->Pixels());
        width_ = BackSurface->Width();
        height_ = BackSurface->Height();
        // The surface's pitch counts 4-byte pixels, while pitch_ is in bytes.
        pitch_ = BackSurface->Pitch() * 4;
    } else {
        // The null pointer makes Write drop every pixel until a later Lock finds a surface.
        memory_ = nullptr;
        width_ = height_ = pitch_ = 0;
    }
    bitsPerPixel = 32;
    SetMasks(0xFF0000u, 0x00FF00u, 0x0000FFu);
}

void ScreenPixels::Unlock() {}

void ScreenPixels::Write(std::int32_t x, std::int32_t y, platform::Colorref c, std::uint32_t index) {
    // A present may have handed the back buffer's storage over since the last
    // lock: the pointer is taken again (which takes the picture back too).
    if (overBackBuffer_ && BackSurface && (BackSurface->IsLent() || BackSurface->Storage() != memory_)) Lock();
    // Tested after the possible relock, since that can change both the pointer and the size. Past
    // this line x and y are not negative, so the casts below keep their values.
    if (!memory_ || x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // A Colorref holds red in its low byte, then green, then blue.
    const std::uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    std::uint8_t* row = memory_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch_);
    switch (bitsPerPixel) {
        case 8: row[x] = static_cast<std::uint8_t>(index); break;
        case 16: {
            // Scales each 8-bit channel to its field by dropping low bits: with 5 red bits at
            // shift 11, red 255 becomes (255 << 5) >> 8 = 31 and lands as 0xF800.
            const std::uint32_t v = (((r << redBits) >> 8) << redShift) | (((g << greenBits) >> 8) << greenShift) |
                                    (((b << blueBits) >> 8) << blueShift);
            const auto w = static_cast<std::uint16_t>(v);
            std::memcpy(row + 2 * x, &w, 2);
            break;
        }
        case 24: {
            // Three bytes exactly: the next pixel (or the byte past the last
            // pixel) is never touched.
            const std::uint32_t v = (r << redShift) | (g << greenShift) | (b << blueShift);
            std::uint8_t* p = row + 3 * x;
            p[0] = v & 0xFF;
            p[1] = (v >> 8) & 0xFF;
            p[2] = (v >> 16) & 0xFF;
            break;
        }
        case 32: {
            // The channels keep their full 8 bits, so the shifts alone place them: with the back
            // buffer's masks, the Colorref 0x0000FF (red) is stored as 0xFF0000.
            const std::uint32_t v = (r << redShift) | (g << greenShift) | (b << blueShift);
            std::memcpy(row + 4 * x, &v, 4);
            break;
        }
        default: break;
    }
}

// Leaves the current colour and index as they were, unlike FillRect.
void ScreenPixels::PutPixel(std::int32_t x, std::int32_t y, platform::Colorref c) { Write(x, y, c, c & 0xFF); }

void ScreenPixels::SetColor(platform::Colorref c) {
    colour = c;
    // No palette modes here: an 8-bit buffer takes the low byte as its index.
    colourIndex = c & 0xFF;
}

void ScreenPixels::PutCurrentColor(std::int32_t x, std::int32_t y) { Write(x, y, colour, colourIndex); }

// The colour stays current after the call. A width or height of 0 or less draws nothing, and parts
// outside the buffer are clipped pixel by pixel.
void ScreenPixels::FillRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, platform::Colorref c) {
    SetColor(c);
    for (std::int32_t i = 0; i < w; ++i)
        for (std::int32_t j = 0; j < h; ++j) PutCurrentColor(x + i, y + j);
}

void ScreenPixels::FillRectIndex(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t index) {
    SetColorIndex(index);
    for (std::int32_t i = 0; i < w; ++i)
        for (std::int32_t j = 0; j < h; ++j) PutCurrentColor(x + i, y + j);
}
