/*
 * Owns the game's window, its renderer and one streaming texture, and turns SDL's events into
 * window events and device input. Video starts on first need through InitVideo, which gives up for
 * good after one failure. A window must exist before SetMode, and SetMode must succeed before
 * Present can show anything. Pump feeds the keyboard and mouse devices directly but queues window
 * events in events_ for PollWindowEvent. A dialog that holds the window reads SDL's queue itself
 * and passes events through HandleModalEvent, which fills the same queue but drops input.
 */
#include "engine/platform/sdl/SdlVideo.h"

#include <SDL.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "engine/platform/Clock.h"
#include "engine/platform/InputDevice.h"
#include "engine/platform/KeyCodes.h"
#include "engine/platform/sdl/ScancodeTable.h"
#include "engine/platform/sdl/SdlFileDialogs.h"
#include "engine/platform/TextEncoding.h"

namespace platform {
namespace {

// Ctrl+C and a polite kill close the window like its close button.
volatile std::sig_atomic_t closeSignalled = 0;
// The handler only sets a flag, because growing a queue or calling SDL is not allowed inside a
// signal handler. Pump or TakeCloseSignal later turns it into an event.
extern "C" void OnCloseSignal(int) { closeSignalled = 1; }

// The whole keyboard, from the shared table.
std::uint32_t KeyCodeFromScancode(SDL_Scancode s) { return sdl::KeyCodeFromScancode(static_cast<std::int32_t>(s)); }

}  // namespace

// The dialogs keep a reference to this object, so they must not outlive it; dialogs_ owns them.
SdlVideo::SdlVideo() : dialogs_(std::make_unique<SdlFileDialogs>(*this)) {
    // The desktop dialogs, unless a caller installed its own.
    if (!FileDialogsInstalled()) SetFileDialogs(dialogs_.get());
}

SdlVideo::~SdlVideo() {
    // Unregistered before dialogs_ is destroyed, or the global would be left pointing at a dead
    // object. Dialogs installed by a caller stay.
    if (&GetFileDialogs() == dialogs_.get()) SetFileDialogs(nullptr);
    DestroyMainWindow();
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlVideo::InitVideo() {
    if (videoStarted_) return true;
    if (videoFailed_) return false;  // said once already
    // Keeps a full-screen window from minimizing when another window takes the focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "sdl: %s\n", SDL_GetError());
        ReportNoDisplay();
        return false;
    }
    // Without a display SDL falls back to drivers that show nothing: the
    // program would run unseen. Only a caller that asks for one gets it.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (invisible && !SDL_getenv("SDL_VIDEODRIVER")) {
        // Balances the init above; the destructor quits the subsystem only when videoStarted_ is
        // set.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        ReportNoDisplay();
        return false;
    }
    videoStarted_ = true;
    // Installed after SDL has started, as SDL may set its own handlers for these signals while
    // starting.
    std::signal(SIGINT, OnCloseSignal);
    std::signal(SIGTERM, OnCloseSignal);
    // The system's screen saver and monitor power-down stay off while we run.
    SDL_DisableScreenSaver();
    return true;
}

// Setting videoFailed_ makes later InitVideo calls fail at once, so the message appears a single
// time.
void SdlVideo::ReportNoDisplay() {
    videoFailed_ = true;
    const bool named = SDL_getenv("DISPLAY") || SDL_getenv("WAYLAND_DISPLAY");
    std::fprintf(stderr,
                 "quorvel: no display found%s, so no window can open. Start it from a desktop session, or run it "
                 "without a window: QUORVEL_HEADLESS=1 (with QUORVEL_FRAMES=N to quit after N frames and "
                 "QUORVEL_PNG=file for the last picture).\n",
                 named ? "" : " (neither DISPLAY nor WAYLAND_DISPLAY is set)");
}

