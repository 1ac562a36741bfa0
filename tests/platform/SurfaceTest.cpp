/*
 * Pins down how a surface copies, clips, mirrors and keys pixels, and how it lends its picture to
 * another surface. Small hand-written pictures give the exact expected pixels. The keyed blit is
 * also compared with a plain pixel-by-pixel version over generated pictures from a fixed seed. The
 * lending tests end a loan in different ways, from the lender's side and the holder's, and then
 * check what each surface still alive holds.
 */
#include "engine/platform/Surface.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using platform::Surface;

namespace {
Surface Pattern() {
    // 3x2: distinct pixels, one of them the colour key (COLORREF 0x00FF00FF is pixel 0x00FF00FF).
    Surface s(3, 2);
    // The key sits at the end of the top row, off centre, so each mirroring moves it to a
    // different place.
    const std::uint32_t px[] = {1, 2, 0xFF00FF, 4, 5, 6};
    for (int i = 0; i < 6; ++i) s.SetPixel(i % 3, i / 3, px[i]);
    s.SetColorKey(0x00FF00FF);
    return s;
}
// Goes row by row through Row(), so surfaces whose rows lie apart in memory compare equal to
// packed ones.
std::vector<std::uint32_t> Dump(const Surface& s) {
    std::vector<std::uint32_t> pixels;
    for (std::int32_t y = 0; y < s.Height(); ++y) pixels.insert(pixels.end(), s.Row(y), s.Row(y) + s.Width());
    return pixels;
}
}  // namespace

TEST(Surface, ColorrefAndPixelsSwapRedAndBlue) {
    // A COLORREF keeps red in its lowest byte, a pixel keeps blue there; green stays in the
    // middle.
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
        // 9 is not in the pattern, so a 9 in the result marks a pixel the key left undrawn.
        // Mirrored left-right, the top row 1, 2, key becomes 9, 2, 1.
        dst.Fill(9);
        dst.Blit(0, 0, src, c.options);
        EXPECT_EQ(Dump(dst), c.want) << c.what;
    }
}

TEST(Surface, ClippingAndBadSourceRectangles) {
    const Surface src = Pattern();
    Surface dst(2, 2);
    dst.Fill(0);
    // Source column 0 falls off the left and source row 1 off the bottom, so just 2 and the key
    // pixel land, in the lower row. Without the key option the key colour is copied like any
    // other.
    dst.Blit(-1, 1, src, {});
    EXPECT_EQ(Dump(dst), (std::vector<std::uint32_t>{0, 0, 2, 0xFF00FF}));
    dst.Fill(0);
    // Columns 2 to 4 are asked of a source 3 wide. The valid column 2 is not drawn either: the
    // rectangle is refused, not trimmed.
    dst.Blit(0, 0, src, Rect{2, 0, 4, 2}, {});  // outside its surface: draws nothing
    dst.Blit(0, 0, src, Rect{2, 2, 1, 1}, {});  // inverted
    EXPECT_EQ(Dump(dst), (std::vector<std::uint32_t>{0, 0, 0, 0}));
    dst.FillRect(Rect{-5, 1, 99, 99}, 3);
    // Right 0 is left of left 1, so the 3s stay.
    dst.FillRect(Rect{1, 1, 0, 2}, 7);
    EXPECT_EQ(Dump(dst), (std::vector<std::uint32_t>{0, 0, 3, 3}));
}

namespace {
// The keyed blit as one pixel after another: what the run-based one must give.
void ReferenceBlit(Surface& dst, std::int32_t dx, std::int32_t dy, const Surface& src, const Rect& s,
                   Surface::BlitOptions o) {
    const std::int32_t w = s.right - s.left, h = s.bottom - s.top;
    // The source needs a colour key even for unkeyed draws, as it is read here regardless. The top
    // byte is masked off because it takes no part in the match.
    const std::uint32_t key = platform::PixelFromColorref(*src.ColorKey()) & 0xFFFFFFu;
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            const std::int32_t tx = dx + x, ty = dy + y;
            if (tx < 0 || ty < 0 || tx >= dst.Width() || ty >= dst.Height()) continue;
            // Mirroring works within the whole source rectangle, before clipping. Three columns
            // mirrored at dx = -1 lose column 2, not column 0, and the first visible one is column
            // 1.
            const std::uint32_t p = src.PixelAt(s.left + (o.mirrorLeftRight ? w - 1 - x : x),
                                                s.top + (o.mirrorUpDown ? h - 1 - y : y));
            if (o.useColorKey && (p & 0xFFFFFFu) == key) continue;
            dst.SetPixel(tx, ty, p);
        }
}
}  // namespace

