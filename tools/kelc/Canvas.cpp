/*
 * A software canvas that paints shapes, gradients and pixel text into one array of colours and
 * encodes it as a 24-bit BMP. Pixels lie row by row from the top, at y * width + x. Shapes may
 * reach past the edges, because writes go through Set or FillRect, which clip. Right and bottom
 * coordinates are inclusive throughout.
 */
#include "tools/kelc/Canvas.h"

#include <algorithm>
#include <cstdlib>

#include "tools/kelc/PixelFont.h"

namespace kelc {

// Width and height must not be negative. Widening the width first keeps the product from being
// computed in int.
Canvas::Canvas(int width, int height, Rgb fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, fill) {}

void Canvas::Set(int x, int y, Rgb c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<std::size_t>(y) * width_ + x] = c;
}

// Clipping happens once, up front, so the loops can write without a check per pixel. A rectangle
// that is reversed or wholly outside leaves an empty range and paints nothing. From 0 to 639
// covers 640 pixels.
void Canvas::FillRect(int l, int t, int r, int b, Rgb c) {
    l = std::max(l, 0), t = std::max(t, 0), r = std::min(r, width_ - 1), b = std::min(b, height_ - 1);
    for (int y = t; y <= b; ++y)
        for (int x = l; x <= r; ++x) pixels_[static_cast<std::size_t>(y) * width_ + x] = c;
}

// The frame grows inward, one ring per pass: with a thickness of 4 on 0 to 639, the rings start at
// 0, 1, 2 and 3 and the last ends at 636.
void Canvas::FrameRect(int l, int t, int r, int b, int thickness, Rgb c) {
    for (int i = 0; i < thickness; ++i) {
        FillRect(l + i, t + i, r - i, t + i, c);
        FillRect(l + i, b - i, r - i, b - i, c);
        FillRect(l + i, t + i, l + i, b - i, c);
        FillRect(r - i, t + i, r - i, b - i, c);
    }
}

void Canvas::FillCircle(int cx, int cy, int radius, Rgb c) {
    // Adding the radius approximates (radius + 0.5) squared. With radius 2 the limit is 6, so the
    // offset (2, 1) at 5 is painted and (2, 2) at 8 is not. Radius 0 paints the centre alone.
    const long r2 = static_cast<long>(radius) * radius + radius;  // rounder edges
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x) {
            long dx = x - cx, dy = y - cy;
            if (dx * dx + dy * dy <= r2) Set(x, y, c);
        }
}

void Canvas::FrameCircle(int cx, int cy, int radius, int thickness, Rgb c) {
    const long outer = static_cast<long>(radius) * radius + radius;
    const int in = std::max(radius - thickness, 0);
    const long inner = static_cast<long>(in) * in + in;
    for (int y = cy - radius; y <= cy + radius; ++y)
        for (int x = cx - radius; x <= cx + radius; ++x) {
            long dx = x - cx, dy = y - cy, d = dx * dx + dy * dy;
            // Radius 5 with thickness 2 paints squared distances from 13 to 30. When the thickness
            // reaches the radius, inner is 0 and the centre pixel would fail d > inner, so that
            // case skips the test.
            if (d <= outer && (thickness >= radius || d > inner)) Set(x, y, c);
        }
}

