#pragma once
// What the desktop open/save dialog knows, apart from drawing: the folder it
// shows (sub-folders and the files matching the pattern), moving between
// folders, and turning a typed name into the answer (the default extension
// appended, a missing file refused, an existing one to be confirmed).
#include <string>
#include <vector>

#include "engine/platform/FileDialogs.h"

namespace platform {

// A file name against a dialog pattern ("*.sav"; several joined by ';'):
// '*' and '?' wildcards, ASCII case ignored.
bool MatchesFilePattern(const std::string& name, const std::string& pattern);

struct FileBrowserEntry {
    std::string name;
    bool folder = false;
};

enum class BrowseOutcome {
    Nothing,       // no name was typed
    OpenedFolder,  // the name was a folder: the browser shows it now
    Accept,        // path is the answer
    AskOverwrite,  // a save over an existing file: path is the answer once confirmed
    Refused,       // the name cannot be used (message says why); the dialog stays
};

struct BrowseResult {
    BrowseOutcome outcome = BrowseOutcome::Nothing;
    std::string path;
    std::string message;  // the question or the refusal
};

class FileBrowser {
public:
    // Starts in the request's folder, else the current directory, else "/".
    explicit FileBrowser(const FileDialogRequest& request);

    const FileDialogRequest& Request() const { return request_; }
    // The absolute folder shown, without a trailing "/" (except the root).
    const std::string& Directory() const { return directory_; }
    // ".." first (but at the root), then the folders, then the matching
    // files, each group sorted by name ignoring case. Hidden names are left out.
    const std::vector<FileBrowserEntry>& Entries() const { return entries_; }
    // True when the folder could not be read (Entries then holds only "..").
    bool ListFailed() const { return listFailed_; }

    void Refresh();
    // Moves into a folder of the listing, or to the parent for ".."; false
    // when there is no such folder.
    bool Enter(const std::string& folder);
    void GoUp() { Enter(".."); }

    // What the typed name (plain, relative to the folder, or absolute) means.
    BrowseResult Submit(const std::string& typedName);

private:
    bool SetDirectory(const std::string& path);

    FileDialogRequest request_;
    std::string directory_;
    std::vector<FileBrowserEntry> entries_;
    bool listFailed_ = false;
};

}  // namespace platform