// Pictures of long and short runs, single pixels, whole opaque and whole
// transparent rows (and key pixels whose unused top byte differs), and
// pictures of one run per row at most (a shape on the key colour), drawn
// whole and clipped on every side, mirrored, onto a plain surface and onto
// one whose rows are set apart, equal the pixel-by-pixel blit.
TEST(Surface, KeyedRunsDrawWhatPixelByPixelDraws) {
    std::uint32_t state = 12345;
    // The sequence is the same in every run, so a failing picture and draw number can be
    // reproduced. An added or removed call changes all the pictures after it.
    auto next = [&] { return state = state * 1103515245u + 12345u; };
    const std::uint32_t key = 0x00FF00FF;
    for (int picture = 0; picture < 40; ++picture) {
        const std::int32_t w = 1 + static_cast<std::int32_t>(next() % 90), h = 1 + static_cast<std::int32_t>(next() % 40);
        Surface src(w, h);
        const bool shape = picture % 2 == 1;
        for (std::int32_t y = 0; y < h && shape; ++y) {
            // The shape covers columns a up to but not including b, with 0 <= a <= b <= w. When a
            // is w the next modulus is 1, never 0, and the row is all key.
            const std::int32_t a = static_cast<std::int32_t>(next() % static_cast<std::uint32_t>(w + 1));
            const std::int32_t b = a + static_cast<std::int32_t>(next() % static_cast<std::uint32_t>(w + 1 - a));
            for (std::int32_t x = 0; x < w; ++x)
                src.SetPixel(x, y, x >= a && x < b ? 0x00102030u + (next() & 0xFFFFu) : key);
        }
        for (std::int32_t y = 0; y < h && !shape; ++y) {
            const std::uint32_t kind = next() % 5;  // opaque, transparent, long runs, short runs, noise
            std::int32_t run = 0;
            bool opaque = true;
            for (std::int32_t x = 0; x < w; ++x) {
                // The count starts at 0, so the first pixel flips to a transparent run. A drawn
                // value n gives n + 1 pixels: 11 to 50 for long runs, 1 to 6 for short ones, 1 or
                // 2 for noise.
                if (run-- <= 0) {
                    opaque = !opaque;
                    run = static_cast<std::int32_t>(kind == 2 ? 10 + next() % 40 : kind == 3 ? next() % 6 : next() % 2);
                }
                const bool on = kind == 0 ? true : kind == 1 ? false : opaque;
                // Opaque colours stay between 0x00102030 and 0x0011202F and so never equal the
                // key. Transparent ones get bit 24 set at random, which must not stop them
                // matching.
                src.SetPixel(x, y, on ? 0x00102030u + (next() & 0xFFFFu) : (key | ((next() & 1) << 24)));
            }
        }
        src.SetColorKey(platform::ColorrefFromPixel(key));
        for (int draw = 0; draw < 12; ++draw) {
            const bool apart = draw % 2 == 1;
            // The expected surface is always a plain one, but takes the width of the other so that
            // the dumps line up.
            Surface want(apart ? 256 : 64, 48);
            Surface got = apart ? Surface(256, 48, Surface::RowsApart{}) : Surface(64, 48);
            want.Fill(0x00777777);
            got.Fill(0x00777777);
            const bool whole = draw % 3 == 0;  // every column of the picture
            const std::int32_t l = whole ? 0 : static_cast<std::int32_t>(next() % static_cast<std::uint32_t>(w));
            const std::int32_t t = static_cast<std::int32_t>(next() % static_cast<std::uint32_t>(h));
            // Right is at least l + 1 and at most w, and likewise for the rows, so the rectangle
            // is never empty and never leaves the source.
            const Rect r{l, t, whole ? w : l + 1 + static_cast<std::int32_t>(next() % static_cast<std::uint32_t>(w - l)),
                         t + 1 + static_cast<std::int32_t>(next() % static_cast<std::uint32_t>(h - t))};
            // From -50 to 69 across and -30 to 49 down: the picture can hang over any edge, or
            // miss the surface altogether.
            const std::int32_t dx = static_cast<std::int32_t>(next() % 120) - 50;
            const std::int32_t dy = static_cast<std::int32_t>(next() % 80) - 30;
            const Surface::BlitOptions o{next() % 4 != 0, next() % 4 == 0, next() % 3 == 0};
            ReferenceBlit(want, dx, dy, src, r, o);
            got.Blit(dx, dy, src, r, o);
            ASSERT_EQ(Dump(got), Dump(want)) << "picture " << picture << " draw " << draw;
        }
    }
}

