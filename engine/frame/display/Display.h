#pragma once
// Floor: engine/frame/display stands on the platform, the core and
// engine/frame/input; the world draws through it. It never includes the world
// or the top of engine/frame (scripts/check-floors fails the build otherwise).
// The display: one back buffer that every drawing of a frame goes to, shown
// once per frame; the surfaces of the animation frames, made from bitmaps with
// a colour key and mirrored copies; restoring after a lost screen; switching
// between a window and full screen; the loading screen and screenshots.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "engine/core/String.h"
#include "engine/platform/Surface.h"
#include "engine/platform/Video.h"

using platform::Colorref;

constexpr Colorref kInvalidColor = 0xFFFFFFFFu;  // CLR_INVALID

extern std::uint32_t ScreenWidth;         // 640 until the game file is read
extern std::uint32_t ScreenHeight;        // 480 until the game file is read
extern std::uint32_t ScreenBitsPerPixel;  // 16 until the game file is read
extern std::uint8_t Windowed;
extern platform::Surface* BackSurface;    // null while the display is down
extern std::uint8_t LoadingInProgress;

// Stores the mode the game file asks for; touches nothing else.
void SetDisplayMode(std::uint32_t width, std::uint32_t height, std::uint32_t bitsPerPixel);
// Sets the mode and makes the back buffer; false when there is no window to show it in.
bool InitGraphics();
void ShutdownGraphics();
// Steps of InitGraphics and RestoreSurfaces. A window on a desktop of another
// depth, or a full-screen mode the screen refuses, ends the program.
void SetCooperativeLevelAndMode();
void CreateSurfaces();
// Whether the back buffer made next puts back only what changed on it since
// it last started a frame with the same picture (the default), or draws
// every frame whole. Both show the same pictures; whole frames are there to
// tell the two apart.
void SetPartialRedraw(bool on);

void ClearBackBuffer();
// Shows the back buffer (nothing while Inactive). Levels present through here.
void PresentFrame();

// A new surface with the named bitmap (resource first, then BitmapFolder +
// name) and the colour key set; null when the bitmap is nowhere.
std::unique_ptr<platform::Surface> LoadBitmapSurface(const String& name, Colorref colorKey);
// The raw pixel of that colour on the surface; kInvalidColor without a surface.
std::uint32_t MatchColor(const platform::Surface* surface, Colorref color);
void SetSurfaceColorKey(platform::Surface* surface, Colorref color);

// The four surface slots of one animation frame: the image and its copies
// mirrored left-right, up-down and both ways. Each slot owns its surface.
struct FrameSurfaces {
    std::unique_ptr<platform::Surface> image;
    std::unique_ptr<platform::Surface> bothWays;
    std::unique_ptr<platform::Surface> leftRight;
    std::unique_ptr<platform::Surface> upDown;
};

// What the display needs to know of one frame of the sprite-data table.
struct FrameImage {
    const String* bitmapName = nullptr;
    Colorref colorKey = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool mirrorLeftRight = false;
    bool mirrorUpDown = false;
    FrameSurfaces* surfaces = nullptr;
};

// Fills the frame's empty slots: the image from its bitmap, then the mirrored
// copies its flags allow (both ways, left-right, up-down).
void LoadFrameSurfaces(const FrameImage& frame);
void ReleaseFrameSurfaces(FrameSurfaces& surfaces);

// The sprite-data table registers how to walk its frames, in index order.
using FrameVisitor = std::function<void(const FrameImage&)>;
using FrameEnumerator = void (*)(const FrameVisitor& visit);
void SetFrameEnumerator(FrameEnumerator enumerator);
void LoadAllFrameSurfaces();
void ReleaseAllFrameSurfaces();

// The level's maps hold bitmaps of their own: whoever owns the maps registers
// how they let go of them and take them again around a restore or a switch
// between window and full screen.
using MapBitmapHook = void (*)();
void SetMapBitmapHooks(MapBitmapHook release, MapBitmapHook acquire);

// Rebuilds the screen after a present reported it lost. A restore that meets
// another loss while it shows its own loading screen does not start again.
void RestoreSurfaces();
bool IsRestoringSurfaces();
// Only 32-bit displays exist here, so there is never a palette to set.
void UpdatePalette();
// The 256 colours (0x00RRGGBB) of a bitmap file's colour table under MapsFolder,
// reading at most the 256 entries the table can hold; nullopt when the file is
// missing or not an 8-bit-or-less bitmap with a 40-byte header.
std::optional<std::array<std::uint32_t, 256>> LoadPaletteFromBitmap(const String& name);

// F12: a window to full screen or back, with every surface made again.
bool ToggleFullscreen();

// "Loading ..." in red on a black back buffer, at the top-left corner.
void DrawLoadingText();

// The back buffer as the JPEG file name + ".jpg" in the current directory,
// quality 100, replacing a file of that name only once the new one is whole;
// false when it could not be written (the caller tells the player).
bool SaveScreenshotJpeg(const char* name);

// The gamma ramp of the screen: only in full screen.
bool HasGammaControl();
void SetDisplayGammaRamp(const platform::GammaRamp16& ramp);

// Around a dialog or message box: the system's windows become visible and its
// cursor is shown; afterwards the game's picture comes back.
void BeginDialog();
void EndDialog();
