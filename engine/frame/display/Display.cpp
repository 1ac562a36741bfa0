/*
 * Owns the back buffer and the screen mode, and rebuilds both when the screen is lost or the
 * window setting changes. InitGraphics sets the mode and makes the buffer, PresentFrame shows it,
 * and a present that does not succeed leads into RestoreSurfaces. Sprite frames and map bitmaps
 * belong to other code, which registers an enumerator and two hooks so that they can be released
 * and loaded again around a rebuild. State is in globals, and BackSurface is replaced on each
 * rebuild, so its pointer must not be kept across one.
 */
#include "engine/frame/display/Display.h"

#include <cstdio>
#include <iterator>
#include <vector>

#include "engine/core/AudioServices.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/EngineMessages.h"
#include "engine/frame/display/WindowState.h"
#include "engine/frame/input/EngineInput.h"
#include "engine/core/FatalError.h"
#include "engine/frame/display/LoadingScreen.h"
#include "engine/platform/BitmapFont.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Files.h"
#include "engine/platform/Image.h"
#include "engine/frame/display/ScreenPixels.h"

std::uint32_t ScreenWidth = 640;
std::uint32_t ScreenHeight = 480;
std::uint32_t ScreenBitsPerPixel = 16;
std::uint8_t Windowed = 0;
platform::Surface* BackSurface = nullptr;
std::uint8_t LoadingInProgress = 0;

namespace {

FrameEnumerator frameEnumerator = nullptr;
MapBitmapHook releaseMapBitmaps = nullptr;
MapBitmapHook acquireMapBitmaps = nullptr;
// True while RestoreSurfaces runs; it stops a second loss from starting a restore inside the
// first.
bool restoring = false;
// Set at the end of InitGraphics and cleared by ShutdownGraphics; gamma control is reported only
// in between.
bool displayUp = false;
// Read by CreateSurfaces alone, so a change has no effect on a back buffer that already exists.
bool partialRedraw = true;

// A full-screen mode the screen keeps refusing for a while is treated as unsupported.
constexpr int kModeAttempts = 50;
// 50 attempts with 20 ms between them give the screen about a second.
constexpr std::uint32_t kModeRetryMs = 20;

// The message text is itself the format string, so it has to accept three ints in the order width,
// height, depth.
void FailWithModeMessage() {
    FatalError(EngineMessage(kMsgModeNotSupported), static_cast<int>(ScreenWidth), static_cast<int>(ScreenHeight),
               static_cast<int>(ScreenBitsPerPixel));
}

}  // namespace

void SetDisplayMode(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel) {
    ScreenWidth = width;
    ScreenHeight = height;
    ScreenBitsPerPixel = bitsPerPixel;
}

void SetCooperativeLevelAndMode() {
    platform::VideoDevice& video = platform::Video();
    const auto w = static_cast<std::int32_t>(ScreenWidth), h = static_cast<std::int32_t>(ScreenHeight);
    const auto bpp = static_cast<std::int32_t>(ScreenBitsPerPixel);
    if (Windowed) {
        if (video.DesktopBitsPerPixel() != bpp) {
            // FatalError ends the program, so the cases do not run into each other. A depth
            // without a message of its own goes on to SetMode, which decides.
            switch (bpp) {
                case 8: FatalError("%s", EngineMessage(kMsgDisplayDepth8));
                case 16: FatalError("%s", EngineMessage(kMsgDisplayDepth16));
                case 24: FatalError("%s", EngineMessage(kMsgDisplayDepth24));
                case 32: FatalError("%s", EngineMessage(kMsgDisplayDepth32));
                default: break;
            }
        }
        // Only Unsupported gives up at once; any other result except Ok counts as temporary and is
        // tried again after a pause. The full-screen loop below follows the same rule.
        for (int attempt = 0; attempt < kModeAttempts; ++attempt) {
            const platform::ModeResult r = video.SetMode(w, h, bpp, true);
            if (r == platform::ModeResult::Ok) return;
            if (r == platform::ModeResult::Unsupported) break;
            platform::SleepMs(kModeRetryMs);
        }
        FailWithModeMessage();
    }
    for (int attempt = 0; attempt < kModeAttempts; ++attempt) {
        const platform::ModeResult r = video.SetMode(w, h, bpp, false);
        if (r == platform::ModeResult::Ok) return;
        if (r == platform::ModeResult::Unsupported) break;
        platform::SleepMs(kModeRetryMs);
    }
    FailWithModeMessage();
}

