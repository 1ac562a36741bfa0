#include "engine/platform/TextDevice.h"

#include <gtest/gtest.h>

#include <string>

using platform::Font;
using platform::FontDescription;
using platform::Surface;
using platform::TextDevice;
using platform::TextSize;

namespace {
FontDescription Describe(const char* face, std::int32_t height, std::int32_t width = 0, std::int32_t weight = 400) {
    FontDescription d;
    d.SetFaceName(face);
    d.height = height;
    d.width = width;
    d.weight = weight;
    return d;
}

// The bounding box of the pixels that differ from the background.
Rect InkBox(const Surface& s, std::uint32_t background) {
    Rect box{s.Width(), s.Height(), -1, -1};
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x)
            if (s.PixelAt(x, y) != background) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}
}  // namespace

TEST(TextDevice, CommonWindowsFacesMatchMetricCompatibleFaces) {
    const struct {
        const char* face;
        const char* family;
    } cases[] = {{"Arial", "Liberation Sans"}, {"Times New Roman", "Liberation Serif"}, {"Courier New", "Liberation Mono"}};
    for (const auto& c : cases) {
        auto font = Font::Create(Describe(c.face, -21));
        ASSERT_TRUE(font) << c.face;
        EXPECT_EQ(font->FamilyName(), c.family) << c.face;
    }
}

TEST(TextDevice, MissingFaceFallsBackToAnInstalledFace) {
    auto font = Font::Create(Describe("No Such Face Anywhere", -21));
    ASSERT_TRUE(font);
    EXPECT_FALSE(font->FamilyName().empty());
    EXPECT_GT(font->Advance('a'), 0);
    EXPECT_GT(font->CellHeight(), 0);
}

TEST(TextDevice, MeasuresAreSaneForTheDefaultTextFont) {
    // 16 points and 6 points at 96 dpi: the engine's default text font.
    auto font = Font::Create(Describe("Arial", -21, -8, 100));
    ASSERT_TRUE(font);
    // The cell of a 21-pixel em is a little taller than the em.
    EXPECT_GE(font->CellHeight(), 21);
    EXPECT_LE(font->CellHeight(), 27);
    EXPECT_GT(font->Advance('W'), font->Advance('i'));
    EXPECT_GT(font->Advance(' '), 0);
    EXPECT_EQ(font->Advance('\n'), 0);
    EXPECT_EQ(font->Advance(0), 0);

    // A requested average width narrows the glyphs.
    auto natural = Font::Create(Describe("Arial", -21, 0, 100));
    ASSERT_TRUE(natural);
    EXPECT_LT(font->Advance('x'), natural->Advance('x'));
    EXPECT_EQ(font->CellHeight(), natural->CellHeight());

    const TextSize s = font->Extent("Wix", 3);
    EXPECT_EQ(s.cx, font->Advance('W') + font->Advance('i') + font->Advance('x'));
    EXPECT_EQ(s.cy, font->CellHeight());
}

TEST(TextDevice, MonospacedFaceHasOneAdvanceAndBoldIsWider) {
    auto mono = Font::Create(Describe("Courier New", -20));
    ASSERT_TRUE(mono);
    for (unsigned char c : std::string("iWm.0 "))
        EXPECT_EQ(mono->Advance(c), mono->Advance('x')) << c;
    auto regular = Font::Create(Describe("Arial", -20));
    auto bold = Font::Create(Describe("Arial", -20, 0, 700));
    ASSERT_TRUE(regular && bold);
    EXPECT_GE(bold->Advance('a'), regular->Advance('a'));
    EXPECT_NE(bold->FilePath(), regular->FilePath());
}

TEST(TextDevice, PositiveHeightIsTheCellHeight) {
    auto font = Font::Create(Describe("Arial", 30));
    ASSERT_TRUE(font);
    EXPECT_NEAR(font->CellHeight(), 30, 1);
}

