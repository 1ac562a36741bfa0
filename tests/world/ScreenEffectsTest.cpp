// The screen effects: gamma fades over a recording gamma control, the wipes and
// the dissolve as golden images on a small display, and their save records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/core/ClassRegistry.h"
#include "engine/world/ScreenEffects.h"
#include "engine/world/GammaRamp.h"
#include "engine/world/OpenClose.h"
#include "engine/world/RandomDissolve.h"
#include "engine/frame/display/ScreenPixels.h"
#include "frame/FakeGame.h"
#include "support/Golden.h"
#include "world/EffectRecords.h"

using platform::GammaRamp16;
using platform::Surface;

namespace {

// Adds nothing to the base fixture; it gives these tests their own suite name.
class ScreenEffectsTest : public ApplicationFixture {};

// The expected ramp for step k of n: entry i is k * i * 255 / n, cut to a whole number. For k =
// 25, n = 50 and i = 128 that is 3200 * 5.1 = 16320. With n = 0 the factor is 0 and the ramp is
// black for any k. Ramps are compared bit for bit, so the order of the float operations matters.
GammaRamp16 Scaled(std::int32_t k, std::int32_t n) {
    const float factor = n > 0 ? 255.0f / static_cast<float>(n) : 0.0f;
    GammaRamp16 r;
    for (int i = 0; i < 256; ++i) {
        const float v = static_cast<float>(k * i) * factor;
        r.red[i] = r.green[i] = r.blue[i] = v >= 65535.0f ? 65535 : static_cast<std::uint16_t>(v);
    }
    return r;
}

bool Same(const GammaRamp16& a, const GammaRamp16& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// What one ramp set on the screen was, as k of a fade of n steps; 1000 for the identity.
int Describe(const GammaRamp16& r, std::int32_t n) {
    // Tested before the steps, so a ramp that equals both the identity and step n is described as
    // 1000.
    if (Same(r, GammaRamp16::Identity())) return 1000;
    // For n = 0 each step is black, and the first match, 0, is returned.
    for (int k = 0; k <= std::max(n, 1); ++k)
        if (Same(r, Scaled(k, n))) return k;
    // No expected list holds -1, so an unknown ramp fails the comparison.
    return -1;
}

// Squares of 4 by 4 pixels in two colours, so a golden image shows both where a cover lies and
// that the rest was left alone.
void Checker(Surface& s) {
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) s.SetPixel(x, y, ((x / 4 + y / 4) & 1) ? 0x2040A0u : 0x102050u);
}

}  // namespace