// A picture lent to a holder comes back at the lender's next look, unless
// that look overwrites every pixel; the holder keeps it in every case.
TEST(Surface, ALentPictureComesBackWhenItIsNeeded) {
    // Pixel i holds i + 1, so a misplaced or lost pixel shows up in the dump.
    auto picture = [] {
        Surface s(4, 3);
        for (int i = 0; i < 12; ++i) s.SetPixel(i % 4, i / 4, static_cast<std::uint32_t>(i + 1));
        return s;
    };
    const std::vector<std::uint32_t> drawn = Dump(picture());
    struct Case {
        const char* what;
        std::function<void(Surface&)> look;
        std::vector<std::uint32_t> lender;
    };
    Surface cover(4, 3);
    cover.Fill(0x00ABCDEF);
    std::vector<std::uint32_t> covered(12, 0x00ABCDEF);
    std::vector<std::uint32_t> dotted = drawn;
    // Index 5 is the pixel at 1,1 in a picture 4 wide.
    dotted[5] = 0x00010203;
    // Each look ends the loan, even a plain read. The last case covers columns 2 and 3 only, so
    // columns 0 and 1 must have come back from the holder.
    const Case cases[] = {
        {"read", [](Surface& s) { EXPECT_EQ(static_cast<const Surface&>(s).PixelAt(0, 0), 1u); }, drawn},
        {"one pixel set", [](Surface& s) { s.SetPixel(1, 1, 0x00010203); }, dotted},
        {"filled", [](Surface& s) { s.Fill(0x00ABCDEF); }, covered},
        {"covered by an opaque blit", [&](Surface& s) { s.Blit(0, 0, cover, {}); }, covered},
        {"partly covered", [&](Surface& s) { s.Blit(2, 0, cover, {}); },
         {1, 2, 0x00ABCDEF, 0x00ABCDEF, 5, 6, 0x00ABCDEF, 0x00ABCDEF, 9, 10, 0x00ABCDEF, 0x00ABCDEF}},
    };
    for (const Case& c : cases) {
        Surface back = picture();
        Surface shown;
        back.LendPixels(shown);
        EXPECT_TRUE(back.IsLent());
        c.look(back);
        // Asked before the dump, because Dump reads the surface and would end the loan by itself.
        EXPECT_FALSE(back.IsLent()) << c.what;
        EXPECT_EQ(Dump(back), c.lender) << c.what;
        // The lender's changes must not reach the holder: after the look they share no pixels.
        EXPECT_EQ(Dump(shown), drawn) << c.what;
    }
    // A holder that changes or goes pays the picture back first.
    {
        Surface back = picture();
        Surface shown;
        back.LendPixels(shown);
        // The fill would wipe the only copy, so the picture has to go back to the lender first.
        shown.Fill(0);
        EXPECT_EQ(Dump(back), drawn);
    }
    {
        Surface back = picture();
        {
            // The inner scope destroys the holder while the lender still waits for its picture.
            Surface shown;
            back.LendPixels(shown);
        }
        EXPECT_EQ(Dump(back), drawn);
    }
    {
        // Held by pointer so that the lender can be destroyed first; the holder then keeps the
        // picture for good.
        auto back = std::make_unique<Surface>(picture());
        Surface shown;
        back->LendPixels(shown);
        back.reset();
        EXPECT_EQ(Dump(shown), drawn);
    }
}
