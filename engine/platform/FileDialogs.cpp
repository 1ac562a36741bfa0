/*
 * Holds the pointer to the current dialogs, which starts at a built-in object that cancels each
 * request and prints errors.
 */
#include "engine/platform/FileDialogs.h"

#include <cstdio>

namespace platform {
namespace {
class CancellingDialogs final : public FileDialogs {
public:
    bool Ask(const FileDialogRequest&, std::string*) override { return false; }
    void ShowError(const std::string& caption, const std::string& text) override {
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    }
};
CancellingDialogs cancelling;
FileDialogs* installed = &cancelling;
}  // namespace

FileDialogs& GetFileDialogs() { return *installed; }
// Null goes back to the default; other dialogs must outlive their use here.
void SetFileDialogs(FileDialogs* dialogs) { installed = dialogs ? dialogs : &cancelling; }
bool FileDialogsInstalled() { return installed != &cancelling; }

}  // namespace platform