TEST_F(ScreenEffectsTest, FadeSequences) {
    // Each row: the start, then per update (from 0, the start itself) the ramp
    // it set: -2 none, else k of N or 1000 for the identity; and when the
    // effect stops running.
    struct Case {
        const char* what;
        std::function<void(GammaRamp&)> start;
        std::int32_t n;
        int updates;
        std::vector<std::pair<int, int>> ramps;  // (update, ramp)
        int runningThrough;                      // the last update after which it still runs
    };
    // Lists the ramps of updates first to last. Fading down from n = 50, update 1 gives k = 49 and
    // update 49 gives k = 1; fading up, update 50 gives k = 50, which is recorded as 1000.
    auto fade = [](int n, int first, int last, bool down) {
        std::vector<std::pair<int, int>> v;
        // k = N is the identity itself.
        for (int u = first; u <= last; ++u) {
            const int k = down ? n - u : u;
            v.push_back({u, k == n ? 1000 : k});
        }
        return v;
    };
    std::vector<Case> cases;
    {
        // A fade in sets step 1 at the start and again in update 1. It reaches the identity in
        // update 50, sets it once more in 51 and stops there, which is n + 1.
        auto r = fade(50, 1, 50, false);
        r.insert(r.begin(), {0, 1});
        r.push_back({51, 1000});
        cases.push_back({"FadeIn(50)", [](GammaRamp& g) { g.FadeIn(50); }, 50, 55, r, 50});
    }
    {
        // The last ramp set is k = 1 in update 49. The effect still runs through update 51 and
        // stops in 52 without another ramp, so the screen keeps the dark one.
        auto r = fade(50, 1, 49, true);
        r.insert(r.begin(), {0, 1000});
        cases.push_back({"FadeOut(50, 0, 0) stays dark", [](GammaRamp& g) { g.FadeOut(50, 0, false); }, 50, 55, r, 51});
    }
    {
        // The hold of 10 moves the stop from update 52 to 62, which is n + 2 + hold. With the last
        // argument true, that update also puts the identity back.
        auto r = fade(50, 1, 49, true);
        r.insert(r.begin(), {0, 1000});
        r.push_back({62, 1000});
        cases.push_back({"FadeOut(50, 10, 1) restores", [](GammaRamp& g) { g.FadeOut(50, 10, true); }, 50, 65, r, 61});
    }
    // Zero steps follow the same counts: a fade in stops in update 0 + 1, a fade out in update 0 +
    // 2. Negative steps must behave just like zero.
    cases.push_back({"FadeIn(0)", [](GammaRamp& g) { g.FadeIn(0); }, 0, 3, {{0, 0}, {1, 1000}}, 0});
    cases.push_back({"FadeIn(-5) is FadeIn(0)", [](GammaRamp& g) { g.FadeIn(-5); }, 0, 3, {{0, 0}, {1, 1000}}, 0});
    cases.push_back({"FadeOut(-3) is FadeOut(0)", [](GammaRamp& g) { g.FadeOut(-3, 0, true); }, 0, 4,
                     {{0, 1000}, {2, 1000}}, 1});

    // The last argument false opens the display full screen; in a window the fades would not
    // start.
    OpenDisplay(8, 4, false);
    for (const Case& c : cases) {
        GammaRamp g;
        // The counter belongs to the display shared by the cases, so each case looks at the ramps
        // added since its own start.
        const std::uint64_t base = video->GammaRampCount();
        std::vector<std::pair<int, int>> seen;
        c.start(g);
        for (const auto& ramp : video->GammaRampsSince(base)) seen.push_back({0, Describe(ramp, c.n)});
        // Stays -1 if the effect does not even run after its start.
        int lastRunning = -1;
        if (g.IsRunning()) lastRunning = 0;
        // Each case runs some updates past the expected stop, so a ramp set after the end would
        // show up as an extra entry.
        for (int u = 1; u <= c.updates; ++u) {
            const std::uint64_t before = video->GammaRampCount();
            g.Update();
            for (const auto& ramp : video->GammaRampsSince(before)) seen.push_back({u, Describe(ramp, c.n)});
            if (g.IsRunning()) lastRunning = u;
        }
        EXPECT_EQ(seen, c.ramps) << c.what;
        EXPECT_EQ(lastRunning, c.runningThrough) << c.what;
    }
}

TEST_F(ScreenEffectsTest, FadesAreIgnoredInAWindowAndWhileOneRuns) {
    OpenDisplay(8, 4, true);
    GammaRamp g;
    g.FadeIn(50);
    g.FadeOut(50, 0, false);
    EXPECT_FALSE(g.IsRunning());
    EXPECT_EQ(video->GammaRampCount(), 0u);
    // The display is reopened full screen for the same object, which shows that the ignored calls
    // left nothing behind to block a later fade.
    ShutdownGraphics();
    OpenDisplay(8, 4, false);
    g.FadeIn(10);
    g.Update();
    g.FadeIn(50);  // ignored
    // Still the 10 of the running fade, not the 50 of the second call.
    EXPECT_EQ(g.steps, 10);
    g.FadeOut(20, 0, true);  // ignored too
    EXPECT_EQ(g.effect, GammaRamp::kFadeIn);
}

TEST_F(ScreenEffectsTest, LevelSwitchWaitsForARunningEffect) {
    OpenDisplay(40, 30, false);
    CreateScreenEffects();
    EXPECT_FALSE(AnyScreenEffectRunning());
    TheOpenClose->Start(OpenClose::kRectClose, 3, 0, 0xFFFFFF);
    EXPECT_TRUE(AnyScreenEffectRunning());
    int frames = 0;
    // The limit of 100 turns an effect that never stops into a failed count instead of a hang.
    while (AnyScreenEffectRunning() && frames < 100) {
        UpdateScreenEffects();
        ++frames;
    }
    EXPECT_EQ(frames, 5);  // steps 1 to 3 drawn, the full cover at 4, the stop in 5
    // Two effects run at once here, and the result must stay true until both have stopped. The
    // fade in needs 3 updates, so the 10 below leave room to spare.
    TheGammaRamp->FadeIn(2);
    TheRandomDissolve->Start(RandomDissolve::kOneColor, 2, 0, 0xFF);
    EXPECT_TRUE(AnyScreenEffectRunning());
    for (int i = 0; i < 10; ++i) UpdateScreenEffects();
    EXPECT_FALSE(AnyScreenEffectRunning());
    DeleteScreenEffects();
    EXPECT_EQ(TheGammaRamp, nullptr);
}

