// The display on the headless backend: frame surfaces with colour keys and
// mirrored copies, present, lost surfaces, F12, the loading screen, debug
// drawing and screenshots.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <vector>

#include "engine/core/AudioServices.h"
#include "engine/core/EngineGlobals.h"
#include "engine/frame/display/DebugDraw.h"
#include "engine/frame/display/Display.h"
#include "engine/frame/display/LoadingScreen.h"
#include "engine/platform/FatalSink.h"
#include "engine/platform/Image.h"
#include "engine/platform/InputDevice.h"
#include "engine/platform/ResourcePack.h"
#include "frame/FakeGame.h"
#include "support/Golden.h"

using platform::Surface;

namespace {

// A COLORREF keeps blue in its high byte and a pixel keeps red there. Magenta has equal red and
// blue, so both constants hold the same number; another key colour would need its bytes swapped in
// one of them.
constexpr Colorref kKey = 0x00FF00FF;  // magenta as a COLORREF
constexpr std::uint32_t kKeyPixel = 0xFF00FF;

// A 6 x 4 image: a coloured ramp with key pixels in its corners and one pixel
// one step away from the key.
Surface TestImage() {
    Surface s(6, 4);
    // Red runs from 0x20 to 0xC0 across, green from 0x30 to 0xC0 down, and blue stays 0x40. No
    // channel carries into the next, so each pixel is unique and a wrongly mirrored copy shows at
    // once.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) s.SetPixel(x, y, static_cast<std::uint32_t>(0x200000 * (x + 1) + 0x3000 * (y + 1) + 0x40));
    // The keys sit in opposite corners: a left-right mirror moves them to (5, 0) and (0, 3), and
    // mirroring both ways swaps them.
    s.SetPixel(0, 0, kKeyPixel);
    s.SetPixel(5, 3, kKeyPixel);
    s.SetPixel(5, 0, 0xFE00FF);
    return s;
}

// The resource needs the bytes of a whole bitmap file, so the surface goes through a temporary
// file. The check is an EXPECT because a gtest ASSERT cannot be used in a function that returns a
// value.
std::vector<std::uint8_t> BitmapBytes(const Surface& s) {
    TempDir d;
    EXPECT_TRUE(platform::WriteBitmapFile(s, d / "x.bmp"));
    return d.Read("x.bmp");
}

// Each test starts with one bitmap registered under TEST_FRAME_0_0 and a FakeGame installed as the
// application's game, whose view position and map counters the tests set and read.
class DisplayTest : public ApplicationFixture {
protected:
    void SetUp() override {
        ApplicationFixture::SetUp();
        platform::RegisterResource("BITMAP", "TEST_FRAME_0_0", BitmapBytes(TestImage()));
        game = new FakeGame();
        TheApplicationGame = game;
    }
    void TearDown() override {
        platform::UnregisterResource("BITMAP", "TEST_FRAME_0_0");
        // The enumerator is global. Clearing it keeps a later test from walking the TwoFrames
        // table.
        SetFrameEnumerator(nullptr);
        ApplicationFixture::TearDown();
    }
    FakeGame* game = nullptr;
};

// A sprite-data table of two frames for the display to walk.
struct TwoFrames {
    // The names and slots are static because Enumerate hands out their addresses, which stay in
    // use after the visit, when the surfaces are reloaded or checked.
    static inline String name = "TEST_FRAME_0_0";
    static inline String missing = "NO_SUCH_BITMAP";
    static inline FrameSurfaces surfaces[2];
    static void Enumerate(const FrameVisitor& visit) {
        visit(FrameImage{&name, kKey, 6, 4, true, false, &surfaces[0]});
        visit(FrameImage{&missing, kKey, 6, 4, false, false, &surfaces[1]});
    }
};

}  // namespace

