/*
 * Plays the part of a window and screen in memory. A present leaves its picture in lastPresented_,
 * either copied, passed through the gamma table, or lent by the back buffer when no ramp is in
 * effect. SetMode and SetGammaRamp decide which table applies, and window events wait in a queue
 * until they are polled.
 */
#include "engine/platform/headless/HeadlessVideo.h"

#include <cstdio>
#include <cstring>

#include "engine/platform/InputDevice.h"
#include "engine/platform/TextEncoding.h"

namespace platform {

HeadlessVideo::HeadlessVideo() {
    dialogs_.echoErrors = true;
    if (!FileDialogsInstalled()) SetFileDialogs(&dialogs_);
}

HeadlessVideo::~HeadlessVideo() {
    // dialogs_ dies with this object, so its registration must go first. Dialogs that someone else
    // installed stay in place.
    if (&GetFileDialogs() == &dialogs_) SetFileDialogs(nullptr);
}

bool HeadlessVideo::CreateMainWindow(const std::string& title, std::int32_t, std::int32_t, bool windowed) {
    if (failWindowCreation) return false;
    hasWindow_ = true;
    shown_ = true;
    title_ = title;
    windowed_ = windowed;
    return true;
}

void HeadlessVideo::DestroyMainWindow() {
    hasWindow_ = false;
    shown_ = false;
    modeSet_ = false;
}

void HeadlessVideo::DesktopSize(std::int32_t* width, std::int32_t* height) {
    *width = desktopWidth;
    *height = desktopHeight;
}

ModeResult HeadlessVideo::SetMode(std::int32_t, std::int32_t, std::int32_t, bool windowed) {
    ++setModeCalls_;
    // A scripted failure returns before anything changes, so the earlier mode stays. A scripted Ok
    // uses up its entry and sets the mode like an unscripted call.
    if (!modeResults.empty()) {
        const ModeResult r = modeResults.front();
        modeResults.pop_front();
        if (r != ModeResult::Ok) return r;
    }
    windowed_ = windowed;
    modeSet_ = true;
    // A ramp left from full screen would otherwise still colour the presents in a window.
    if (windowed_) gamma_ = GammaTable(GammaRamp16::Identity());
    return ModeResult::Ok;
}

PresentResult HeadlessVideo::Present(const Surface& back) {
    if (losePresents > 0) {
        // A lost present is not counted and leaves the last picture as it was.
        --losePresents;
        return PresentResult::SurfaceLost;
    }
    // The picture shown keeps the back buffer's layout (its rows' padding too).
    if (lastPresented_.Width() != back.Width() || lastPresented_.Height() != back.Height() ||
        lastPresented_.Pitch() != back.Pitch())
        lastPresented_ = back.Pitch() == back.Width() ? Surface(back.Width(), back.Height(), Surface::Uninitialized{})
                                                      : Surface(back.Width(), back.Height(), Surface::RowsApart{});
    // The whole storage goes over in one run, which works only because the layouts were matched
    // above. The count is in pixels, hence the sizeof for memcpy.
    const std::size_t n = back.StorageSize();
    if (gamma_.IsIdentity())
        std::memcpy(lastPresented_.Pixels(), back.Pixels(), n * sizeof(std::uint32_t));
    else
        gamma_.Apply(back.Pixels(), lastPresented_.Pixels(), n);
    ++presentCount_;
    return PresentResult::Ok;
}

PresentResult HeadlessVideo::PresentBackBuffer(Surface& back) {
    // Under a ramp the picture shown differs from the back buffer: made anew.
    if (losePresents > 0 || !gamma_.IsIdentity()) return Present(back);
    back.LendPixels(lastPresented_);
    // This path skips Present, so it counts for itself; LastPresentedImage gives null while the
    // count is zero.
    ++presentCount_;
    return PresentResult::Ok;
}

std::vector<GammaRamp16> HeadlessVideo::GammaRampsSince(std::uint64_t count) const {
    // The number of ramps already dropped from the front. With 300 set and 256 kept it is 44: a
    // count of 100 starts at index 56 and returns 200 ramps, a count of 10 returns all 256, and a
    // count of 300 returns none.
    const std::uint64_t first = rampCount_ - ramps_.size();
    const std::uint64_t from = count > first ? count - first : 0;
    if (from >= ramps_.size()) return {};
    return std::vector<GammaRamp16>(ramps_.begin() + static_cast<std::ptrdiff_t>(from), ramps_.end());
}

void HeadlessVideo::SetGammaRamp(const GammaRamp16& ramp) {
    // Recorded before the check for gamma control, so ramps set in a window are counted too,
    // though they leave the picture alone.
    ramps_.push_back(ramp);
    ++rampCount_;
    if (ramps_.size() > kKeptGammaRamps) ramps_.pop_front();
    if (!HasGammaControl()) return;
    gamma_ = GammaTable(ramp);
}

bool HeadlessVideo::PollWindowEvent(WindowEvent* event) {
    if (events_.empty()) return false;
    *event = events_.front();
    events_.pop_front();
    // The input devices hear of the lost focus when the event is taken, not when it is pushed.
    if (event->type == WindowEventType::FocusLost) {
        KeyboardDevice().Lose();
        MouseDevice().Lose();
    }
    return true;
}

void HeadlessVideo::ShowMessageBox(const std::string& caption, const std::string& text, MessageIcon icon) {
    boxes_.push_back(MessageBoxRecord{caption, text, icon});
    std::fprintf(stderr, "[%s] %s\n", Cp1252ToUtf8(caption.c_str()).c_str(), Cp1252ToUtf8(text.c_str()).c_str());
}

}  // namespace platform
