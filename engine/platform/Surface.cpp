#include "engine/platform/Surface.h"

#include <cstring>

#include <algorithm>
#include <cmath>
#include <cstdlib>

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
    if (x1 <= x0) return;
    if (!o.mirrorLeftRight) {
        // The common case, row by row: a plain copy, or a select the compiler
        // can vectorise.
        const std::size_t n = static_cast<std::size_t>(x1 - x0);
        for (std::int32_t y = y0; y < y1; ++y) {
            const std::int32_t sy = s.top + (o.mirrorUpDown ? h - 1 - y : y);
            const std::uint32_t* srow = src.Row(sy) + s.left + x0;
            std::uint32_t* drow = Row(dy + y) + dx + x0;
            if (!keyed) {
                std::memcpy(drow, srow, n * sizeof(std::uint32_t));
                continue;
            }
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint32_t p = srow[i];
                drow[i] = (p & 0xFFFFFFu) == key ? drow[i] : p;
            }
        }
        return;
    }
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

void Surface::DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::uint32_t pixel) {
    const std::int64_t longest = std::max(std::llabs(static_cast<std::int64_t>(x2) - x1),
                                          std::llabs(static_cast<std::int64_t>(y2) - y1));
    if (longest > 4 * (static_cast<std::int64_t>(width_) + height_) + 16) {
        // A line far longer than the surface: clip it to a frame one pixel
        // outside the surface first, so that drawing costs the visible part only.
        double t0 = 0.0, t1 = 1.0;
        const double px = x1, py = y1, dxf = static_cast<double>(x2) - x1, dyf = static_cast<double>(y2) - y1;
        auto clip = [&](double p, double q) {
            if (p == 0) return q >= 0;
            const double r = q / p;
            if (p < 0) {
                if (r > t1) return false;
                t0 = std::max(t0, r);
            } else {
                if (r < t0) return false;
                t1 = std::min(t1, r);
            }
            return true;
        };
        if (!clip(-dxf, px + 1) || !clip(dxf, width_ - px) || !clip(-dyf, py + 1) || !clip(dyf, height_ - py)) return;
        const auto cx1 = static_cast<std::int32_t>(std::lround(px + t0 * dxf));
        const auto cy1 = static_cast<std::int32_t>(std::lround(py + t0 * dyf));
        const auto cx2 = static_cast<std::int32_t>(std::lround(px + t1 * dxf));
        const auto cy2 = static_cast<std::int32_t>(std::lround(py + t1 * dyf));
        DrawLine(cx1, cy1, cx2, cy2, pixel);
        if (t1 < 1.0) SetPixel(cx2, cy2, pixel);  // the true end lies beyond it
        return;
    }
    // Bresenham from the start, stopping before the end point.
    const std::int64_t dx = std::llabs(static_cast<std::int64_t>(x2) - x1);
    const std::int64_t dy = -std::llabs(static_cast<std::int64_t>(y2) - y1);
    const std::int32_t sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    std::int64_t err = dx + dy;
    std::int64_t x = x1, y = y1;
    // Long lines far outside the surface: stop once no further pixel can land on it.
    const std::int64_t steps = std::max(dx, -dy);
    for (std::int64_t i = 0; i < steps; ++i) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_) Row(static_cast<std::int32_t>(y))[x] = pixel;
        const std::int64_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void Surface::DrawPolyline(const std::int32_t* xs, const std::int32_t* ys, std::int32_t count, std::uint32_t pixel) {
    for (std::int32_t i = 1; i < count; ++i) DrawLine(xs[i - 1], ys[i - 1], xs[i], ys[i], pixel);
}

void Surface::DrawEllipse(const Rect& box, std::uint32_t pixel) {
    const std::int64_t w = static_cast<std::int64_t>(box.right) - box.left;
    const std::int64_t h = static_cast<std::int64_t>(box.bottom) - box.top;
    if (w <= 0 || h <= 0) return;
    const double rx = (w - 1) / 2.0, ry = (h - 1) / 2.0;
    const double cx = box.left + rx, cy = box.top + ry;
    const std::int64_t mirrorX = static_cast<std::int64_t>(box.left) + box.right - 1;
    const std::int64_t mirrorY = static_cast<std::int64_t>(box.top) + box.bottom - 1;
    auto plot = [&](std::int64_t x, std::int64_t y) {
        if (x >= 0 && y >= 0 && x < width_ && y < height_) Row(static_cast<std::int32_t>(y))[x] = pixel;
    };
    // One point per column and one per row, mirrored, so that the outline has
    // no gaps and is symmetric in its box.
    const std::int64_t x0 = std::max<std::int64_t>(box.left, -1), x1 = std::min<std::int64_t>(box.right - 1, width_);
    for (std::int64_t x = x0; x <= x1; ++x) {
        const double t = rx > 0 ? (x - cx) / rx : 0.0;
        if (t * t > 1.0) continue;
        const double dy = ry * std::sqrt(std::max(0.0, 1.0 - t * t));
        const std::int64_t top = static_cast<std::int64_t>(std::floor(cy - dy + 0.5));
        plot(x, top);
        plot(x, mirrorY - top);
    }
    const std::int64_t y0 = std::max<std::int64_t>(box.top, -1), y1 = std::min<std::int64_t>(box.bottom - 1, height_);
    for (std::int64_t y = y0; y <= y1; ++y) {
        const double t = ry > 0 ? (y - cy) / ry : 0.0;
        if (t * t > 1.0) continue;
        const double dx = rx * std::sqrt(std::max(0.0, 1.0 - t * t));
        const std::int64_t left = static_cast<std::int64_t>(std::floor(cx - dx + 0.5));
        plot(left, y);
        plot(mirrorX - left, y);
    }
}

void Surface::FillOutsideRect(const Rect& hole, std::uint32_t pixel) {
    if (hole.right <= hole.left || hole.bottom <= hole.top) {
        Fill(pixel);
        return;
    }
    for (std::int32_t y = 0; y < height_; ++y) {
        std::uint32_t* row = Row(y);
        if (y < hole.top || y >= hole.bottom) {
            std::fill(row, row + width_, pixel);
            continue;
        }
        const std::int32_t l = std::clamp(hole.left, 0, width_), r = std::clamp(hole.right, 0, width_);
        std::fill(row, row + l, pixel);
        std::fill(row + r, row + width_, pixel);
    }
}

bool Surface::InsideEllipse(const Rect& box, std::int32_t x, std::int32_t y) {
    const double w = static_cast<double>(box.right) - box.left, h = static_cast<double>(box.bottom) - box.top;
    if (w <= 0 || h <= 0) return false;
    const double nx = (x + 0.5 - (box.left + w / 2.0)) / (w / 2.0);
    const double ny = (y + 0.5 - (box.top + h / 2.0)) / (h / 2.0);
    return nx * nx + ny * ny <= 1.0;
}

void Surface::FillOutsideEllipse(const Rect& box, std::uint32_t pixel) {
    if (box.right <= box.left || box.bottom <= box.top) {
        Fill(pixel);
        return;
    }
    for (std::int32_t y = 0; y < height_; ++y) {
        std::uint32_t* row = Row(y);
        for (std::int32_t x = 0; x < width_; ++x)
            if (!InsideEllipse(box, x, y)) row[x] = pixel;
    }
}

}  // namespace platform