TEST_F(DisplayTest, ColourKeyAndMirroredCopies) {
    // The last argument chooses a window (true) or full screen (false).
    OpenDisplay(20, 12, true);
    FrameSurfaces all, lr, none;
    const String name = "test_frame_0_0";  // resources are found without regard to case
    // The two flags ask for the left-right and the up-down copy. The copy mirrored both ways is
    // made only when both are set, as the three results below show.
    LoadFrameSurfaces(FrameImage{&name, kKey, 6, 4, true, true, &all});
    LoadFrameSurfaces(FrameImage{&name, kKey, 6, 4, true, false, &lr});
    LoadFrameSurfaces(FrameImage{&name, kKey, 6, 4, false, false, &none});
    ASSERT_TRUE(all.image && all.bothWays && all.leftRight && all.upDown);
    EXPECT_TRUE(lr.image && lr.leftRight && !lr.bothWays && !lr.upDown);
    EXPECT_TRUE(none.image && !none.leftRight && !none.bothWays && !none.upDown);
    EXPECT_EQ(all.image->ColorKey(), kKey);
    // In this 6 x 4 image, pixel (x, y) lands at (5 - x, y), (x, 3 - y) or (5 - x, 3 - y), so the
    // key from (0, 0) is looked up at three different corners.
    EXPECT_EQ(all.leftRight->PixelAt(5, 0), kKeyPixel);  // key pixels are copied as they are
    EXPECT_EQ(all.upDown->PixelAt(0, 3), kKeyPixel);
    EXPECT_EQ(all.bothWays->PixelAt(5, 3), kKeyPixel);

    BackSurface->Fill(0x303030);
    const Surface::BlitOptions keyed{true, false, false};
    BackSurface->Blit(1, 1, *all.image, keyed);
    BackSurface->Blit(8, 1, *all.leftRight, keyed);
    BackSurface->Blit(1, 6, *all.upDown, keyed);
    BackSurface->Blit(8, 6, *all.bothWays, keyed);
    // On the 20 x 12 back buffer only columns 16 to 19 and rows 9 to 11 exist, so 4 x 3 of the 6 x
    // 4 pixels are drawn.
    BackSurface->Blit(16, 9, *all.image, keyed);  // clipped at the right and bottom
    EXPECT_EQ(BackSurface->PixelAt(1, 1), 0x303030u);   // the key pixel is transparent
    EXPECT_EQ(BackSurface->PixelAt(6, 1), 0xFE00FFu);   // one step away from it is drawn
    EXPECT_TRUE(MatchesGolden(*BackSurface, "display_keyed_mirrored"));

    // A frame larger than its bitmap gets copies with nothing in them.
    FrameSurfaces big;
    // The frame asks for 8 x 8 while the bitmap is 6 x 4. The load still succeeds, but the
    // mirrored copy stays zero rather than holding part of the picture.
    LoadFrameSurfaces(FrameImage{&name, kKey, 8, 8, true, false, &big});
    ASSERT_TRUE(big.leftRight);
    EXPECT_EQ(big.leftRight->PixelAt(0, 0), 0u);
}

TEST_F(DisplayTest, BitmapFromTheActorsFolderWhenNoResourceExists) {
    OpenDisplay(8, 8, true);
    ActorsFolder = (dir.path() + "/").c_str();
    Surface s(2, 2);
    s.Fill(0x123456);
    ASSERT_TRUE(platform::WriteBitmapFile(s, dir / "ONFILE.BMP"));
    // The file on disk is ONFILE.BMP, so on a file system that tells case apart the lookup has to
    // ignore it, as it does for resources.
    const String name = "onfile.bmp";
    FrameSurfaces f;
    SetFrameEnumerator(nullptr);
    BitmapFolder = ActorsFolder;
    LoadFrameSurfaces(FrameImage{&name, kKey, 2, 2, false, false, &f});
    ASSERT_TRUE(f.image);
    EXPECT_EQ(f.image->PixelAt(1, 1), 0x123456u);
    ActorsFolder = "";
}

TEST_F(DisplayTest, InactivePresentsNothing) {
    OpenDisplay(16, 8, true);
    // Presents are counted from here, so those made while the display opened do not matter.
    const auto before = video->PresentCount();
    Inactive = 1;
    PresentFrame();
    { LoadingScreen loading; }
    EXPECT_EQ(video->PresentCount(), before);
    Inactive = 0;
    PresentFrame();
    EXPECT_EQ(video->PresentCount(), before + 1);
}

