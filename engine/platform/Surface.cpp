#include "engine/platform/Surface.h"

#include <algorithm>

namespace platform {

Surface::Surface(std::int32_t width, std::int32_t height)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0u) {}

std::uint32_t Surface::PixelAt(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return Row(y)[x];
}

void Surface::SetPixel(std::int32_t x, std::int32_t y, std::uint32_t pixel) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    Row(y)[x] = pixel;
}

void Surface::Fill(std::uint32_t pixel) { std::fill(pixels_.begin(), pixels_.end(), pixel); }

void Surface::FillRect(const Rect& r, std::uint32_t pixel) {
    const std::int32_t l = std::max(r.left, 0), t = std::max(r.top, 0);
    const std::int32_t rr = std::min(r.right, width_), b = std::min(r.bottom, height_);
    for (std::int32_t y = t; y < b; ++y) std::fill(Row(y) + l, Row(y) + std::max(l, rr), pixel);
}

void Surface::Blit(std::int32_t dx, std::int32_t dy, const Surface& src, const Rect& s, BlitOptions o) {
    if (s.left < 0 || s.top < 0 || s.right > src.width_ || s.bottom > src.height_) return;
    if (s.right <= s.left || s.bottom <= s.top) return;
    const std::int32_t w = s.right - s.left, h = s.bottom - s.top;
    const bool keyed = o.useColorKey && src.colorKey_.has_value();
    const std::uint32_t key = keyed ? PixelFromColorref(*src.colorKey_) & 0xFFFFFFu : 0;
    // Clip the destination; the matching source pixels follow from the mirroring.
    const std::int32_t x0 = std::max(0, -dx), y0 = std::max(0, -dy);
    const std::int32_t x1 = std::min(w, width_ - dx), y1 = std::min(h, height_ - dy);
    for (std::int32_t y = y0; y < y1; ++y) {
        const std::int32_t sy = s.top + (o.mirrorUpDown ? h - 1 - y : y);
        const std::uint32_t* srow = src.Row(sy);
        std::uint32_t* drow = Row(dy + y);
        for (std::int32_t x = x0; x < x1; ++x) {
            const std::int32_t sx = s.left + (o.mirrorLeftRight ? w - 1 - x : x);
            const std::uint32_t p = srow[sx];
            if (keyed && (p & 0xFFFFFFu) == key) continue;
            drow[dx + x] = p;
        }
    }
}

}  // namespace platform