void CreateSurfaces() {
    // The old buffer goes before the new one is made, so both are never held together. Deleting
    // null is allowed, which covers the first call.
    delete BackSurface;
    BackSurface = new platform::Surface(static_cast<std::int32_t>(ScreenWidth), static_cast<std::int32_t>(ScreenHeight),
                                        platform::Surface::RowsApart{});
    // Most frames start with the master map over all of it and change little
    // on top: only what changed since is put back.
    if (partialRedraw) BackSurface->RememberChanges();
}

void SetPartialRedraw(bool on) { partialRedraw = on; }

bool InitGraphics() {
    platform::VideoDevice& video = platform::Video();
    // Without a window it returns before anything is changed, so a failed start leaves nothing to
    // undo.
    if (!video.HasMainWindow()) return false;
    // The mode comes first and the back buffer second; clearing needs the buffer and so comes
    // last.
    SetCooperativeLevelAndMode();
    CreateSurfaces();
    UpdatePalette();
    delete TheScreenPixels;
    TheScreenPixels = new ScreenPixels();
    displayUp = true;
    ClearBackBuffer();
    return true;
}

void ShutdownGraphics() {
    delete TheScreenPixels;
    TheScreenPixels = nullptr;
    // CurrentVideoDevice can give null, in which case there is no mode to release but the surfaces
    // are still freed.
    if (platform::VideoDevice* video = platform::CurrentVideoDevice()) video->ReleaseMode();
    delete BackSurface;
    BackSurface = nullptr;
    displayUp = false;
}

void ClearBackBuffer() {
    if (BackSurface) BackSurface->Fill(0);
}

void PresentFrame() {
    if (Inactive || !BackSurface) return;
    platform::VideoDevice& video = platform::Video();
    // The software back buffer keeps its content across a present, so the
    // loading text is on every page that is shown.
    if (!Windowed && LoadingInProgress) DrawLoadingText();
    if (video.PresentBackBuffer(*BackSurface) == platform::PresentResult::Ok) return;
    if (restoring) return;  // the restore's own loading screen met the loss again
    // The old buffer, with the frame's picture, is deleted in here. What is presented afterwards
    // is the new buffer.
    RestoreSurfaces();
    if (!BackSurface) return;
    // The rebuilt buffer does not carry the text drawn above, so it is drawn again. The second
    // present is the last try; its result is not looked at, and a loss that persists is met by the
    // next frame.
    if (!Windowed && LoadingInProgress) DrawLoadingText();
    video.PresentBackBuffer(*BackSurface);
}

// The folder searched is whatever the global BitmapFolder holds at the time, so a caller sets it
// first, as LoadAllFrameSurfaces does.
std::unique_ptr<platform::Surface> LoadBitmapSurface(const String& name, Colorref colorKey) {
    std::optional<platform::Surface> image = platform::LoadBitmapImage(name.str(), BitmapFolder.str());
    if (!image) return nullptr;
    auto surface = std::make_unique<platform::Surface>(std::move(*image));
    // Pixels of exactly the key colour already hold the key's value, so the
    // surface's key matches them.
    SetSurfaceColorKey(surface.get(), colorKey);
    return surface;
}

// The surface is only tested for null; the pixel value depends on the colour alone.
std::uint32_t MatchColor(const platform::Surface* surface, Colorref color) {
    if (!surface) return kInvalidColor;
    if (color == kInvalidColor) return kInvalidColor;
    return platform::PixelFromColorref(color);
}

void SetSurfaceColorKey(platform::Surface* surface, Colorref color) {
    // The mask keeps the three colour bytes and drops the top one, so kInvalidColor would be set
    // as 0xFFFFFF.
    if (surface) surface->SetColorKey(color & 0xFFFFFFu);
}