TEST_F(ScreenEffectsTest, WipesAtTwoStepsGolden) {
    OpenDisplay(32, 24, true);
    // Two columns of 32 pixels and eight rows of 24, one row per effect. The effect number is used
    // directly as the row, so the constants have to run from 0 to 7.
    Surface composite(64, 8 * 24);
    for (int e = OpenClose::kLeftRightClose; e <= OpenClose::kCircleOpen; ++e) {
        OpenClose oc;
        oc.Start(e, 4, 1, 0x0000FFFF);  // yellow
        for (int column = 0; column < 2; ++column) {
            Checker(*BackSurface);
            oc.Update();
            // Column 0 shows step 1. For column 1 the update above drew step 2, so the background
            // is repainted and step 3 drawn on it; otherwise the picture would mix both covers.
            if (column == 1) {  // step 3 of 4
                Checker(*BackSurface);
                oc.Update();
            }
            composite.Blit(32 * column, 24 * e, *BackSurface, Surface::BlitOptions{});
        }
    }
    EXPECT_TRUE(MatchesGolden(composite, "effects_wipes"));
}

TEST_F(ScreenEffectsTest, InvertedCoversAreEmptyHolesNotInsideOutCovers) {
    OpenDisplay(32, 24, true);
    // A loaded record far past the middle: every closing cover is whole, every
    // opening one is gone.
    struct Case {
        int effect;
        bool fullCover;
    } cases[] = {{OpenClose::kRectClose, true}, {OpenClose::kCircleClose, true}, {OpenClose::kLeftRightOpen, false},
                 {OpenClose::kTopBottomOpen, false}};
    for (const Case& c : cases) {
        OpenClose oc;
        oc.Start(c.effect, 1000, 0, 0xFFFFFF);
        // Set by hand after Start, as a loaded record would. At 1 pixel per step, step 900 lies
        // far beyond the half width of 16 and the half height of 12, so a rectangle computed from
        // it turns inside out unless it is limited.
        oc.step = 900;
        oc.stepSize = oc.stepX = oc.stepY = 1.0f;
        oc.radius = 10.0f;
        BackSurface->Fill(0);
        oc.Update();
        int white = 0;
        // Each comparison adds 0 or 1. A full cover gives 32 * 24 = 768 white pixels, a vanished
        // one gives 0.
        for (int i = 0; i < 32 * 24; ++i) white += BackSurface->Pixels()[i] == 0xFFFFFFu;
        EXPECT_EQ(white, c.fullCover ? 32 * 24 : 0) << c.effect;
    }
}

TEST_F(ScreenEffectsTest, DissolveGridAt1024x768) {
    OpenDisplay(1024, 768, true);
    RandomDissolve d;
    // Cells are 5 pixels square and only whole ones count: 1024 / 5 gives 204 with 4 pixels over,
    // 768 / 5 gives 153 with 3 over.
    EXPECT_EQ(d.columns, 204);
    EXPECT_EQ(d.rows, 153);
    // Seeded before Start, so the choice of cells is the same on each run.
    d.random.SetSeed(3);
    d.Start(RandomDissolve::kOneColor, 20, 0, 0x00FFFFFF);
    for (int i = 0; i < 20; ++i) d.Update();
    int marked = 0;
    for (int c = 0; c < 204; ++c)
        for (int r = 0; r < 153; ++r) {
            marked += d.IsMarked(c, r);
            // The middle pixel stands for its cell: cell 0 is sampled at pixel 2, cell 203 at
            // 1017. It must be white exactly when the grid marks the cell.
            EXPECT_EQ(BackSurface->PixelAt(5 * c + 2, 5 * r + 2) == 0xFFFFFFu, d.IsMarked(c, r));
        }
    EXPECT_GT(marked, 204 * 153 / 2);
    // The 4 columns and 3 rows left over belong to no cell, so the dissolve must not draw there.
    for (int y = 0; y < 768; ++y)
        for (int x = 1020; x < 1024; ++x) ASSERT_EQ(BackSurface->PixelAt(x, y), 0u);
    for (int y = 765; y < 768; ++y)
        for (int x = 0; x < 1024; ++x) ASSERT_EQ(BackSurface->PixelAt(x, y), 0u);
}

