#pragma once
// The common open and save dialogs for save games and replays, and the
// engine's error boxes. The backends install their own: the desktop one draws
// a modal dialog; the headless one answers from a script so tests can drive
// saving, loading and replays.
#include <string>

namespace platform {

struct FileDialogRequest {
    bool save = false;             // a save dialog (else an open dialog)
    std::string filterName;        // "Saved Files (*.sav)"
    std::string pattern;           // "*.sav"
    std::string defaultExtension;  // "sav"
    std::string initialDirectory;  // the current directory
    bool mustExist = false;        // open dialogs: only existing files
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // Runs the dialog; true with the chosen path when the user confirmed.
    virtual bool Ask(const FileDialogRequest& request, std::string* path) = 0;
    // A modal message box with the stop icon.
    virtual void ShowError(const std::string& caption, const std::string& text) = 0;
};

// The installed dialogs (never null: by default every dialog is cancelled and
// errors go to the standard error stream). Not owned.
FileDialogs& GetFileDialogs();
void SetFileDialogs(FileDialogs* dialogs);
// True when dialogs other than the cancelling default are installed.
bool FileDialogsInstalled();

}  // namespace platform