void LoadFrameSurfaces(const FrameImage& frame) {
    if (!frame.surfaces) return;
    FrameSurfaces& s = *frame.surfaces;
    // Filled slots are kept, so calling this again for a loaded frame costs little. A bitmap that
    // was not found leaves the slot null, and the next call looks for it again.
    if (!s.image && frame.bitmapName) s.image = LoadBitmapSurface(*frame.bitmapName, frame.colorKey);
    // The image covers a frame no larger than itself: every pixel of a copy is written.
    const bool covered =
        s.image && frame.width > 0 && frame.height > 0 && frame.width <= s.image->Width() && frame.height <= s.image->Height();
    // Makes one copy of the frame's size, mirrored as asked. A 32x32 frame on a 64x64 image is
    // fully covered, so its copy can skip initialisation; a 128x32 frame on that image is not, and
    // must start from initialised pixels because the blit may write none.
    auto mirrored = [&](bool leftRight, bool upDown) {
        auto copy = covered ? std::make_unique<platform::Surface>(frame.width, frame.height, platform::Surface::Uninitialized{})
                            : std::make_unique<platform::Surface>(frame.width, frame.height);
        SetSurfaceColorKey(copy.get(), frame.colorKey);
        // Every pixel is copied (no key), so keyed pixels stay keyed in the copy;
        // a frame larger than its image copies nothing, as a refused blit would.
        if (s.image)
            copy->Blit(0, 0, *s.image, Rect{0, 0, frame.width, frame.height},
                       platform::Surface::BlitOptions{false, leftRight, upDown});
        return copy;
    };
    // Each copy has its own test: a frame with both flags gets all three, a frame with one flag
    // gets just that one.
    if (frame.mirrorLeftRight && frame.mirrorUpDown && !s.bothWays) s.bothWays = mirrored(true, true);
    if (frame.mirrorLeftRight && !s.leftRight) s.leftRight = mirrored(true, false);
    if (frame.mirrorUpDown && !s.upDown) s.upDown = mirrored(false, true);
}

// The slots become null, which is what makes LoadFrameSurfaces fill them again. Pointers to the
// old surfaces are invalid from here on.
void ReleaseFrameSurfaces(FrameSurfaces& surfaces) {
    surfaces.image.reset();
    surfaces.bothWays.reset();
    surfaces.leftRight.reset();
    surfaces.upDown.reset();
}

void SetFrameEnumerator(FrameEnumerator enumerator) { frameEnumerator = enumerator; }

void SetMapBitmapHooks(MapBitmapHook release, MapBitmapHook acquire) {
    releaseMapBitmaps = release;
    acquireMapBitmaps = acquire;
}

void LoadAllFrameSurfaces() {
    // BitmapFolder is shared, and LoadPaletteFromBitmap points it at MapsFolder, so it is set
    // again before each reload. It keeps this value afterwards.
    BitmapFolder = ActorsFolder;
    if (frameEnumerator) frameEnumerator([](const FrameImage& f) { LoadFrameSurfaces(f); });
}

void ReleaseAllFrameSurfaces() {
    if (frameEnumerator)
        frameEnumerator([](const FrameImage& f) {
            if (f.surfaces) ReleaseFrameSurfaces(*f.surfaces);
        });
}

bool IsRestoringSurfaces() { return restoring; }

// Everything made for the old screen is let go before the mode is set again, and the images are
// loaded only once there is a back buffer to show the loading screen on. If the mode cannot be set
// the program ends, so the restoring flag is not left standing.
void RestoreSurfaces() {
    if (restoring) return;
    restoring = true;
    ReleaseAllFrameSurfaces();
    if (releaseMapBitmaps) releaseMapBitmaps();
    delete TheScreenPixels;
    TheScreenPixels = nullptr;
    if (platform::VideoDevice* video = platform::CurrentVideoDevice()) video->ReleaseMode();
    SetCooperativeLevelAndMode();
    CreateSurfaces();
    UpdatePalette();
    TheScreenPixels = new ScreenPixels();
    {
        // The inner block destroys the loading screen before restoring is cleared, so a present
        // made by its destructor is still covered by the flag.
        LoadingScreen loading;
        LoadAllFrameSurfaces();
        if (acquireMapBitmaps) acquireMapBitmaps();
    }
    restoring = false;
}

void UpdatePalette() {}