void Canvas::Line(int x0, int y0, int x1, int y1, int thickness, Rgb c) {
    // Bresenham, with a square pen.
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, err = dx + dy;
    // An even pen leans up and left: thickness 4 covers x - 2 to x + 1, while thickness 3 covers x
    // - 1 to x + 1.
    const int half = std::max(thickness, 1) / 2;
    for (;;) {
        FillRect(x0 - half, y0 - half, x0 - half + std::max(thickness, 1) - 1, y0 - half + std::max(thickness, 1) - 1,
                 c);
        // The end test follows the painting, so both end points are drawn and a line of zero
        // length still leaves one dot.
        if (x0 == x1 && y0 == y1) break;
        // Both tests use the value taken before either changes err, and both may hold, which gives
        // a diagonal step. From (0, 0) to (3, 1) the pen visits (0, 0), (1, 0), (2, 1) and (3, 1).
        int e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}

void Canvas::FillTriangle(int x0, int y0, int x1, int y1, int x2, int y2, Rgb c) {
    // Gives twice the signed area of a triangle; the sign tells on which side of the line from a
    // to b the point p lies.
    auto edge = [](long ax, long ay, long bx, long by, long px, long py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    long area = edge(x0, y0, x1, y1, x2, y2);
    if (area == 0) return;
    int l = std::min({x0, x1, x2}), r = std::max({x0, x1, x2});
    int t = std::min({y0, y1, y2}), b = std::max({y0, y1, y2});
    for (int y = t; y <= b; ++y)
        for (int x = l; x <= r; ++x) {
            long w0 = edge(x1, y1, x2, y2, x, y), w1 = edge(x2, y2, x0, y0, x, y), w2 = edge(x0, y0, x1, y1, x, y);
            // A pixel is inside when all three edge values share the sign of the area, so the
            // corners may come in either order. Zero counts as inside, which includes the outline.
            // For (0, 0), (4, 0), (0, 4) the area is 16 and the point (1, 1) gives 8, 4 and 4.
            if ((area > 0 && w0 >= 0 && w1 >= 0 && w2 >= 0) || (area < 0 && w0 <= 0 && w1 <= 0 && w2 <= 0))
                Set(x, y, c);
        }
}

void Canvas::Gradient(int l, int t, int r, int b, Rgb from, Rgb to, bool vertical) {
    // The first row or column gets exactly from and the last exactly to. The minimum of 1 avoids
    // dividing by zero when they coincide. Going from 0 to 255 over five rows gives 0, 63, 127,
    // 191, 255.
    const int span = std::max(vertical ? b - t : r - l, 1);
    for (int y = t; y <= b; ++y)
        for (int x = l; x <= r; ++x) {
            int k = vertical ? y - t : x - l;
            auto mix = [&](int a, int z) { return static_cast<std::uint8_t>(a + (z - a) * k / span); };
            Set(x, y, Rgb{mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b)});
        }
}

void Canvas::Checker(int l, int t, int r, int b, int cell, Rgb a, Rgb c) {
    cell = std::max(cell, 1);
    // Cells are counted from the rectangle's own corner, so the top left cell always has colour a.
    // With cells of 8, the pixel 8 to the right of it begins colour c.
    for (int y = t; y <= b; ++y)
        for (int x = l; x <= r; ++x) Set(x, y, (((x - l) / cell + (y - t) / cell) % 2) ? c : a);
}

void Canvas::Text(int x, int y, const std::string& text, int scale, Rgb c) {
    scale = std::max(scale, 1);
    for (char ch : text) {
        const std::uint8_t* rows = GlyphRows(ch);
        for (int gy = 0; gy < kGlyphHeight; ++gy)
            for (int gx = 0; gx < kGlyphWidth; ++gx)
                if (rows[gy] & (1 << (kGlyphWidth - 1 - gx)))
                    FillRect(x + gx * scale, y + gy * scale, x + gx * scale + scale - 1, y + gy * scale + scale - 1, c);
        x += kGlyphAdvance * scale;
    }
}

int Canvas::TextWidth(const std::string& text, int scale) {
    // Without this, the formula below would give a negative width for empty text.
    if (text.empty()) return 0;
    return (static_cast<int>(text.size()) * kGlyphAdvance - 1) * std::max(scale, 1);
}

void Canvas::Scale(int percent, Rgb key) {
    for (Rgb& p : pixels_) {
        if (p == key) continue;
        p.r = static_cast<std::uint8_t>(p.r * percent / 100);
        p.g = static_cast<std::uint8_t>(p.g * percent / 100);
        p.b = static_cast<std::uint8_t>(p.b * percent / 100);
        // A darkened pixel must not turn into the key.
        if (p == key) p.b = static_cast<std::uint8_t>(p.b ^ 1);
    }
}

std::vector<std::uint8_t> Canvas::EncodeBmp() const {
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(width_) * 3 + 3) & ~3u;
    const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(height_);
    const std::uint32_t offset = 14 + 40;
    std::vector<std::uint8_t> out;
    out.reserve(offset + imageBytes);
    // Writes the low byte first, as BMP requires, whatever the byte order of the host.
    auto u16 = [&](std::uint32_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    out.push_back('B');
    out.push_back('M');
    u32(offset + imageBytes);
    u32(0);
    u32(offset);
    u32(40);
    u32(static_cast<std::uint32_t>(width_));
    u32(static_cast<std::uint32_t>(height_));  // positive: bottom-up
    u16(1);
    u16(24);
    u32(0);  // BI_RGB
    u32(imageBytes);
    u32(2835);  // 72 dpi
    u32(2835);
    u32(0);
    u32(0);
    // Rows go out from the last to the first to match the positive height in the header, and each
    // pixel is stored as blue, green, red.
    for (int y = height_ - 1; y >= 0; --y) {
        for (int x = 0; x < width_; ++x) {
            Rgb p = At(x, y);
            out.push_back(p.b);
            out.push_back(p.g);
            out.push_back(p.r);
        }
        for (std::uint32_t pad = static_cast<std::uint32_t>(width_) * 3; pad < rowBytes; ++pad) out.push_back(0);
    }
    return out;
}

}  // namespace kelc
