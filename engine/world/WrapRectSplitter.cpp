/*
 * Turns a picture offset and a viewport position into matching source and destination rectangles
 * for drawing a repeating bitmap. The constructor compares bitmap and destination, picks one of
 * four modes and fixes the window, the area it wraps in and the periods. Each Update then moves a
 * fresh copy of the window, has Split cut it at the area's edges, and has PlacePieces shift the
 * destination side to viewport coordinates and clip where needed. Save and Load carry the whole
 * state, including the last computed pieces.
 */
#include "engine/world/WrapRectSplitter.h"

#include <cstdint>

#include "engine/core/Stream.h"

namespace {
// Saturating, so that a record from a save with extreme values cannot
// overflow.
std::int32_t Add(std::int64_t a, std::int64_t b) {
    const std::int64_t v = a + b;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

Rect Moved(const Rect& r, std::int64_t dx, std::int64_t dy) {
    return Rect{Add(r.left, dx), Add(r.top, dy), Add(r.right, dx), Add(r.bottom, dy)};
}

// In 0 .. period - 1; a period that is not positive (an inverted destination
// from a save) gives 0.
std::int32_t Wrap(std::int64_t v, std::int32_t period) {
    if (period <= 0) return 0;
    std::int64_t r = v % period;
    // The remainder takes the sign of v: -10 with period 48 gives -10, then 38.
    if (r < 0) r += period;
    return static_cast<std::int32_t>(r);
}
}  // namespace

WrapRectSplitter::WrapRectSplitter(const Rect& bitmap, const Rect& destSize, std::uint8_t fixedFlag,
                                   std::int32_t dx, std::int32_t dy, std::int32_t vx, std::int32_t vy) {
    fixed = fixedFlag;
    constructionViewX = vx;
    constructionViewY = vy;
    const bool wider = bitmap.right > destSize.right;
    const bool taller = bitmap.bottom > destSize.bottom;
    // In every mode the window is no larger than the area on either axis, so it crosses each edge
    // at most once and four pieces suffice. Equal sizes count as not wider or not taller.
    if (wider && taller) {
        mode = 1;
        window = destSize;
        area = bitmap;
    } else if (!wider && !taller) {
        mode = 2;
        window = bitmap;
        area = destSize;
    } else if (wider) {
        // The area is as wide as the bitmap but as high as the destination, so the picture repeats
        // vertically with a gap below it; clip later removes the gap.
        mode = 3;
        window = destSize;
        area = bitmap;
        area.bottom = destSize.bottom;
        clip = bitmap;
    } else {
        mode = 4;
        window = destSize;
        area = bitmap;
        area.right = destSize.right;
        clip = bitmap;
    }
    // Widened before negating, since the negative of INT32_MIN does not fit 32 bits.
    windowWidth = Add(window.right, -std::int64_t{window.left});
    windowHeight = Add(window.bottom, -std::int64_t{window.top});
    periodX = Add(area.right, -std::int64_t{area.left});
    periodY = Add(area.bottom, -std::int64_t{area.top});
    destX = dx;
    destY = dy;
    baseWindow = window;
}

void WrapRectSplitter::Update(std::int32_t sx, std::int32_t sy, std::int32_t vx, std::int32_t vy) {
    // A fixed splitter keeps the viewport position it was built with, so later scrolling does not
    // shift its destinations.
    viewX = fixed ? constructionViewX : vx;
    viewY = fixed ? constructionViewY : vy;
    std::int64_t x = sx;
    std::int64_t y = sy;
    // The window moves over the picture, so the picture moves by the offset.
    if (mode != 2) {
        x = -x;
        y = -y;
    }
    const std::int32_t ox = Wrap(x, periodX);
    const std::int32_t oy = Wrap(y, periodY);
    // Starts from baseWindow each time, so offsets do not accumulate between calls.
    window = Moved(baseWindow, ox, oy);
    pieceCount = 0;
    Split();
    PlacePieces();
}

void WrapRectSplitter::Split() {
    const bool right = window.right > area.right;
    const bool below = window.bottom > area.bottom;
    const std::int32_t insideRight = right ? area.right : window.right;
    const std::int32_t insideBottom = below ? area.bottom : window.bottom;
    scratch[0] = insideRight;
    scratch[1] = insideBottom;

    Rect pieces[kMaxPieces];
    std::int32_t backX[kMaxPieces];
    std::int32_t backY[kMaxPieces];
    std::uint32_t n = 0;
    // The part inside the area; the others lie past its right edge, its corner and its bottom
    // edge.
    pieces[n] = Rect{window.left, window.top, insideRight, insideBottom};
    backX[n] = 0, backY[n] = 0, ++n;
    if (right) {
        pieces[n] = Rect{area.right, window.top, window.right, insideBottom};
        backX[n] = periodX, backY[n] = 0, ++n;
    }
    if (right && below) {
        pieces[n] = Rect{area.right, area.bottom, window.right, window.bottom};
        backX[n] = periodX, backY[n] = periodY, ++n;
    }
    if (below) {
        pieces[n] = Rect{window.left, area.bottom, insideRight, window.bottom};
        backX[n] = 0, backY[n] = periodY, ++n;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        // Each piece is kept twice: relative to the window's corner, and moved back by whole
        // periods into the area. With period 100, a window from 80 to 144 gives 0-20 and 20-64 in
        // first, 80-100 and 0-44 in second.
        first[i] = Moved(pieces[i], -std::int64_t{window.left}, -std::int64_t{window.top});
        second[i] = Moved(pieces[i], -std::int64_t{backX[i]}, -std::int64_t{backY[i]});
    }
    scratchRect = pieces[n - 1];
    pieceCount = n;
}

void WrapRectSplitter::PlacePieces() {
    const std::int64_t dx = std::int64_t{destX} - viewX;
    const std::int64_t dy = std::int64_t{destY} - viewY;
    if (mode == 1 || mode == 2) {
        // In mode 2 the area is the destination, so second is placed on screen; GetDestRects makes
        // the same choice.
        Rect* dest = mode == 1 ? first : second;
        for (std::uint32_t i = 0; i < pieceCount; ++i) dest[i] = Moved(dest[i], dx, dy);
        return;
    }
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < pieceCount; ++i) {
        Rect source;
        // Example for mode 3, bitmap height 20, destination height 48, offset 10: the window
        // starts at 38, source 38-48 misses the bitmap and is dropped, and 0-38 is cut to 0-20,
        // drawn from 10 to 30.
        if (!IntersectRects(&source, second[i], clip)) continue;
        const Rect dest{first[i].left, first[i].top, Add(first[i].left, std::int64_t{source.right} - source.left),
                        Add(first[i].top, std::int64_t{source.bottom} - source.top)};
        // kept never passes i, so compacting overwrites no piece still to be read.
        second[kept] = source;
        first[kept] = Moved(dest, dx, dy);
        ++kept;
    }
    pieceCount = kept;
}

