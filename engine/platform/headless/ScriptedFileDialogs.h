#pragma once
// Headless dialogs: each Ask takes the next scripted answer (a path, or a
// cancel), and every error box is recorded.
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/FileDialogs.h"

namespace platform {

class ScriptedFileDialogs final : public FileDialogs {
public:
    // The next dialog answers with this path (nullopt: the user cancels).
    void Answer(std::optional<std::string> path) { answers_.push_back(std::move(path)); }
    bool Ask(const FileDialogRequest& request, std::string* path) override;
    void ShowError(const std::string& caption, const std::string& text) override;

    const std::vector<FileDialogRequest>& Requests() const { return requests_; }
    // Each box as caption and text.
    const std::vector<std::pair<std::string, std::string>>& Errors() const { return errors_; }
    // Error boxes also go to the standard error stream.
    bool echoErrors = false;

    void ClearLog() {
        requests_.clear();
        errors_.clear();
    }

private:
    std::deque<std::optional<std::string>> answers_;
    std::vector<FileDialogRequest> requests_;
    std::vector<std::pair<std::string, std::string>> errors_;
};

}  // namespace platform