TEST_F(ScreenEffectsTest, DissolveModesWithAFixedSeedGolden) {
    OpenDisplay(40, 30, true);
    // Three modes side by side, each 40 pixels wide. The mode number is used as the column, so the
    // constants have to be 0, 1 and 2.
    Surface composite(120, 30);
    for (int mode = RandomDissolve::kOneColor; mode <= RandomDissolve::kBlackAndWhite; ++mode) {
        RandomDissolve d;
        d.random.SetSeed(11);
        d.Start(mode, 4, 0, 0x000000FF);  // red in mode 0
        BackSurface->Fill(0x203040);
        d.Update();
        d.Update();
        composite.Blit(40 * mode, 0, *BackSurface, Surface::BlitOptions{});
    }
    EXPECT_TRUE(MatchesGolden(composite, "effects_dissolve"));
}

TEST_F(ScreenEffectsTest, RecordsRoundTrip) {
    OpenDisplay(40, 30, false);
    GammaRamp g;
    g.FadeOut(30, 5, false);
    // Stops in the middle of the fade, so the record holds a running state and not just defaults.
    for (int i = 0; i < 7; ++i) g.Update();
    OpenClose oc;
    oc.Start(OpenClose::kCircleClose, 12, 3, 0x123456);
    oc.Update();
    RandomDissolve d;
    d.random.SetSeed(5);
    d.Start(RandomDissolve::kMultiColor, 6, 2, 0x00ABCDEF);
    d.Update();
    d.Update();

    // The dissolve size follows from the display: 40 by 30 pixels make 8 * 6 = 48 cells at one
    // byte each. With 12 bytes before the grid and 16 + 1 + 4 + 136 after it, the record has 217
    // bytes.
    struct Case {
        node* original;
        node* fresh;
        std::size_t size;
    } cases[] = {
        {&g, new GammaRamp(), GammaRamp::kRecordSize},
        {&oc, new OpenClose(), OpenClose::kRecordSize},
        {&d, new RandomDissolve(), 4 * 3 + 8 * 6 + 4 * 4 + 1 + 4 + 136},
    };
    for (const Case& c : cases) {
        const auto bytes = SavedBytes(*c.original);
        EXPECT_EQ(bytes.size(), c.size) << c.original->GetClassName();
        EXPECT_TRUE(LoadBytes(*c.fresh, bytes));
        // Saving the loaded copy must give the same bytes, so a field that is written but not
        // restored is noticed.
        EXPECT_EQ(SavedBytes(*c.fresh), bytes) << c.original->GetClassName();
        // Made by class name, as a saved level makes them.
        std::unique_ptr<node> byName(CreateObjectByClassName(c.original->GetClassName()));
        ASSERT_TRUE(byName);
        EXPECT_STREQ(byName->GetClassName(), c.original->GetClassName());
        delete c.fresh;
    }
    // A running effect goes on from the loaded state.
    RandomDissolve loaded;
    ASSERT_TRUE(LoadBytes(loaded, SavedBytes(d)));
    // Both copies take one more step and must still agree, which needs the grid and the random
    // generator's state to have been loaded too.
    d.Update();
    loaded.Update();
    EXPECT_EQ(SavedBytes(loaded), SavedBytes(d));
}

