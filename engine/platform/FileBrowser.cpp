/*
 * Models a folder listing and the answer to a typed name, without drawing anything. SetDirectory
 * is the gate for changing folders: the constructor, Enter and Submit go through it, and it
 * rebuilds the entries by Refresh. Submit works on an absolute, tidied path and decides in a fixed
 * order: folder first, then the save rules or the open rules. Existence checks go through Files,
 * so they ignore case as the engine's paths do.
 */
#include "engine/platform/FileBrowser.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/platform/Files.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// '*' and '?' over the whole name; the last '*' is retried one character
// further each time the rest fails, so no input makes this exponential.
bool GlobMatches(const std::string& name, const std::string& glob) {
    // starG is the place of the last '*' in the glob and starN the first name character it does
    // not yet swallow. For "a.b.sav" against "*.sav", the first dot matches but 'b' is not 's', so
    // the '*' grows until it covers "a.b".
    std::size_t n = 0, g = 0, starG = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (g < glob.size() && (glob[g] == '?' || Fold(glob[g]) == Fold(name[n]))) {
            ++n;
            ++g;
        } else if (g < glob.size() && glob[g] == '*') {
            starG = g++;
            starN = n;
        } else if (starG != std::string::npos) {
            g = starG + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (g < glob.size() && glob[g] == '*') ++g;
    // The name is used up here, so whatever is left of the glob may only have been stars.
    return g == glob.size();
}

std::string Trim(const std::string& s) {
    const std::size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const std::size_t last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

bool EndsWithNoCase(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && EqualsNoCase(s.c_str() + (s.size() - tail.size()), tail.c_str());
}

// Lexically tidied, without a trailing "/" (the root keeps its own).
std::string Normal(const std::string& path) {
    std::string p = fs::path(path).lexically_normal().string();
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    // An empty path becomes ".", which SetDirectory turns down because it is not absolute.
    return p.empty() ? std::string(".") : p;
}

std::string Leaf(const std::string& path) { return fs::path(path).filename().string(); }

std::string Parent(const std::string& path) {
    const std::string parent = fs::path(path).parent_path().string();
    return parent.empty() ? std::string("/") : parent;
}

bool LessNoCase(const FileBrowserEntry& a, const FileBrowserEntry& b) {
    const std::string fa = FoldCase(a.name), fb = FoldCase(b.name);
    // Names equal but for case fall back to the exact spelling, which keeps their order fixed
    // between refreshes.
    return fa != fb ? fa < fb : a.name < b.name;
}

BrowseResult Refusal(std::string message) { return {BrowseOutcome::Refused, {}, std::move(message)}; }

}  // namespace

bool MatchesFilePattern(const std::string& name, const std::string& pattern) {
    if (Trim(pattern).empty()) return true;
    std::size_t start = 0;
    // With no ';' left, end becomes the pattern's size and start goes one past it, which ends the
    // loop after the last piece.
    while (start <= pattern.size()) {
        std::size_t end = pattern.find(';', start);
        if (end == std::string::npos) end = pattern.size();
        const std::string glob = Trim(pattern.substr(start, end - start));
        // "*.*" means every file, those without a dot too.
        if (!glob.empty() && (glob == "*.*" || GlobMatches(name, glob))) return true;
        start = end + 1;
    }
    return false;
}

// A relative initial folder is taken from the current directory. Each fallback is tried only when
// SetDirectory refused the one before.
FileBrowser::FileBrowser(const FileDialogRequest& request) : request_(request) {
    const std::string current = CurrentDirectory().value_or("/");
    std::string initial = request.initialDirectory;
    if (!initial.empty() && initial[0] != '/') initial = current + "/" + initial;
    if (initial.empty() || !SetDirectory(initial))
        if (!SetDirectory(current)) SetDirectory("/");
}

bool FileBrowser::SetDirectory(const std::string& path) {
    const std::string normal = Normal(path);
    // Refusing before anything is assigned keeps the old folder and its listing on failure.
    if (normal.empty() || normal[0] != '/' || !DirectoryExists(normal)) return false;
    // ResolvePath gives the spelling on disk, so the folder shown and the paths built from it use
    // the real case.
    directory_ = Normal(ResolvePath(normal));
    Refresh();
    return true;
}

void FileBrowser::Refresh() {
    entries_.clear();
    std::vector<FileBrowserEntry> folders, files;
    std::error_code ec;
    fs::directory_iterator it(directory_, ec), end;
    listFailed_ = static_cast<bool>(ec);
    // The error_code overloads report an unreadable folder through ec instead of throwing, and an
    // error while advancing ends the loop.
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        // An entry whose type cannot be read counts as neither folder nor file and is left out.
        std::error_code statError;
        if (it->is_directory(statError))  // links to folders are folders
            folders.push_back({name, true});
        else if (it->is_regular_file(statError) && MatchesFilePattern(name, request_.pattern))
            files.push_back({name, false});
    }
    if (ec) listFailed_ = true;
    std::sort(folders.begin(), folders.end(), LessNoCase);
    std::sort(files.begin(), files.end(), LessNoCase);
    if (directory_ != "/") entries_.push_back({"..", true});
    entries_.insert(entries_.end(), folders.begin(), folders.end());
    entries_.insert(entries_.end(), files.begin(), files.end());
}