bool SdlVideo::CreateMainWindow(const std::string& title, std::int32_t width, std::int32_t height, bool windowed) {
    if (!InitVideo()) return false;
    // Any earlier window goes first, together with its renderer and texture; SetMode has to be
    // called again for the new one.
    DestroyMainWindow();
    width_ = width;
    height_ = height;
    windowed_ = windowed;
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (!windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // SDL takes UTF-8, while the title is in code page 1252: the single byte E9 (e acute) becomes
    // C3 A9.
    window_ = SDL_CreateWindow(Cp1252ToUtf8(title.c_str()).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               width, height, flags);
    if (!window_) {
        std::fprintf(stderr, "sdl: %s\n", SDL_GetError());
        return false;
    }
    SDL_ShowWindow(window_);
    return true;
}

void SdlVideo::DestroyMainWindow() {
    // The renderer draws into the window, so it goes before the window does.
    ReleaseMode();
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
}

void SdlVideo::SetWindowTitle(const std::string& title) {
    if (window_) SDL_SetWindowTitle(window_, Cp1252ToUtf8(title.c_str()).c_str());
}

void SdlVideo::ShowMainWindow(bool show) {
    if (!window_) return;
    if (show)
        SDL_ShowWindow(window_);
    else
        SDL_HideWindow(window_);
}

// Starts video if needed, so it can be asked before a window exists. Without a display the answer
// is 1024 by 768.
void SdlVideo::DesktopSize(std::int32_t* width, std::int32_t* height) {
    SDL_DisplayMode mode;
    if (InitVideo() && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        *width = mode.w;
        *height = mode.h;
    } else {
        *width = 1024;
        *height = 768;
    }
}

std::int32_t SdlVideo::DesktopBitsPerPixel() {
    SDL_DisplayMode mode;
    if (!InitVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return 32;
    const int bits = SDL_BITSPERPIXEL(mode.format);
    // 24 colour bits kept in 4 bytes is a 32-bit desktop.
    if (bits == 24 && SDL_BYTESPERPIXEL(mode.format) == 4) return 32;
    return bits;
}

// The colour depth is ignored, since the texture is 32-bit whatever was asked for. The old
// renderer is released first, so after a failure nothing can be drawn and Present reports
// SurfaceLost until a later SetMode succeeds.
ModeResult SdlVideo::SetMode(std::int32_t width, std::int32_t height, std::int32_t, bool windowed) {
    if (!window_) return ModeResult::Unsupported;
    ReleaseMode();
    width_ = width;
    height_ = height;
    windowed_ = windowed;
    if (windowed) {
        // Full screen is left first, so that the new size and position apply to an ordinary
        // window.
        if (SDL_SetWindowFullscreen(window_, 0) != 0) return ModeResult::Busy;
        SDL_SetWindowSize(window_, width, height);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    } else if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        return ModeResult::Busy;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    // Software rendering is the fallback when SDL offers no other renderer.
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return ModeResult::Unsupported;
    // SDL reads this hint when a texture is created, so it has to come before SDL_CreateTexture.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    SDL_RenderSetLogicalSize(renderer_, width, height);
    // Four bytes per pixel, as in the back buffer, so Present can upload rows without converting
    // them.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!texture_) {
        ReleaseMode();
        return ModeResult::Unsupported;
    }
    // Each mode starts without a ramp; the caller has to set its own again.
    gamma_ = GammaTable(GammaRamp16::Identity());
    lost_ = false;
    return ModeResult::Ok;
}

void SdlVideo::ReleaseMode() {
    // The texture goes first, because destroying a renderer frees its textures too. Cleared
    // pointers make a second call harmless.
    if (texture_) {
        SDL_DestroyTexture(texture_);
        texture_ = nullptr;
    }
    if (renderer_) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
}

PresentResult SdlVideo::Present(const Surface& back) {
    // Pumped before the check, so a device reset waiting in the queue is noticed before anything
    // is drawn.
    Pump();
    if (lost_ || !renderer_ || !texture_) {
        // A reset is reported once. Without a renderer or texture, each call reports SurfaceLost.
        lost_ = false;
        return PresentResult::SurfaceLost;
    }
    const std::uint32_t* pixels = back.Pixels();
    if (!gamma_.IsIdentity()) {
        // The ramp is applied to a copy, so the caller's back buffer keeps its own colours and is
        // not corrected twice.
        staging_.resize(back.StorageSize());
        gamma_.Apply(pixels, staging_.data(), staging_.size());
        pixels = staging_.data();
    }
    // Only the part common to both is uploaded: an 800 by 600 buffer in a 640 by 480 mode gives
    // its top left 640 by 480. Pitch counts pixels, hence the 4 bytes each.
    const SDL_Rect area{0, 0, std::min(back.Width(), width_), std::min(back.Height(), height_)};
    if (SDL_UpdateTexture(texture_, &area, pixels, back.Pitch() * 4) != 0) return PresentResult::SurfaceLost;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    ++presentCount_;
    return PresentResult::Ok;
}

void SdlVideo::SetGammaRamp(const GammaRamp16& ramp) {
    // Ignored in a window. In full screen the ramp changes the pixels of later presents, not the
    // monitor's settings.
    if (!HasGammaControl()) return;
    gamma_ = GammaTable(ramp);
}

void SdlVideo::Pump() {
    if (!videoStarted_) return;
    // While the engine holds the mouse, the pointer is captured and hidden and
    // only relative motion arrives (the engine draws its own cursor); released,
    // the system pointer is back for dialogs and other windows.
    {
        // -1 matches neither wanted value, so the first Pump sets the mode. A failed call leaves
        // relative as it was, and the next Pump tries again.
        static int relative = -1;
        const int wanted = MouseDevice().IsAcquired() && HasMainWindow() ? 1 : 0;
        if (wanted != relative && SDL_SetRelativeMouseMode(wanted ? SDL_TRUE : SDL_FALSE) == 0) relative = wanted;
    }
    if (closeSignalled) {
        // Cleared before queueing, so a signal that arrives in between is kept for the next Pump.
        // Several signals before one Pump make one request.
        closeSignalled = 0;
        events_.push_back({WindowEventType::CloseRequested});
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e, true);
}

bool SdlVideo::HandleModalEvent(const SDL_Event& e) {
    // The event is queued for the game before the dialog learns of it. Closing the last window
    // makes SDL send both event types, so the game may find two close requests.
    HandleEvent(e, false);
    return e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE);
}

