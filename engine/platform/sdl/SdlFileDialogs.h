#pragma once
// The desktop dialogs: open and save as a small modal Dear ImGui dialog drawn
// over the game's window (the game's last picture stays behind it), error
// boxes as SDL message boxes.
#include <functional>
#include <string>

#include "engine/platform/FileDialogs.h"

namespace platform {

class SdlVideo;

class SdlFileDialogs final : public FileDialogs {
public:
    explicit SdlFileDialogs(SdlVideo& video) : video_(video) {}
    // Cancelled at once when there is no window to draw in, or when the
    // window is asked to close while the dialog is up.
    bool Ask(const FileDialogRequest& request, std::string* path) override;
    void ShowError(const std::string& caption, const std::string& text) override;

    // Called before each frame of a dialog with the frame's number (0 first),
    // so a test can feed it events.
    std::function<void(int frame)> onFrame;

private:
    SdlVideo& video_;
    bool running_ = false;
};

}  // namespace platform