TEST_F(DisplayTest, LostSurfaceIsRestoredOnceEvenWhenTheRestoreMeetsAnotherLoss) {
    OpenDisplay(16, 8, true);
    SetFrameEnumerator(&TwoFrames::Enumerate);
    LoadAllFrameSurfaces();
    // This is used for the null check only. The restore below replaces the surface, so the pointer
    // must not be followed after it.
    const Surface* firstImage = TwoFrames::surfaces[0].image.get();
    ASSERT_NE(firstImage, nullptr);
    EXPECT_EQ(TwoFrames::surfaces[1].image, nullptr);  // a missing bitmap leaves the slot empty

    // One present is lost. PresentFrame then releases the map, reloads the surfaces, shows the
    // loading screen (first counted present) and tries again (second); the lost present itself is
    // not counted.
    video->losePresents = 1;
    const auto before = video->PresentCount();
    PresentFrame();
    EXPECT_EQ(game->mapReleases, 1);
    EXPECT_EQ(game->mapAcquires, 1);
    EXPECT_NE(TwoFrames::surfaces[0].image, nullptr);
    EXPECT_EQ(video->PresentCount(), before + 2);  // the restore's loading screen, then the retry

    // Every present lost: one restore, its own loading screen does not restore again.
    video->losePresents = 1000;
    PresentFrame();
    EXPECT_EQ(game->mapReleases, 2);
    // The restoring flag has to drop even when the restore's own presents fail, or a later loss
    // would be taken for a nested one and never be restored.
    EXPECT_FALSE(IsRestoringSurfaces());
    EXPECT_NE(BackSurface, nullptr);
    video->losePresents = 0;
    // The slots are static and outlive the test, so their surfaces are released here and the next
    // test starts with empty ones.
    for (auto& f : TwoFrames::surfaces) ReleaseFrameSurfaces(f);
}

TEST_F(DisplayTest, F12TwiceReturnsToTheFirstModeWithEverySurfaceReloaded) {
    OpenDisplay(16, 8, true);
    SetFrameEnumerator(&TwoFrames::Enumerate);
    LoadAllFrameSurfaces();
    platform::KeyboardDevice().Acquire();
    // The first round goes from the window to full screen, the second back again. The map counters
    // add up over the rounds, while the call log is cleared in each.
    for (int i = 0; i < 2; ++i) {
        CallLog().clear();
        // A key record is queued before the switch, so the read further down can tell that the
        // switch emptied the buffer.
        platform::KeyboardDevice().Post(30, 0x80, 0);
        ToggleFullscreen();
        EXPECT_EQ(Windowed, i == 0 ? 0 : 1);
        EXPECT_EQ(video->Windowed(), Windowed != 0);
        EXPECT_EQ(video->CursorShown(), Windowed != 0);
        EXPECT_TRUE(video->Shown());
        EXPECT_NE(BackSurface, nullptr);
        EXPECT_NE(TwoFrames::surfaces[0].image, nullptr);
        EXPECT_NE(TwoFrames::surfaces[0].leftRight, nullptr);
        EXPECT_EQ(game->mapReleases, i + 1);
        EXPECT_EQ(game->mapAcquires, i + 1);
        EXPECT_EQ(CallLog(), (std::vector<std::string>{"PauseSounds", "ResumeSounds"}));
        // Key records are cleared.
        platform::DeviceItem items[4];
        // The count starts at a value that cannot be right, so a Read that leaves it untouched
        // fails the check.
        std::uint32_t n = 9;
        platform::KeyboardDevice().Read(items, 4, &n);
        EXPECT_EQ(n, 0u);
        EXPECT_EQ(LoadingInProgress, 0);
    }
    // The loading screen was the last picture: the text's first pixel, black around it.
    EXPECT_EQ(video->LastPresented().PixelAt(0, 0), 0xFF0000u);
    EXPECT_EQ(video->LastPresented().PixelAt(15, 7), 0u);
    for (auto& f : TwoFrames::surfaces) ReleaseFrameSurfaces(f);
}

TEST_F(DisplayTest, FailedReinitialisationAfterF12IsFatal) {
    OpenDisplay(16, 8, true);
    // The mode result is set after OpenDisplay has succeeded, so it is the mode change inside
    // ToggleFullscreen that meets it.
    video->modeResults = {platform::ModeResult::Unsupported};
    try {
        ToggleFullscreen();
        // Without this line a toggle that returned normally would pass the test.
        ADD_FAILURE() << "no fatal error";
    } catch (const platform::FatalErrorRaised& e) {
        EXPECT_EQ(e.text(), "The mode 16 X 8 X 32 is not supported.");
    }
}

TEST_F(DisplayTest, LoadingTextInRedOnBlack) {
    OpenDisplay(72, 16, false);
    // The green would show through wherever the loading screen failed to clear the buffer; the
    // last check reads the far corner for this.
    BackSurface->Fill(0x00FF00);
    {
        LoadingScreen loading;
        EXPECT_EQ(LoadingInProgress, 1);
        {
            LoadingScreen nested;
        }
        // The nested screen has already been destroyed, yet the flag is still set: only the
        // outermost one clears it.
        EXPECT_EQ(LoadingInProgress, 1);
    }
    EXPECT_EQ(LoadingInProgress, 0);
    EXPECT_TRUE(MatchesGolden(video->LastPresented(), "display_loading"));
    EXPECT_EQ(video->LastPresented().PixelAt(71, 15), 0u);
}