// Shares the flag with Pump: whichever looks first takes the signal and queues the request.
bool SdlVideo::TakeCloseSignal() {
    if (!closeSignalled) return false;
    closeSignalled = 0;
    events_.push_back({WindowEventType::CloseRequested});
    return true;
}

void SdlVideo::BeginOverlay() {
    if (renderer_) SDL_RenderSetLogicalSize(renderer_, 0, 0);
}

void SdlVideo::EndOverlay() {
    // Goes back to the size from the latest SetMode.
    if (renderer_) SDL_RenderSetLogicalSize(renderer_, width_, height_);
}

void SdlVideo::DrawLastPicture() {
    int w = 0, h = 0;
    if (!renderer_ || !texture_ || width_ <= 0 || height_ <= 0 || SDL_GetRendererOutputSize(renderer_, &w, &h) != 0)
        return;
    // The smaller ratio makes the whole picture fit. 640 by 480 in 1920 by 1080 gives min(3, 2.25)
    // = 2.25, so 1440 by 1080 with bars of 240 pixels left and right.
    const double scale = std::min(static_cast<double>(w) / width_, static_cast<double>(h) / height_);
    const int dw = static_cast<int>(width_ * scale), dh = static_cast<int>(height_ * scale);
    const SDL_Rect to{(w - dw) / 2, (h - dh) / 2, dw, dh};
    SDL_RenderCopy(renderer_, texture_, nullptr, &to);
}

