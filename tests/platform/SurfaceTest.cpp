#include "engine/platform/Surface.h"

#include <gtest/gtest.h>

using platform::Surface;

namespace {
Surface Pattern() {
    // 3x2: distinct pixels, one of them the colour key (COLORREF 0x00FF00FF is pixel 0x00FF00FF).
    Surface s(3, 2);
    const std::uint32_t px[] = {1, 2, 0xFF00FF, 4, 5, 6};
    for (int i = 0; i < 6; ++i) s.SetPixel(i % 3, i / 3, px[i]);
    s.SetColorKey(0x00FF00FF);
    return s;
}
std::vector<std::uint32_t> Dump(const Surface& s) {
    return std::vector<std::uint32_t>(s.Pixels(), s.Pixels() + s.Width() * s.Height());
}
}  // namespace

TEST(Surface, ColorrefAndPixelsSwapRedAndBlue) {
    EXPECT_EQ(platform::PixelFromColorref(0x00112233), 0x00332211u);
    EXPECT_EQ(platform::ColorrefFromPixel(0x00332211), 0x00112233u);
}

TEST(Surface, KeyedAndMirroredBlits) {
    const Surface src = Pattern();
    struct Case {
        const char* what;
        Surface::BlitOptions options;
        std::vector<std::uint32_t> want;
    } cases[] = {
        {"plain", {false, false, false}, {1, 2, 0xFF00FF, 4, 5, 6}},
        {"keyed", {true, false, false}, {1, 2, 9, 4, 5, 6}},
        {"mirrored left-right", {true, true, false}, {9, 2, 1, 6, 5, 4}},
        {"mirrored up-down", {true, false, true}, {4, 5, 6, 1, 2, 9}},
        {"mirrored both", {true, true, true}, {6, 5, 4, 9, 2, 1}},
    };
    for (const Case& c : cases) {
        Surface dst(3, 2);
        dst.Fill(9);
        dst.Blit(0, 0, src, c.options);
        EXPECT_EQ(Dump(dst), c.want) << c.what;
    }
}

TEST(Surface, ClippingAndBadSourceRectangles) {
    const Surface src = Pattern();
    Surface dst(2, 2);
    dst.Fill(0);
    dst.Blit(-1, 1, src, {});
    EXPECT_EQ(Dump(dst), (std::vector<std::uint32_t>{0, 0, 2, 0xFF00FF}));
    dst.Fill(0);
    dst.Blit(0, 0, src, Rect{2, 0, 4, 2}, {});  // outside its surface: draws nothing
    dst.Blit(0, 0, src, Rect{2, 2, 1, 1}, {});  // inverted
    EXPECT_EQ(Dump(dst), (std::vector<std::uint32_t>{0, 0, 0, 0}));
    dst.FillRect(Rect{-5, 1, 99, 99}, 3);
    dst.FillRect(Rect{1, 1, 0, 2}, 7);
    EXPECT_EQ(Dump(dst), (std::vector<std::uint32_t>{0, 0, 3, 3}));
}
