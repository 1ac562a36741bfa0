/*
 * Turns a small character drawing into bitmap bytes and registers them when no resource has the
 * name. The header fields come first, then the padded pixel rows, 40 + 608 = 648 bytes in all.
 */
#include "engine/world/BuiltInCursor.h"

#include "engine/platform/ResourcePack.h"

namespace {
// 'X' outline, '-' fill, '.' the colour key.
constexpr const char* kArrow[kBuiltInCursorHeight] = {
    "X.........", "XX........", "X-X.......", "X--X......", "X---X.....", "X----X....", "X-----X...",
    "X------X..", "X-------X.", "X--------X", "X-----XXXX", "X--X--X...", "X-XX--X...", "XX..X--X..",
    "X...X--X..", ".....X--X.", ".....X--X.", "......X--X", ".......XX.",
};

// Writes the lowest byte first whatever the machine's own order: 40 in 4 bytes becomes 40, 0, 0,
// 0.
void PutLe(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
}  // namespace

std::vector<std::uint8_t> BuiltInCursorDib() {
    // Rows must fill a multiple of 4 bytes: 10 pixels take 30, and (30 + 3) & ~3 gives 32, so 2
    // bytes are padding.
    const std::uint32_t rowBytes = (kBuiltInCursorWidth * 3 + 3) & ~3u;
    std::vector<std::uint8_t> out;
    PutLe(out, 40, 4);  // header size
    PutLe(out, kBuiltInCursorWidth, 4);
    PutLe(out, kBuiltInCursorHeight, 4);  // positive: bottom-up
    PutLe(out, 1, 2);                     // planes
    PutLe(out, 24, 2);                    // bits per pixel
    PutLe(out, 0, 4);                     // uncompressed
    PutLe(out, rowBytes * kBuiltInCursorHeight, 4);
    PutLe(out, 2835, 4);
    PutLe(out, 2835, 4);
    PutLe(out, 0, 4);
    PutLe(out, 0, 4);
    // The positive height in the header promises the bottom row first, hence the count downwards.
    for (std::int32_t y = kBuiltInCursorHeight - 1; y >= 0; --y) {
        std::uint32_t written = 0;
        for (std::int32_t x = 0; x < kBuiltInCursorWidth; ++x) {
            const char c = kArrow[y][x];
            // One value serves all three channels, so '.' comes out as 0xFFFFFF, equal to
            // kBuiltInCursorKey.
            const std::uint8_t v = c == 'X' ? 0x00 : c == '-' ? 0xE0 : 0xFF;
            out.push_back(v);  // blue, green, red
            out.push_back(v);
            out.push_back(v);
            written += 3;
        }
        for (; written < rowBytes; ++written) out.push_back(0);
    }
    return out;
}

void EnsureBuiltInCursorBitmap() {
    if (platform::HasResource("BITMAP", kBuiltInCursorBitmap)) return;
    const std::vector<std::uint8_t> dib = BuiltInCursorDib();
    platform::RegisterResource("BITMAP", kBuiltInCursorBitmap, dib);
}
