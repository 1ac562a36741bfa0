/*
 * Answers file dialogs from a queue of scripted results and logs each request and error box.
 */
#include "engine/platform/headless/ScriptedFileDialogs.h"

#include <cstdio>

#include "engine/platform/TextEncoding.h"

namespace platform {

bool ScriptedFileDialogs::Ask(const FileDialogRequest& request, std::string* path) {
    requests_.push_back(request);
    // With no answer left the dialog counts as cancelled. The path is written only when the result
    // is true.
    if (answers_.empty()) return false;
    std::optional<std::string> answer = std::move(answers_.front());
    answers_.pop_front();
    if (!answer) return false;
    *path = *answer;
    return true;
}

void ScriptedFileDialogs::ShowError(const std::string& caption, const std::string& text) {
    errors_.emplace_back(caption, text);
    if (echoErrors)
        std::fprintf(stderr, "[%s] %s\n", Cp1252ToUtf8(caption.c_str()).c_str(), Cp1252ToUtf8(text.c_str()).c_str());
}

}  // namespace platform