TEST_F(ScreenEffectsTest, DamagedRecordsChangeNothing) {
    OpenDisplay(40, 30, false);
    // Overwrites four bytes at an offset, low byte first as the records store them. The vector
    // comes in by value, so the good record stays intact for the next case.
    auto patch32 = [](std::vector<std::uint8_t> b, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        return b;
    };
    GammaRamp g;
    const auto gBytes = SavedBytes(g);
    OpenClose oc;
    const auto ocBytes = SavedBytes(oc);
    RandomDissolve d;
    const auto dBytes = SavedBytes(d);
    // The bits of a quiet NaN as a 32-bit float; 0x7F800000 below is positive infinity.
    const std::uint32_t nan = 0x7FC00000u;
    // The offsets follow the record layouts. In the dissolve, 12 bytes precede the 48 grid bytes,
    // so the mode lies at 12 + 48 + 17 = 77 and the generator at 81. One step may take at most the
    // 48 cells of the grid, which makes 49 the first bad value.
    struct Case {
        const char* what;
        node* target;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"gamma effect 3", new GammaRamp(), patch32(gBytes, 0, 3)},
        {"gamma negative steps", new GammaRamp(), patch32(gBytes, 12, 0xFFFFFFFFu)},
        {"gamma running 2", new GammaRamp(), [&] { auto b = gBytes; b[16] = 2; return b; }()},
        {"gamma factor NaN", new GammaRamp(), patch32(gBytes, 17 + 1536, nan)},
        {"gamma cut short", new GammaRamp(), std::vector<std::uint8_t>(gBytes.begin(), gBytes.end() - 1)},
        {"wipe effect 8", new OpenClose(), patch32(ocBytes, 4, 8)},
        {"wipe infinite size", new OpenClose(), patch32(ocBytes, 17, 0x7F800000u)},
        {"dissolve from a bigger display", new RandomDissolve(), patch32(dBytes, 0, 204)},
        {"dissolve rows", new RandomDissolve(), patch32(dBytes, 4, 7)},
        {"dissolve cells per step beyond the grid", new RandomDissolve(), patch32(dBytes, 8, 49)},
        {"dissolve grid byte 2", new RandomDissolve(), [&] { auto b = dBytes; b[12 + 5] = 2; return b; }()},
        {"dissolve mode 3", new RandomDissolve(), patch32(dBytes, 12 + 48 + 17, 3)},
        {"dissolve bad generator", new RandomDissolve(), patch32(dBytes, 12 + 48 + 21, 0x80000000u)},
        {"dissolve cut short", new RandomDissolve(), std::vector<std::uint8_t>(dBytes.begin(), dBytes.begin() + 30)},
    };
    for (const Case& c : cases) {
        // Comparing saved bytes before and after shows that a refused record changes no saved
        // field, even when the damage comes after fields that were already read.
        const auto before = SavedBytes(*c.target);
        EXPECT_FALSE(LoadBytes(*c.target, c.bytes)) << c.what;
        EXPECT_EQ(SavedBytes(*c.target), before) << c.what;
        delete c.target;
    }
}

TEST(ScreenPixelsFormats, EachDepthWritesOnlyItsOwnBytes) {
    // 3 pixels wide at 24 bits with a guard byte after the last pixel.
    std::uint8_t b24[3 * 3 + 1];
    std::memset(b24, 0xAA, sizeof b24);
    // The rows are 9 bytes long, so pixel 2 fills bytes 6 to 8 and byte 9 is the guard.
    ScreenPixels p24(b24, 3, 1, 9, 24, 0xFF0000, 0x00FF00, 0x0000FF);
    p24.PutPixel(2, 0, 0x00112233);  // COLORREF: red 0x33, green 0x22, blue 0x11
    EXPECT_EQ(b24[6], 0x11);
    EXPECT_EQ(b24[7], 0x22);
    EXPECT_EQ(b24[8], 0x33);
    EXPECT_EQ(b24[9], 0xAA);
    // Pixels outside the surface must be dropped: x = 3 would start right on the guard byte, and x
    // = -1 before the array. The oversized rectangle has to be clipped in the same way.
    p24.PutPixel(3, 0, 0);
    p24.PutPixel(-1, 0, 0);
    p24.FillRect(-5, -5, 100, 100, 0x00FFFFFF);
    EXPECT_EQ(b24[9], 0xAA);

    std::uint16_t b16[2] = {0, 0};
    ScreenPixels p16(reinterpret_cast<std::uint8_t*>(b16), 2, 1, 4, 16, 0xF800, 0x07E0, 0x001F);
    p16.PutPixel(1, 0, 0x00FF80FF);  // red 0xFF, green 0x80, blue 0xFF
    // Each channel keeps its top bits: red and blue 0xFF become 0x1F in 5 bits, green 0x80 becomes
    // 0x20 in 6 bits. Together they give 0xFC1F.
    EXPECT_EQ(b16[1], (0x1F << 11) | (0x20 << 5) | 0x1F);
    EXPECT_EQ(b16[0], 0);

    std::uint8_t b8[4] = {};
    ScreenPixels p8(b8, 4, 1, 4, 8, 0, 0, 0);
    // The index is wider than one byte; only its low 8 bits, 0xF7, are stored. Pixel 3 lies
    // outside the rectangle and stays 0.
    p8.FillRectIndex(1, 0, 2, 1, 0x1F7);
    EXPECT_EQ(b8[1], 0xF7);
    EXPECT_EQ(b8[3], 0);
}
