// A remembering surface (the back buffer's way of putting back only what
// changed since its last frame) must show, frame after frame, exactly what a
// plain surface drawn the same way shows, whatever is drawn, moved, read,
// lent or changed behind its back. The remembering surface sets its rows
// apart as the back buffer does (the width is a multiple of 256 pixels), the
// plain one does not, so the padded layout is checked against the plain one too.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/platform/Surface.h"
#include "engine/platform/TextDevice.h"

using platform::Surface;

namespace {

constexpr int kW = 256, kH = 120;
constexpr std::uint32_t kKey = 0x00FF00FF;

Surface Picture(int w, int h, std::uint32_t seed) {
    Surface s(w, h);
    std::uint32_t* p = s.Pixels();
    for (int i = 0; i < w * h; ++i) p[i] = (static_cast<std::uint32_t>(i) * 2654435761u + seed) & 0xFFFFFFu;
    return s;
}

// A disc on the key colour.
Surface Sprite(int side, std::uint32_t colour) {
    Surface s(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int dx = 2 * x + 1 - side, dy = 2 * y + 1 - side;
            s.SetPixel(x, y, dx * dx + dy * dy <= side * side ? colour + static_cast<std::uint32_t>(x) : kKey);
        }
    s.SetColorKey(platform::ColorrefFromPixel(kKey));
    return s;
}

platform::FontDescription Arial(std::int32_t height) {
    platform::FontDescription d;
    d.SetFaceName("Arial");
    d.height = height;
    d.weight = 400;
    return d;
}

// One frame's drawing, done the same on both surfaces.
struct Scene {
    Surface* cover = nullptr;          // blitted over everything first (null: a fill)
    std::uint32_t fill = 0;
    struct Sprite {
        const Surface* image;
        int x, y;
        bool keyed;
    };
    std::vector<Sprite> sprites;       // before the texts
    struct Text {
        int x, y;
        std::string text;
        platform::Colorref colour;
    };
    std::vector<Text> texts;
    std::vector<Sprite> over;          // after the texts
    std::vector<Rect> fills;
    std::vector<std::pair<int, int>> pixels;
    std::vector<Rect> lines, ellipses;
    bool rawWrite = false;             // a write through Pixels()
};

class Side {
public:
    explicit Side(bool remember) : back_(remember ? Surface(kW, kH, Surface::RowsApart{}) : Surface(kW, kH)) {
        if (remember) back_.RememberChanges();
        coverages_.resize(8);
    }
    void Draw(const Scene& s, const platform::Font& font) {
        if (s.cover) back_.Blit(0, 0, *s.cover, {});
        else back_.Fill(s.fill);
        for (const auto& sp : s.sprites) back_.Blit(sp.x, sp.y, *sp.image, Surface::BlitOptions{sp.keyed, false, false});
        for (std::size_t i = 0; i < s.texts.size(); ++i) {
            platform::TextCoverage& c = coverages_[i % coverages_.size()];
            c.Begin();
            int pen = s.texts[i].x;
            for (char ch : s.texts[i].text) {
                c.Place(pen, s.texts[i].y, ch);
                pen += 9;
            }
            c.Draw(back_, font, s.texts[i].colour);
        }
        for (const auto& sp : s.over) back_.Blit(sp.x, sp.y, *sp.image, Surface::BlitOptions{sp.keyed, true, false});
        for (const Rect& r : s.fills) back_.FillRect(r, 0x00123456);
        for (auto [x, y] : s.pixels) back_.SetPixel(x, y, 0x00FFFFFF);
        for (const Rect& l : s.lines) back_.DrawLine(l.left, l.top, l.right, l.bottom, 0x00ABCDEF);
        for (const Rect& e : s.ellipses) back_.DrawEllipse(e, 0x00FEDCBA);
        if (s.rawWrite) back_.Row(7)[11] ^= 0x00FFFFFF;
    }
    Surface& Back() { return back_; }

private:
    Surface back_;
    std::vector<platform::TextCoverage> coverages_;
};

std::vector<std::uint32_t> Dump(const Surface& s) {
    std::vector<std::uint32_t> pixels;
    for (std::int32_t y = 0; y < s.Height(); ++y) pixels.insert(pixels.end(), s.Row(y), s.Row(y) + s.Width());
    return pixels;
}

class SurfaceRemember : public ::testing::Test {
protected:
    SurfaceRemember()
        : map_(Picture(kW, kH, 1)), other_(Picture(kW, kH, 2)), ball_(Sprite(12, 0x00208040)),
          block_(Picture(20, 14, 3)), dot_(Picture(4, 4, 6)), slide_(Opaque(120, 70, 4)), card_(Opaque(60, 40, 5)),
          font_(platform::Font::Create(Arial(-14))) {
        // The card has a key-coloured pixel: drawn keyed, it is not opaque.
        card_.SetPixel(30, 20, kKey);
    }

    // A picture with a key but no pixel of the key colour: drawn keyed, it
    // covers its whole box, as a slide or a card of a show does.
    static Surface Opaque(int w, int h, std::uint32_t seed) {
        Surface s = Picture(w, h, seed);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (s.PixelAt(x, y) == kKey) s.SetPixel(x, y, 0);
        s.SetColorKey(platform::ColorrefFromPixel(kKey));
        return s;
    }

