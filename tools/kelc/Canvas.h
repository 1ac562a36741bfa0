#pragma once
// A 24-bit drawing surface for the art generator, with the few shapes the
// recipes use, and its encoding as an uncompressed BMP (BITMAPINFOHEADER,
// BI_RGB, bottom-up rows padded to four bytes). Everything is integer
// arithmetic, so the same recipe always gives the same bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace kelc {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

class Canvas {
public:
    Canvas(int width, int height, Rgb fill);

    int Width() const { return width_; }
    int Height() const { return height_; }
    Rgb At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
    void Set(int x, int y, Rgb c);  // clipped

    // Rectangles and ellipses take inclusive corners.
    void FillRect(int l, int t, int r, int b, Rgb c);
    void FrameRect(int l, int t, int r, int b, int thickness, Rgb c);
    void FillCircle(int cx, int cy, int radius, Rgb c);
    void FrameCircle(int cx, int cy, int radius, int thickness, Rgb c);
    void Line(int x0, int y0, int x1, int y1, int thickness, Rgb c);
    void FillTriangle(int x0, int y0, int x1, int y1, int x2, int y2, Rgb c);
    void Gradient(int l, int t, int r, int b, Rgb from, Rgb to, bool vertical);
    void Checker(int l, int t, int r, int b, int cell, Rgb a, Rgb c);
    // Text in the built-in font, each font pixel scale x scale screen pixels.
    void Text(int x, int y, const std::string& text, int scale, Rgb c);
    static int TextWidth(const std::string& text, int scale);
    // Every pixel that is not the key scaled by percent (a fade step).
    void Scale(int percent, Rgb key);

    std::vector<std::uint8_t> EncodeBmp() const;

private:
    int width_;
    int height_;
    std::vector<Rgb> pixels_;
};

}  // namespace kelc
