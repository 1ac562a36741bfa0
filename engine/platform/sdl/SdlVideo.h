#pragma once
// The SDL2 backend: one real window. Full screen uses the desktop's own mode
// with the picture letterboxed at its logical size; a window is centred at
// the picture's size. Each present uploads the back buffer to a streaming
// texture (through the gamma ramp in full screen).
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Video.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace platform {

class SdlFileDialogs;

class SdlVideo final : public VideoDevice {
public:
    SdlVideo();
    ~SdlVideo() override;
    const char* BackendName() const override { return "sdl"; }

    bool CreateMainWindow(const std::string& title, std::int32_t width, std::int32_t height, bool windowed) override;
    void DestroyMainWindow() override;
    bool HasMainWindow() const override { return window_ != nullptr; }
    void SetWindowTitle(const std::string& title) override;
    void ShowMainWindow(bool show) override;
    void DesktopSize(std::int32_t* width, std::int32_t* height) override;
    std::int32_t DesktopBitsPerPixel() override;
    ModeResult SetMode(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel, bool windowed) override;
    void ReleaseMode() override;
    PresentResult Present(const Surface& back) override;
    std::uint64_t PresentCount() const override { return presentCount_; }
    bool HasGammaControl() const override { return renderer_ && !windowed_; }
    void SetGammaRamp(const GammaRamp16& ramp) override;
    bool PollWindowEvent(WindowEvent* event) override;
    void PumpEvents() override { Pump(); }
    void ShowSystemCursor(bool show) override;
    void ShowMessageBox(const std::string& caption, const std::string& text, MessageIcon icon) override;
    void BeginModalUi() override;
    void EndModalUi() override;

    // For the dialogs drawn over the window.
    SDL_Window* Window() const { return window_; }
    SDL_Renderer* Renderer() const { return renderer_; }
    // Drawing in the window's own pixels: the picture's logical size is off
    // until EndOverlay.
    void BeginOverlay();
    void EndOverlay();
    // The last presented picture, letterboxed as Present shows it.
    void DrawLastPicture();
    // An event a dialog took: window events still reach the game, input does
    // not. True when it asks the window to close.
    bool HandleModalEvent(const SDL_Event& e);
    // Ctrl+C or a polite kill: queued for the game; true when one came.
    bool TakeCloseSignal();

private:
    bool InitVideo();
    // Says on stderr that no display was found and how to run without one.
    void ReportNoDisplay();
    void Pump();
    void HandleEvent(const SDL_Event& e, bool input);

    bool videoStarted_ = false;
    bool videoFailed_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::int32_t width_ = 0, height_ = 0;
    bool windowed_ = true;
    bool lost_ = false;
    bool modal_ = false;
    std::uint64_t presentCount_ = 0;
    GammaTable gamma_{GammaRamp16::Identity()};
    std::vector<std::uint32_t> staging_;
    std::deque<WindowEvent> events_;
    std::unique_ptr<SdlFileDialogs> dialogs_;
};

}  // namespace platform