bool FileBrowser::Enter(const std::string& folder) {
    if (folder == "..") return directory_ != "/" && SetDirectory(Parent(directory_));
    // Only a single component is taken, so a name with a separator cannot jump across several
    // levels.
    if (folder.empty() || folder == "." || folder.find('/') != std::string::npos) return false;
    return SetDirectory(directory_ + "/" + folder);
}

BrowseResult FileBrowser::Submit(const std::string& typedName) {
    const std::string name = Trim(typedName);
    if (name.empty()) return {};
    if (name.find_first_of("*?") != std::string::npos) return Refusal(name + "\nThe file name is not valid.");
    // Relative names start from the folder shown, not from the process's current directory.
    std::string full = Normal(name[0] == '/' ? name : directory_ + "/" + name);
    if (DirectoryExists(full)) {
        if (!SetDirectory(full)) return Refusal(full + "\nThe folder cannot be opened.");
        return {BrowseOutcome::OpenedFolder, directory_, {}};
    }
    // Normal has dropped the trailing "/" from full, so the typed name is what still tells that a
    // folder was meant.
    if (name.back() == '/')
        return Refusal(full + "\nThe folder does not exist.\nCheck the path and try again.");

    const std::string& ext = request_.defaultExtension;
    const std::string dotExt = ext.empty() ? std::string() : "." + ext;
    const bool hasDefaultExt = !dotExt.empty() && EndsWithNoCase(full, dotExt);

    if (request_.save) {
        // A save appends the extension whenever it is not already the ending: with "sav",
        // "game.txt" becomes "game.txt.sav" and "game.SAV" stays.
        if (!dotExt.empty() && !hasDefaultExt) full += dotExt;
        const std::string folder = Parent(full);
        if (!DirectoryExists(folder))
            return Refusal(folder + "\nThe folder does not exist.\nCheck the path and try again.");
        // Tested again because the appended extension may have made the name that of a folder.
        if (DirectoryExists(full)) return Refusal(Leaf(full) + "\nA folder of that name exists.\nChoose another name.");
        if (FileExists(full))
            return {BrowseOutcome::AskOverwrite, full, Leaf(full) + " already exists.\nDo you want to replace it?"};
        return {BrowseOutcome::Accept, full, {}};
    }

    // The exact name wins over the one with the extension added, so a file "game" is opened even
    // beside "game.sav".
    if (FileExists(full)) return {BrowseOutcome::Accept, ResolvePath(full), {}};
    if (!dotExt.empty() && !hasDefaultExt && FileExists(full + dotExt))
        return {BrowseOutcome::Accept, ResolvePath(full + dotExt), {}};
    if (request_.mustExist) return Refusal(Leaf(full) + "\nFile not found.\nCheck the file name and try again.");
    // A name without any extension gets the default one, as a save would.
    if (!dotExt.empty() && Leaf(full).find('.') == std::string::npos) full += dotExt;
    return {BrowseOutcome::Accept, full, {}};
}

}  // namespace platform