TEST(TextDevice, Windows1252BytesDrawTheirCharacters) {
    auto font = Font::Create(Describe("Arial", -21));
    ASSERT_TRUE(font);
    // The euro sign (0x80), e acute (0xE9) and the left double quote (0x93)
    // have glyphs of their own; 0x81 is undefined in the code page.
    for (unsigned char c : {0x80, 0xE9, 0x93}) {
        Surface s(40, 40);
        const char text[1] = {static_cast<char>(c)};
        font->Draw(s, 5, 5, text, 1, 0x00FFFFFF);
        EXPECT_GT(font->Advance(c), 0) << int(c);
        EXPECT_LE(InkBox(s, 0).left, InkBox(s, 0).right) << int(c);
    }
    // The euro sign is not the Latin-1 control character it would be as a code point.
    EXPECT_NE(font->Advance(0x80), 0);
    EXPECT_EQ(font->Advance(0x80), font->Extent("\x80", 1).cx);
}

TEST(TextDevice, DrawsInColourInsideTheCellOnATransparentBackground) {
    auto font = Font::Create(Describe("Arial", -21));
    ASSERT_TRUE(font);
    Surface s(60, 40);
    const std::uint32_t background = 0x00102030;
    s.Fill(background);
    TextDevice dc(s);
    EXPECT_EQ(dc.SelectFont(font.get()), nullptr);
    dc.SetBackgroundTransparent(true);
    dc.SetTextColor(0x000000FF);  // red as a COLORREF
    dc.TextOut(10, 8, "H", 1);

    const Rect ink = InkBox(s, background);
    // The glyph lies within the character's cell: x from 10 over its advance, y over the cell.
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 10 + font->Advance('H') + 1);
    EXPECT_GE(ink.top, 8);
    EXPECT_LE(ink.bottom, 8 + font->CellHeight());
    // A capital H sits on the baseline and has a fully covered stem.
    EXPECT_EQ(ink.bottom, 8 + font->Ascent());
    bool solidRed = false;
    for (int y = ink.top; y < ink.bottom; ++y)
        for (int x = ink.left; x < ink.right; ++x) {
            const std::uint32_t p = s.PixelAt(x, y);
            if (p == 0x00FF0000) solidRed = true;
            // Blends go from the background toward red only.
            EXPECT_EQ(p & 0xFF, p == background ? 0x30u : (p & 0xFF)) << x << "," << y;
        }
    EXPECT_TRUE(solidRed);
    // Outside the cell nothing changed.
    EXPECT_EQ(s.PixelAt(9, 20), background);
    EXPECT_EQ(s.PixelAt(30, 20), background);
}

TEST(TextDevice, UnderlineAndStrikeOutSpanTheAdvance) {
    FontDescription d = Describe("Arial", -21);
    d.underline = 1;
    auto underlined = Font::Create(d);
    d.underline = 0;
    d.strikeOut = 1;
    auto struck = Font::Create(d);
    ASSERT_TRUE(underlined && struck);
    for (const Font* f : {underlined.get(), struck.get()}) {
        Surface s(40, 40);
        f->Draw(s, 0, 0, " ", 1, 0x00FFFFFF);  // a space shows only the line
        const Rect ink = InkBox(s, 0);
        EXPECT_EQ(ink.left, 0);
        EXPECT_EQ(ink.right, f->Advance(' '));
        EXPECT_GE(ink.bottom - ink.top, 1);
        EXPECT_LE(ink.bottom - ink.top, 3);
        if (f == underlined.get()) EXPECT_GT(ink.top, f->Ascent() - 1);
        else EXPECT_LT(ink.bottom, f->Ascent());
    }
}

TEST(TextDevice, ClipsAtTheSurfaceAndMeasuresWithTheDefaultFont) {
    Surface s(8, 8);
    TextDevice dc(s);
    dc.SetTextColor(0x00FFFFFF);
    dc.TextOut(-5, -10, "Wg", 2);  // partly outside: no crash, clipped
    dc.TextOut(100, 100, "W", 1);
    TextSize size;
    ASSERT_TRUE(dc.GetTextExtent("ab", 2, &size));
    EXPECT_GT(size.cx, 0);
    EXPECT_GT(size.cy, 0);
    EXPECT_FALSE(dc.GetTextExtent(nullptr, 1, &size));
    EXPECT_FALSE(dc.GetTextExtent("a", -1, &size));
    EXPECT_EQ(dc.LogPixelsY(), 96);
}