void SdlVideo::HandleEvent(const SDL_Event& e, bool input) {
    // While a dialog has the window, its keys and clicks are the dialog's.
    const bool isInput = e.type >= SDL_KEYDOWN && e.type < SDL_JOYAXISMOTION;
    if (isInput && !input) return;
    const std::uint32_t now = Milliseconds();
    switch (e.type) {
        case SDL_QUIT: events_.push_back({WindowEventType::CloseRequested}); break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED: events_.push_back({WindowEventType::FocusGained}); break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // The releases of keys held now will go to another window, so the devices
                    // forget them, or they would seem stuck down.
                    KeyboardDevice().Lose();
                    MouseDevice().Lose();
                    events_.push_back({WindowEventType::FocusLost});
                    break;
                case SDL_WINDOWEVENT_MINIMIZED: events_.push_back({WindowEventType::Minimized}); break;
                case SDL_WINDOWEVENT_RESTORED: events_.push_back({WindowEventType::Restored}); break;
                case SDL_WINDOWEVENT_EXPOSED: events_.push_back({WindowEventType::Exposed}); break;
                case SDL_WINDOWEVENT_CLOSE: events_.push_back({WindowEventType::CloseRequested}); break;
                default: break;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET: lost_ = true; break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat is dropped, as the device gets only real changes: 0x80 for down, 0 for
            // up. A key whose code is 0 is dropped as well.
            if (e.key.repeat) break;
            const std::uint32_t code = KeyCodeFromScancode(e.key.keysym.scancode);
            if (code) KeyboardDevice().Post(code, e.type == SDL_KEYDOWN ? 0x80u : 0u, now);
            break;
        }
        case SDL_MOUSEMOTION:
            // Each axis is posted by itself and only when it moved. Negative motion wraps to
            // unsigned: -3 is posted as 0xFFFFFFFD.
            if (e.motion.xrel) MouseDevice().Post(kMouseX, static_cast<std::uint32_t>(e.motion.xrel), now);
            if (e.motion.yrel) MouseDevice().Post(kMouseY, static_cast<std::uint32_t>(e.motion.yrel), now);
            break;
        case SDL_MOUSEWHEEL:
            // One wheel step counts 120, so a step towards the user is posted as -120 in the same
            // wrapped form.
            if (e.wheel.y) MouseDevice().Post(kMouseZ, static_cast<std::uint32_t>(e.wheel.y * 120), now);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL counts the middle button before the right one, the engine after it, so they are
            // mapped by name. All further buttons share number 3.
            std::uint32_t button;
            switch (e.button.button) {
                case SDL_BUTTON_LEFT: button = 0; break;
                case SDL_BUTTON_RIGHT: button = 1; break;
                case SDL_BUTTON_MIDDLE: button = 2; break;
                default: button = 3; break;
            }
            MouseDevice().Post(kMouseButton0 + button, e.type == SDL_MOUSEBUTTONDOWN ? 0x80u : 0u, now);
            break;
        }
        default: break;
    }
}

bool SdlVideo::PollWindowEvent(WindowEvent* event) {
    // Each call pumps, so a loop that polls until false also keeps the input devices fed. Events
    // come out in order of arrival, and *event is untouched when there are none.
    Pump();
    if (events_.empty()) return false;
    *event = events_.front();
    events_.pop_front();
    return true;
}

void SdlVideo::ShowSystemCursor(bool show) {
    if (videoStarted_) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void SdlVideo::ShowMessageBox(const std::string& caption, const std::string& text, MessageIcon icon) {
    const std::string c = Cp1252ToUtf8(caption.c_str()), t = Cp1252ToUtf8(text.c_str());
    // Written before the box is tried, so the text is kept even if no box can open.
    std::fprintf(stderr, "[%s] %s\n", c.c_str(), t.c_str());
    Uint32 flags = icon == MessageIcon::Stop          ? SDL_MESSAGEBOX_ERROR
                   : icon == MessageIcon::Warning     ? SDL_MESSAGEBOX_WARNING
                                                      : SDL_MESSAGEBOX_INFORMATION;
    // Without a display (no X server) the box cannot show; the text went to stderr.
    if (InitVideo()) {
        BeginModalUi();
        // window_ may be null, in which case the box has no parent; the modal calls around it then
        // do nothing.
        SDL_ShowSimpleMessageBox(flags, c.c_str(), t.c_str(), window_);
        EndModalUi();
    }
}

void SdlVideo::BeginModalUi() {
    // modal_ is a flag and not a count: a nested Begin does nothing, and the first End finishes
    // the modal state.
    if (modal_ || !window_) return;
    modal_ = true;
    SDL_ShowCursor(SDL_ENABLE);
}

void SdlVideo::EndModalUi() {
    if (!modal_) return;
    modal_ = false;
    // The box may have left the game's window behind others.
    if (window_) SDL_RaiseWindow(window_);
}

}  // namespace platform
