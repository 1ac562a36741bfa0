#pragma once
// Floor: engine/platform is the lowest floor: it includes nothing of the
// engine (scripts/check-floors).
// The window and the screen, as the engine's display and application frame
// use them. Two backends implement it: "sdl" (a real window) and "headless"
// (no window; presents are kept in memory). Every drawing happens in software
// on Surfaces before a present, so both show the same pixels.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/platform/Surface.h"

namespace platform {

// Three ramps of 256 entries, as a display's gamma control takes them; entry
// i of the identity is i x 255 (255 x 255 is full intensity).
struct GammaRamp16 {
    std::uint16_t red[256];
    std::uint16_t green[256];
    std::uint16_t blue[256];
    static GammaRamp16 Identity();
};

enum class ModeResult {
    Ok,
    Unsupported,  // the mode can never be set
    Busy,         // it could not be set now; trying again may work
};

enum class PresentResult { Ok, SurfaceLost };

enum class WindowEventType {
    FocusGained,
    FocusLost,
    Minimized,
    Restored,
    Exposed,
    CloseRequested,  // the window's close button or the window manager
};

struct WindowEvent {
    WindowEventType type = WindowEventType::Exposed;
};

enum class MessageIcon { Stop, Information, Warning };

class VideoDevice {
public:
    virtual ~VideoDevice() = default;
    virtual const char* BackendName() const = 0;

    // The main window, client size width x height, shown at once. Full screen
    // (windowed false) fills the desktop and letterboxes the picture.
    virtual bool CreateMainWindow(const std::string& title, std::int32_t width, std::int32_t height,
                                  bool windowed) = 0;
    virtual void DestroyMainWindow() = 0;
    virtual bool HasMainWindow() const = 0;
    virtual void SetWindowTitle(const std::string& title) = 0;
    virtual void ShowMainWindow(bool show) = 0;

    virtual void DesktopSize(std::int32_t* width, std::int32_t* height) = 0;
    // Bits per pixel of the desktop, with 24 colour bits stored in 4 bytes counted as 32.
    virtual std::int32_t DesktopBitsPerPixel() = 0;

    // Sets up presenting at width x height in a window or full screen.
    virtual ModeResult SetMode(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel,
                               bool windowed) = 0;
    // Ends presenting (before the mode is set again or the program ends).
    virtual void ReleaseMode() = 0;

    // Shows the picture; SurfaceLost when the screen's copy was lost and the
    // engine must restore its surfaces before presenting again.
    virtual PresentResult Present(const Surface& back) = 0;
    // The same for the display's own back buffer, which the backend may take
    // over instead of copying (the back buffer then owes its picture back at
    // its next use, Surface::LendPixels).
    virtual PresentResult PresentBackBuffer(Surface& back) { return Present(back); }
    virtual std::uint64_t PresentCount() const = 0;
    // The picture of the last present as the screen showed it, where the
    // backend keeps one (headless); null otherwise.
    virtual const Surface* LastPresentedImage() const { return nullptr; }

    // Gamma ramps exist in full screen only; they change the presented picture,
    // never the back buffer.
    virtual bool HasGammaControl() const = 0;
    virtual void SetGammaRamp(const GammaRamp16& ramp) = 0;

    // Pumps the system's events: input goes to the input devices; window events
    // queue up and are taken one per call. false when none waits.
    virtual bool PollWindowEvent(WindowEvent* event) = 0;
    // Pumps the system's events without taking any: the window stays
    // responsive while the engine waits (window events stay queued).
    virtual void PumpEvents() {}

    // The system's mouse pointer over the window.
    virtual void ShowSystemCursor(bool show) = 0;
    // A modal message box (texts in Windows-1252).
    virtual void ShowMessageBox(const std::string& caption, const std::string& text, MessageIcon icon) = 0;
    // Before a dialog: leave exclusive full screen so that the system's
    // windows can be seen; EndModalUi returns.
    virtual void BeginModalUi() = 0;
    virtual void EndModalUi() = 0;
};

// True when the environment asks for the headless backend
// (QUORVEL_VIDEO=headless or QUORVEL_HEADLESS=1).
bool HeadlessRequested();

// The video device in use, made on first use from the environment. Tests and
// tools may install their own; the device is owned.
VideoDevice& Video();
void SetVideoDevice(std::unique_ptr<VideoDevice> device);
// The installed device, or null when none has been made yet.
VideoDevice* CurrentVideoDevice();

// Gamma applied to one pixel the way both backends apply it at present.
std::uint32_t ApplyGamma(const GammaRamp16& ramp, std::uint32_t pixel);

// A ramp as the 8-bit levels it gives each channel, made once per ramp so
// that a present looks pixels up instead of dividing: the same pixels as
// ApplyGamma.
class GammaTable {
public:
    explicit GammaTable(const GammaRamp16& ramp);
    // Every level maps to itself: the picture is shown as it is.
    bool IsIdentity() const { return identity_; }
    std::uint32_t Apply(std::uint32_t pixel) const {
        return (static_cast<std::uint32_t>(red_[(pixel >> 16) & 0xFF]) << 16) |
               (static_cast<std::uint32_t>(green_[(pixel >> 8) & 0xFF]) << 8) | blue_[pixel & 0xFF];
    }
    void Apply(const std::uint32_t* from, std::uint32_t* to, std::size_t count) const {
        for (std::size_t i = 0; i < count; ++i) to[i] = Apply(from[i]);
    }

private:
    std::uint8_t red_[256], green_[256], blue_[256];
    bool identity_ = true;
};

}  // namespace platform