TEST_F(DisplayTest, DebugLineAndCircleInWorldCoordinates) {
    OpenDisplay(256, 128, true);
    game->viewX = 50;
    game->viewY = 0;
    DebugDraw draw;
    // The view starts at x = 50, so world 100 to 200 becomes screen 50 to 150. The end point is
    // not drawn, which leaves columns 50 to 149. The colour is a COLORREF, so 0x0000FF comes out
    // as pixel 0xFF0000.
    draw.DrawLine(100, 100, 200, 100, 0x0000FF);  // red
    for (int x = 0; x < 256; ++x)
        EXPECT_EQ(BackSurface->PixelAt(x, 100), (x >= 50 && x <= 149) ? 0xFF0000u : 0u) << x;
    EXPECT_EQ(std::string(draw.GetClassName()), "node");

    OpenDisplay(40, 30, true);
    game->viewX = 2.5f;
    game->viewY = -1.0f;
    // With the view at (2.5, -1) the centre falls on screen (17.5, 15). The fractions are
    // deliberate: the golden picture pins down how they are rounded.
    draw.DrawCircle(20.f, 14.f, 9.5f, 0x00FF00);
    draw.DrawLine(1e30f, -1e30f, 3, 3, 0xFFFFFF);  // far outside: clipped, no overflow
    draw.DrawLine(2.9f, 1.2f, 30.7f, 25.1f, 0x00FFFF);
    EXPECT_TRUE(MatchesGolden(*BackSurface, "display_debug_draw"));
}

TEST_F(DisplayTest, ScreenshotDecodesToTheBackBuffer) {
    OpenDisplay(48, 32, true);
    // The channels reach 47 * 5 = 235 and 31 * 7 = 217, so neither overflows its byte. A smooth
    // gradient also keeps the loss from JPEG compression small.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) BackSurface->SetPixel(x, y, static_cast<std::uint32_t>((x * 5) << 16 | (y * 7) << 8 | 0x40));
    // The screenshot is given a bare name and lands in the current directory, so the test's own
    // folder is made current for the call.
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    // A file of that name already exists and has to be replaced, not kept or appended to.
    dir.Write("shot.jpg", {1, 2, 3});
    EXPECT_TRUE(SaveScreenshotJpeg("shot"));
    std::filesystem::current_path(old);
    auto jpg = platform::ReadJpeg(dir / "shot.jpg");
    ASSERT_TRUE(jpg);
    ASSERT_EQ(jpg->Width(), 48);
    ASSERT_EQ(jpg->Height(), 32);
    // JPEG is lossy, so the largest difference in a single channel is measured instead of asking
    // for equal pixels.
    int worst = 0;
    for (int i = 0; i < 48 * 32; ++i)
        for (int shift : {0, 8, 16})
            worst = std::max(worst, std::abs(static_cast<int>((jpg->Pixels()[i] >> shift) & 0xFF) -
                                             static_cast<int>((BackSurface->Pixels()[i] >> shift) & 0xFF)));
    EXPECT_LE(worst, 6);
}

TEST_F(DisplayTest, GammaOnlyInFullScreenAndOnlyOnThePresentedPicture) {
    OpenDisplay(8, 4, true);
    EXPECT_FALSE(HasGammaControl());
    ShutdownGraphics();
    OpenDisplay(8, 4, false);
    ASSERT_TRUE(HasGammaControl());
    platform::GammaRamp16 half;
    for (int i = 0; i < 256; ++i) half.red[i] = half.green[i] = half.blue[i] = static_cast<std::uint16_t>(i * 128);  // half of full (255 x 255)
    SetDisplayGammaRamp(half);
    BackSurface->Fill(0xFF8040);
    PresentFrame();
    EXPECT_EQ(BackSurface->PixelAt(0, 0), 0xFF8040u);
    // Entry 0xFF of the ramp is 32640, and 32640 / 255 = 128 = 0x80. In the same way 0x80 gives
    // 0x40 and 0x40 gives 0x20.
    EXPECT_EQ(video->LastPresented().PixelAt(0, 0), 0x804020u);
}