void WrapRectSplitter::Save(Stream& s) const {
    s.WriteRect(window);
    s.WriteRect(area);
    s.WriteRect(clip);
    s.WriteRect(scratchRect);
    for (const Rect& r : first) s.WriteRect(r);
    for (const Rect& r : second) s.WriteRect(r);
    s.WriteRect(baseWindow);
    s.WriteI32(windowWidth);
    s.WriteI32(periodX);
    s.WriteI32(windowHeight);
    s.WriteI32(periodY);
    s.WriteI32(destX);
    s.WriteI32(destY);
    s.WriteI32(scratch[0]);
    s.WriteI32(scratch[1]);
    s.WriteI32(viewX);
    s.WriteI32(viewY);
    s.WriteI32(constructionViewX);
    s.WriteI32(constructionViewY);
    s.WriteU8(fixed);
    s.WriteU8(mode);
    s.WriteU8(0);
    s.WriteU8(0);
    s.WriteU32(pieceCount);
}

bool WrapRectSplitter::Load(Stream& s) {
    // Reads into a local in exactly Save's order, so a short or rejected record leaves this object
    // unchanged.
    WrapRectSplitter r;
    std::uint8_t pad[2];
    bool ok = s.ReadRect(&r.window) && s.ReadRect(&r.area) && s.ReadRect(&r.clip) && s.ReadRect(&r.scratchRect);
    for (Rect& x : r.first) ok = ok && s.ReadRect(&x);
    for (Rect& x : r.second) ok = ok && s.ReadRect(&x);
    ok = ok && s.ReadRect(&r.baseWindow) && s.ReadI32(&r.windowWidth) && s.ReadI32(&r.periodX) &&
         s.ReadI32(&r.windowHeight) && s.ReadI32(&r.periodY) && s.ReadI32(&r.destX) && s.ReadI32(&r.destY) &&
         s.ReadI32(&r.scratch[0]) && s.ReadI32(&r.scratch[1]) && s.ReadI32(&r.viewX) && s.ReadI32(&r.viewY) &&
         s.ReadI32(&r.constructionViewX) && s.ReadI32(&r.constructionViewY) && s.ReadU8(&r.fixed) &&
         s.ReadU8(&r.mode) && s.ReadBytes(pad, 2) && s.ReadU32(&r.pieceCount);
    if (!ok) return false;
    // The draw loop indexes the arrays by the piece count.
    if (r.mode < 1 || r.mode > 4 || r.pieceCount > kMaxPieces) {
        s.MarkFailed();
        return false;
    }
    *this = r;
    return true;
}
