#pragma once
// The headless backend: no window and no screen. A present keeps the picture
// (with the gamma ramp applied, as a screen would show it) and counts: the
// display's back buffer is taken over rather than copied, a picture given by
// anyone else is copied; tests configure the desktop, the gamma capability and the mode
// results, inject window events and lost surfaces, and read message boxes.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/platform/Video.h"
#include "engine/platform/headless/ScriptedFileDialogs.h"

namespace platform {

class HeadlessVideo final : public VideoDevice {
public:
    struct MessageBoxRecord {
        std::string caption;
        std::string text;
        MessageIcon icon;
    };

    // Installs its scripted dialogs unless a caller installed its own.
    HeadlessVideo();
    ~HeadlessVideo() override;
    HeadlessVideo(const HeadlessVideo&) = delete;
    HeadlessVideo& operator=(const HeadlessVideo&) = delete;
    const char* BackendName() const override { return "headless"; }

    bool CreateMainWindow(const std::string& title, std::int32_t width, std::int32_t height, bool windowed) override;
    void DestroyMainWindow() override;
    bool HasMainWindow() const override { return hasWindow_; }
    void SetWindowTitle(const std::string& title) override { title_ = title; }
    void ShowMainWindow(bool show) override { shown_ = show; }
    void DesktopSize(std::int32_t* width, std::int32_t* height) override;
    std::int32_t DesktopBitsPerPixel() override { return desktopBitsPerPixel; }
    ModeResult SetMode(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel, bool windowed) override;
    void ReleaseMode() override { modeSet_ = false; }
    PresentResult Present(const Surface& back) override;
    PresentResult PresentBackBuffer(Surface& back) override;
    std::uint64_t PresentCount() const override { return presentCount_; }
    const Surface* LastPresentedImage() const override { return presentCount_ ? &lastPresented_ : nullptr; }
    bool HasGammaControl() const override { return modeSet_ && !windowed_ && gammaInFullScreen; }
    void SetGammaRamp(const GammaRamp16& ramp) override;
    bool PollWindowEvent(WindowEvent* event) override;
    void ShowSystemCursor(bool show) override { cursorShown_ = show; }
    void ShowMessageBox(const std::string& caption, const std::string& text, MessageIcon icon) override;
    void BeginModalUi() override { ++modalDepth_; }
    void EndModalUi() override {
        if (modalDepth_ > 0) --modalDepth_;
    }

    // ---- configuration and inspection ----
    std::int32_t desktopWidth = 1920;
    std::int32_t desktopHeight = 1080;
    std::int32_t desktopBitsPerPixel = 32;
    bool gammaInFullScreen = true;
    bool failWindowCreation = false;
    // Results SetMode gives before it succeeds, taken one per call.
    std::deque<ModeResult> modeResults;
    // Presents from now on that report a lost surface (each lost present shows nothing).
    std::int32_t losePresents = 0;

    void PushEvent(WindowEventType type) { events_.push_back(WindowEvent{type}); }
    const Surface& LastPresented() const { return lastPresented_; }
    const std::vector<MessageBoxRecord>& MessageBoxes() const { return boxes_; }
    // The gamma ramps set so far, counted; only the latest kKeptGammaRamps are
    // kept, since every frame of a fade sets one.
    static constexpr std::size_t kKeptGammaRamps = 256;
    std::uint64_t GammaRampCount() const { return rampCount_; }
    // The ramps set after the first `count`, as far as they are kept.
    std::vector<GammaRamp16> GammaRampsSince(std::uint64_t count) const;
    bool Windowed() const { return windowed_; }
    bool ModeSet() const { return modeSet_; }
    bool CursorShown() const { return cursorShown_; }
    bool Shown() const { return shown_; }
    const std::string& Title() const { return title_; }
    std::int32_t SetModeCalls() const { return setModeCalls_; }
    // The open/save dialogs' script and their error boxes.
    ScriptedFileDialogs& ScriptedDialogs() { return dialogs_; }

private:
    bool hasWindow_ = false;
    bool shown_ = false;
    bool windowed_ = false;
    bool modeSet_ = false;
    bool cursorShown_ = true;
    int modalDepth_ = 0;
    std::int32_t setModeCalls_ = 0;
    std::string title_;
    std::uint64_t presentCount_ = 0;
    Surface lastPresented_;
    GammaTable gamma_{GammaRamp16::Identity()};
    std::deque<GammaRamp16> ramps_;
    std::uint64_t rampCount_ = 0;
    std::deque<WindowEvent> events_;
    std::vector<MessageBoxRecord> boxes_;
    ScriptedFileDialogs dialogs_;
};

}  // namespace platform