    // A scene of a page or a board: mostly the same from frame to frame.
    Scene Frame(std::mt19937& r, int frame) {
        Scene s;
        s.cover = &map_;
        s.sprites.push_back({&block_, 30, 40, false});
        // Now and then a dot in the corner of the ball's box, which the keyed ball leaves in view.
        if (frame % 5 < 2) s.sprites.push_back({&dot_, 100, 20, false});
        s.sprites.push_back({&ball_, 100, 20, true});
        // Moving pictures that cover their boxes, in and out of view, over
        // one another and under the texts, keyed or not.
        const bool keyedSlide = frame / 50 % 2 == 0;
        s.sprites.push_back({&slide_, frame * 3 % (kW + 140) - 130, 20 + frame / 4 % 30, keyedSlide});
        s.sprites.push_back({&slide_, frame * 3 % (kW + 140) - 10, 60 - frame / 3 % 40, !keyedSlide});
        if (frame / 20 % 3 != 0) s.sprites.push_back({&card_, 40 + frame % 50, 30 + frame / 2 % 60, frame % 7 < 4});
        s.texts.push_back({8, 90, "STATIC TEXT", 0x00FFFFFF});
        s.texts.push_back({70, 60, "score " + std::to_string(frame / 3), 0x0000FFFF});
        if (r() % 4 == 0) s.texts.push_back({20, 10, "blink", 0x00FF0000});
        if (r() % 3 == 1) s.sprites.push_back({&ball_, 14, 84, true});  // under the static text now and then
        s.over.push_back({&ball_, static_cast<int>(r() % (kW + 20)) - 10, static_cast<int>(r() % (kH + 20)) - 10, true});
        if (frame / 30 % 2 == 1) s.over.push_back({&slide_, 200 - frame % 90, frame % 13 == 0 ? 50 : 52, true});
        if (r() % 3 == 0) s.over.push_back({&ball_, 64, 86, true});  // over the static text now and then
        switch (r() % 10) {
            case 0: s.fills.push_back(Rect{static_cast<int>(r() % kW), static_cast<int>(r() % kH), 150, 110}); break;
            case 1: s.pixels.emplace_back(static_cast<int>(r() % kW), static_cast<int>(r() % kH)); break;
            case 2: s.lines.push_back(Rect{-30, static_cast<int>(r() % kH), kW + 40, static_cast<int>(r() % kH)}); break;
            case 3: s.ellipses.push_back(Rect{static_cast<int>(r() % kW) - 20, 10, 90, 70}); break;
            case 4: s.rawWrite = true; break;
            case 5: s.cover = &other_; break;
            case 6: s.cover = nullptr, s.fill = 0x00102030; break;
            default: break;
        }
        return s;
    }

    Surface map_, other_, ball_, block_, dot_, slide_, card_;
    std::unique_ptr<platform::Font> font_;
};

// Frames drawn on the remembering surface and presented as the headless
// backend presents (the picture lent to what shows it) match frames drawn
// whole, including when the cover's source changes, what shows the picture
// is drawn on, or the picture is read between draws.
TEST_F(SurfaceRemember, EveryFrameMatchesTheSameFrameDrawnWhole) {
    ASSERT_NE(font_, nullptr);
    for (bool lend : {false, true}) {
        SCOPED_TRACE(lend ? "lent to what shows it" : "kept");
        Side remembering(true), whole(false);
        Surface shown;
        std::mt19937 r(11);
        for (int frame = 0; frame < 400; ++frame) {
            SCOPED_TRACE(frame);
            const Scene s = Frame(r, frame);
            remembering.Draw(s, *font_);
            whole.Draw(s, *font_);
            if (frame % 37 == 5) map_.SetPixel(frame % kW, 3, 0x00777777);  // the cover's source changes
            if (frame % 41 == 9) block_.SetPixel(frame % 20, 5, 0x00654321);  // a sprite's picture changes
            if (frame % 67 == 13)                                               // a sprite's key changes
                ball_.SetColorKey(ball_.ColorKey() ? std::nullopt
                                                   : std::optional<platform::Colorref>(platform::ColorrefFromPixel(kKey)));
            if (lend) {
                remembering.Back().LendPixels(shown);
                if (frame % 53 == 7) shown.FillRect(Rect{0, 0, 40, 40}, 0);  // drawn on while it shows it
                if (frame % 29 == 3) (void)remembering.Back().PixelAt(1, 1);  // read back before the next frame
                const std::vector<std::uint32_t> want = Dump(whole.Back());
                if (frame % 53 != 7) {
                    ASSERT_EQ(Dump(shown), want);
                }
            } else {
                ASSERT_EQ(Dump(remembering.Back()), Dump(whole.Back()));
            }
        }
    }
}

// A source that goes away, or a surface that takes over the remembering,
// leaves nothing behind that a later frame would put back.
TEST_F(SurfaceRemember, ASourceThatGoesOrANewRemembererStartsWhole) {
    Side remembering(true), whole(false);
    auto temporary = std::make_unique<Surface>(Picture(kW, kH, 5));
    Scene s;
    s.cover = temporary.get();
    s.over.push_back({&ball_, 10, 10, true});
    for (int i = 0; i < 3; ++i) {
        remembering.Draw(s, *font_);
        whole.Draw(s, *font_);
    }
    temporary = std::make_unique<Surface>(Picture(kW, kH, 6));  // perhaps at the same address
    s.cover = temporary.get();
    s.over[0].x = 50;
    for (int i = 0; i < 3; ++i) {
        remembering.Draw(s, *font_);
        whole.Draw(s, *font_);
        ASSERT_EQ(Dump(remembering.Back()), Dump(whole.Back()));
    }
    Side next(true);  // takes the remembering over
    for (int i = 0; i < 3; ++i) {
        s.over[0].x = 20 * i;
        remembering.Draw(s, *font_);
        next.Draw(s, *font_);
        whole.Draw(s, *font_);
        ASSERT_EQ(Dump(remembering.Back()), Dump(whole.Back()));
        ASSERT_EQ(Dump(next.Back()), Dump(whole.Back()));
    }
}

}  // namespace
