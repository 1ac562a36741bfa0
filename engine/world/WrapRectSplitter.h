#pragma once
// Cuts the window of a wrapping map into at most four pieces of the periodic
// picture, as pairs of source and destination rectangles. The record is 264
// bytes in save files, written field by field at fixed offsets.
#include <cstdint>

#include "engine/core/Geometry.h"

class Stream;

class WrapRectSplitter {
public:
    static constexpr std::uint32_t kRecordSize = 264;
    static constexpr std::uint32_t kMaxPieces = 4;

    // Every field zero (before a Load or a copy).
    WrapRectSplitter() = default;
    // bitmap: (0, 0, width, height) of the bitmap; destSize: (0, 0, width,
    // height) of the destination; (destX, destY) its top-left corner in the
    // world; (viewX, viewY) the viewport position now, truncated.
    WrapRectSplitter(const Rect& bitmap, const Rect& destSize, std::uint8_t fixed, std::int32_t destX,
                     std::int32_t destY, std::int32_t viewX, std::int32_t viewY);

    // Recomputes the pieces for the picture offset (sx, sy) and the current
    // viewport position (used unless the splitter is fixed).
    void Update(std::int32_t sx, std::int32_t sy, std::int32_t viewX, std::int32_t viewY);

    const Rect* GetSourceRects() const { return mode == 2 ? first : second; }
    const Rect* GetDestRects() const { return mode == 2 ? second : first; }
    std::uint32_t GetPieceCount() const { return pieceCount; }
    std::uint8_t GetMode() const { return mode; }
    std::uint8_t IsFixed() const { return fixed; }

    void Save(Stream& stream) const;
    // Reads the 264 bytes; a record whose mode is not 1 to 4 or whose piece
    // count is above 4 fails the stream and leaves the splitter as it was.
    bool Load(Stream& stream);

    bool operator==(const WrapRectSplitter&) const = default;

    Rect window;
    Rect area;
    Rect clip;
    Rect scratchRect;
    Rect first[kMaxPieces];
    Rect second[kMaxPieces];
    Rect baseWindow;
    std::int32_t windowWidth = 0;
    std::int32_t periodX = 0;
    std::int32_t windowHeight = 0;
    std::int32_t periodY = 0;
    std::int32_t destX = 0;
    std::int32_t destY = 0;
    std::int32_t scratch[2] = {0, 0};
    std::int32_t viewX = 0;
    std::int32_t viewY = 0;
    std::int32_t constructionViewX = 0;
    std::int32_t constructionViewY = 0;
    std::uint8_t fixed = 0;
    std::uint8_t mode = 0;
    std::uint32_t pieceCount = 0;

private:
    void Split();
    void PlacePieces();
};