std::optional<std::array<std::uint32_t, 256>> LoadPaletteFromBitmap(const String& name) {
    BitmapFolder = MapsFolder;
    // Room for the 14-byte file header, the 40-byte info header and 256 entries of 4 bytes, 1078
    // bytes in all. A shorter file is fine; got tells how much of the array is real.
    std::uint8_t bytes[14 + 40 + 1024] = {};
    std::size_t got = 0;
    {
        // A folder or a device of that name reads as no file.
        const std::string path = platform::ResolvePath((BitmapFolder + name).str());
        if (!platform::IsRegularFile(path)) return std::nullopt;
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return std::nullopt;
        got = std::fread(bytes, 1, sizeof bytes, f);
        std::fclose(f);
    }
    std::array<std::uint32_t, 256> palette{};
    // Too short for both headers: the result is 256 zero entries, not nullopt. A bitmap with more
    // than 8 bits per pixel or another header size gives the same, since n stays 0.
    if (got < 54) return palette;
    // Builds the value byte by byte, so it does not depend on the machine's byte order or on
    // alignment. The top byte is made unsigned first because shifting it by 24 as an int could
    // reach the sign bit.
    auto le32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(bytes[at]) | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
               (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
    };
    const std::uint32_t biSize = le32(14);
    const std::uint32_t bitCount = bytes[28] | (bytes[29] << 8);
    std::uint32_t n = 0;
    if (biSize == 40 && bitCount <= 8) {
        n = le32(46);
        // A colour count of 0 in the header stands for the full table: 16 entries at 4 bits, 256
        // at 8 bits.
        if (n == 0) n = 1u << bitCount;
    }
    // Only what the table can hold and what was read.
    n = std::min<std::uint32_t>(n, 256);
    // A file cut off after 118 bytes has (118 - 54) / 4 = 16 whole entries; the rest of the
    // palette stays 0. The subtraction cannot wrap, as got is at least 54 here.
    n = std::min<std::uint32_t>(n, static_cast<std::uint32_t>((got - 54) / 4));
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint8_t* e = bytes + 54 + 4 * i;
        // The file stores blue, green, red and an unused byte: 0x10, 0x20, 0x30 become 0x302010.
        palette[i] = (static_cast<std::uint32_t>(e[2]) << 16) | (e[1] << 8) | e[0];
    }
    return palette;
}

bool ToggleFullscreen() {
    platform::VideoDevice& video = platform::Video();
    Audio().PauseAllSounds(false);
    video.ShowMainWindow(false);
    // Must change before InitGraphics, which reads it to choose between a window and full screen.
    Windowed = Windowed ? 0 : 1;
    video.ShowSystemCursor(Windowed != 0);
    // Sprite and map surfaces are released while the old display still exists, and loaded again
    // only after the new one is up.
    ReleaseAllFrameSurfaces();
    if (releaseMapBitmaps) releaseMapBitmaps();
    ShutdownGraphics();
    // Running on without a back buffer is not possible: end with the start-up's message.
    if (!InitGraphics()) FatalError("%s", EngineMessage(kMsgGraphicsStartup));
    video.ShowMainWindow(true);
    // Lives until the function returns, so it spans both reloads, the input reset and the last
    // audio call.
    LoadingScreen loading;
    LoadAllFrameSurfaces();
    if (acquireMapBitmaps) acquireMapBitmaps();
    Input().Clear();
    // The result is the audio call's, not a report on the switch; a display that cannot start has
    // already ended the program.
    return Audio().PauseAllSounds(true);
}

void DrawLoadingText() {
    if (!BackSurface) return;
    // Wipes the whole buffer, so anything drawn for the frame before this call is lost.
    BackSurface->Fill(0);
    // A Colorref keeps red in its lowest byte, so 0x0000FF is red, not blue.
    platform::DrawBuiltinText(*BackSurface, 0, 0, "Loading ...", platform::PixelFromColorref(0x0000FF), 0, true);
}

bool SaveScreenshotJpeg(const char* name) {
    if (!BackSurface || !name) return false;
    const std::string path = std::string(name) + ".jpg";
    return platform::WriteJpeg(*BackSurface, path, 100);
}

// Asked afresh each time because Windowed and the device can change; with no device yet the answer
// is simply false.
bool HasGammaControl() {
    platform::VideoDevice* video = platform::CurrentVideoDevice();
    return displayUp && video && !Windowed && video->HasGammaControl();
}

void SetDisplayGammaRamp(const platform::GammaRamp16& ramp) {
    // A ramp given while in a window is dropped, not stored, so the caller has to set it again
    // after a switch to full screen.
    if (HasGammaControl()) platform::Video().SetGammaRamp(ramp);
}

// Each call needs a matching EndDialog, which ends the modal state begun here.
void BeginDialog() {
    platform::VideoDevice& video = platform::Video();
    video.BeginModalUi();
    video.ShowSystemCursor(true);
}

void EndDialog() {
    platform::VideoDevice& video = platform::Video();
    video.EndModalUi();
    // The cursor follows Windowed, not its state before the dialog: visible in a window, hidden in
    // full screen.
    video.ShowSystemCursor(Windowed != 0);
}