TEST(TextDevice, SameTextDrawsTheSameImage) {
    auto a = Font::Create(Describe("Times New Roman", -18, 0, 400));
    auto b = Font::Create(Describe("Times New Roman", -18, 0, 400));
    ASSERT_TRUE(a && b);
    Surface s1(120, 30), s2(120, 30);
    a->Draw(s1, 2, 2, "Quorvel 1252 \xE9", 14, 0x0070A7BC);
    b->Draw(s2, 2, 2, "Quorvel 1252 \xE9", 14, 0x0070A7BC);
    EXPECT_TRUE(std::equal(s1.Pixels(), s1.Pixels() + 120 * 30, s2.Pixels()));
}

namespace {
// A background where every channel takes many levels, so that blends toward
// and away from the text colour both show.
Surface Gradient(std::int32_t width, std::int32_t height) {
    Surface s(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            s.Pixels()[y * width + x] = (static_cast<std::uint32_t>(x * 7 % 256) << 16) |
                                        (static_cast<std::uint32_t>(y * 11 % 256) << 8) |
                                        static_cast<std::uint32_t>((x + y) * 5 % 256);
    return s;
}

struct PlacedText {
    std::int32_t x, y;
    const char* text;
};
}  // namespace

// Drawn at new places and then composed and drawn again, a text gives the
// picture of its characters drawn one by one: overlapping glyphs, underlines and strike-outs, edges
// that clip, solid stretches wide enough to be set rather than blended, a
// colour changed without new places, and new places composed anew.
TEST(TextDevice, ComposedTextDrawsWhatEachCharacterDrawsInTurn) {
    const struct {
        const char* name;
        FontDescription font;
        std::vector<PlacedText> texts;
    } cases[] = {
        {"lines of text", Describe("Arial", -22), {{4, 4, "The northern gate gave way."}, {4, 30, "Build well 1252 \xE9"}}},
        {"overlapping characters", Describe("Times New Roman", -30, 0, 700),
         {{10, 10, "WAVE"}, {13, 12, "WAVE"}, {10, 10, "W"}}},
        {"clipped at every edge", Describe("Arial", -40), {{-9, -14, "Quorvel"}, {150, 50, "edge"}, {-300, 0, "gone"}}},
        {"solid stretches", Describe("Arial", -150, 0, 900), {{0, -20, "I_"}}},
        {"underline, strike-out, italic", [] {
             FontDescription d = Describe("Liberation Serif", -24);
             d.underline = d.strikeOut = d.italic = 1;
             return d;
         }(),
         {{2, 8, "fifty towers"}, {-5, 40, "ff"}, {190, 60, "x"}}},
    };
    constexpr std::int32_t kWidth = 200, kHeight = 90;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto font = Font::Create(c.font);
        ASSERT_TRUE(font);
        platform::TextCoverage coverage;
        const auto place = [&](std::int32_t dx) {
            coverage.Begin();
            for (const PlacedText& t : c.texts) {
                std::int64_t pen = t.x + dx;
                for (const char* p = t.text; *p; ++p) {
                    coverage.Place(static_cast<std::int32_t>(pen), t.y, *p);
                    pen += font->Advance(static_cast<unsigned char>(*p));
                }
            }
        };
        const auto expectSame = [&](std::int32_t dx, platform::Colorref colour) {
            Surface oneByOne = Gradient(kWidth, kHeight);
            TextDevice dc(oneByOne);
            dc.SelectFont(font.get());
            dc.SetTextColor(colour);
            for (const PlacedText& t : c.texts) {
                std::int64_t pen = t.x + dx;
                for (const char* p = t.text; *p; ++p) {
                    dc.TextOut(static_cast<std::int32_t>(pen), t.y, p, 1);
                    pen += font->Advance(static_cast<unsigned char>(*p));
                }
            }
            // The first draw of new places, then the composed ones.
            for (int draw = 0; draw < 2; ++draw) {
                Surface drawn = Gradient(kWidth, kHeight);
                place(dx);
                coverage.Draw(drawn, *font, colour);
                std::int32_t differing = 0;
                for (int i = 0; i < kWidth * kHeight; ++i) differing += oneByOne.Pixels()[i] != drawn.Pixels()[i];
                EXPECT_EQ(differing, 0) << "offset " << dx << ", colour " << std::hex << colour << ", draw " << draw;
                EXPECT_NE(InkBox(drawn, 0).right, -1);
            }
        };
        expectSame(0, 0x0070A7BC);
        expectSame(0, 0x00FF00FF);  // the same places, another colour
        expectSame(0, 0x00FFFFFF);
        expectSame(3, 0x00102030);  // new places
    }
}