// The steps of a fade present each pixel as the ramp gives it; at the
// identity the back buffer is handed over, and the picture shown stays as it
// was while the next frame is drawn over the back buffer.
TEST_F(DisplayTest, PresentsShowTheRampAndKeepThePictureWhileTheNextIsDrawn) {
    OpenDisplay(8, 4, false);
    ASSERT_TRUE(HasGammaControl());
    for (int i = 0; i < 32; ++i)
        BackSurface->SetPixel(i % 8, i / 8, static_cast<std::uint32_t>(i * 0x00070B0D) & 0xFFFFFFu);
    // This copy is the reference for all later checks, since the back buffer itself is drawn over
    // further down.
    const platform::Surface drawn = *BackSurface;
    for (int k : {0, 1, 7, 25, 49, 50}) {
        platform::GammaRamp16 ramp;
        for (int i = 0; i < 256; ++i) {
            // Step k of 50 scales the ramp: at k = 25 entry 255 is about 32512, at k = 50 about
            // 65025, and k = 0 is black. The limit of 65535 guards the cast to 16 bits.
            const float v = static_cast<float>(k * i) * (255.0f / 50.0f);
            ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<std::uint16_t>(v >= 65535.0f ? 65535 : v);
        }
        SetDisplayGammaRamp(ramp);
        PresentFrame();
        for (int i = 0; i < 32; ++i)
            ASSERT_EQ(video->LastPresented().PixelAt(i % 8, i / 8), platform::ApplyGamma(ramp, drawn.PixelAt(i % 8, i / 8)))
                << "step " << k << ", pixel " << i;
    }
    SetDisplayGammaRamp(platform::GammaRamp16::Identity());
    PresentFrame();
    // At the identity no pixel needs converting, so the buffer is lent to the presented picture
    // instead of being copied.
    EXPECT_TRUE(BackSurface->IsLent());
    auto same = [](const platform::Surface& a, const platform::Surface& b) {
        for (int i = 0; i < 32; ++i)
            if (a.PixelAt(i % 8, i / 8) != b.PixelAt(i % 8, i / 8)) return false;
        return true;
    };
    EXPECT_TRUE(same(video->LastPresented(), drawn));
    // The first write after lending must separate the two: the shown picture keeps its old pixel,
    // while the back buffer takes the new one and still holds the rest of the drawing.
    BackSurface->SetPixel(3, 2, 0x00123456);
    EXPECT_TRUE(same(video->LastPresented(), drawn));
    EXPECT_EQ(BackSurface->PixelAt(3, 2), 0x00123456u);
    EXPECT_EQ(BackSurface->PixelAt(2, 2), drawn.PixelAt(2, 2)) << "the back buffer got its picture back";
    PresentFrame();
    // A fill replaces the whole buffer, a different way of writing than a single pixel, and it too
    // must leave the presented picture alone.
    BackSurface->Fill(0x00FFFFFF);
    EXPECT_EQ(video->LastPresented().PixelAt(3, 2), 0x00123456u);
    EXPECT_EQ(video->LastPresented().PixelAt(2, 2), drawn.PixelAt(2, 2));
}

TEST_F(DisplayTest, PaletteOfABitmapIsBoundedByItsTable) {
    MapsFolder = (dir.path() + "/").c_str();
    // An 8-bit header claiming 100000 colours with only 3 entries present.
    std::vector<std::uint8_t> b(14 + 40 + 12, 0);
    b[0] = 'B';
    b[1] = 'M';
    b[14] = 40;
    b[14 + 14] = 8;
    // The colour count is little-endian: A0 86 01 reads as 0x0186A0, which is 100000.
    b[14 + 32] = 0xA0;
    b[14 + 33] = 0x86;
    b[14 + 34] = 0x01;
    b[54] = 0x30;  // entry 0: blue 0x30, green 0x20, red 0x10
    b[55] = 0x20;
    b[56] = 0x10;
    dir.Write("PAL.BMP", b);
    auto p = LoadPaletteFromBitmap("pal.bmp");
    ASSERT_TRUE(p);
    EXPECT_EQ((*p)[0], 0x102030u);
    // Entry 3 is the first one past the table in the file. It must be zero and not something read
    // beyond the end of the data.
    EXPECT_EQ((*p)[3], 0u);
    EXPECT_FALSE(LoadPaletteFromBitmap("none.bmp"));
    MapsFolder = "";
}
