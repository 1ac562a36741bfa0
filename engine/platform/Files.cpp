/*
 * Turns engine paths into host paths and does the basic file work on them. ResolvePath is the
 * centre: it converts the separators with ToHostPath and then finds the real spelling folder by
 * folder, and the functions taking engine paths call it before they touch the disk. ReadFileBytes
 * and IsRegularFile take host paths as they are, so their callers resolve first. Failures come
 * back as false or nullopt.
 */
#include "engine/platform/Files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform {

std::string FoldCase(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool EqualsNoCase(const char* a, const char* b) {
    // A null equals nothing, not even another null.
    if (!a || !b) return false;
    for (;; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
        // Both characters are equal here, so a zero means that both strings ended together.
        if (x == 0) return true;
    }
}

std::string ToHostPath(const std::string& enginePath) {
    std::string out = enginePath;
    for (char& c : out)
        if (c == '\\') c = '/';
    // Collapse the doubled separators that root + "\Sub\" concatenations make.
    std::string collapsed;
    collapsed.reserve(out.size());
    for (char c : out) {
        if (c == '/' && !collapsed.empty() && collapsed.back() == '/') continue;
        collapsed.push_back(c);
    }
    return collapsed;
}

namespace {

bool Exists(const std::string& p) {
    struct stat st;
    // stat follows links, so a link whose target is gone counts as missing.
    return ::stat(p.c_str(), &st) == 0;
}

// Finds an entry of folder `dir` whose name equals `name` without regard to case.
std::optional<std::string> MatchInFolder(const std::string& dir, const std::string& name) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return std::nullopt;
    std::optional<std::string> found;
    while (dirent* e = ::readdir(d)) {
        // The first match in the folder's own order wins, so among names that differ only in case
        // the choice is up to the file system.
        if (EqualsNoCase(e->d_name, name.c_str())) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

}  // namespace

// Tries the exact path first and walks the components only when that fails. With "saves" on disk,
// "\Saves\New.sav" for writing gives "/saves/New.sav"; for reading, a missing New.sav gives back
// "/Saves/New.sav" unresolved.
std::string ResolvePath(const std::string& enginePath, bool forWriting) {
    const std::string host = ToHostPath(enginePath);
    if (host.empty() || Exists(host)) return host;

    std::vector<std::string> parts;
    std::size_t start = 0;
    const bool absolute = host[0] == '/';
    if (absolute) start = 1;
    while (start <= host.size()) {
        std::size_t slash = host.find('/', start);
        if (slash == std::string::npos) slash = host.size();
        // Empty pieces, as after a trailing separator, are not components.
        if (slash > start) parts.push_back(host.substr(start, slash - start));
        start = slash + 1;
    }
    // A relative path starts empty, so that the result stays relative.
    std::string current = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        std::string candidate = current + parts[i];
        // An exact hit costs one stat; the folder is scanned only when that spelling is missing.
        if (!Exists(candidate) && parts[i] != "." && parts[i] != "..") {
            if (auto m = MatchInFolder(current.empty() ? "." : current, parts[i])) {
                candidate = current + *m;
            } else if (!(last && forWriting)) {
                return host;  // nothing matches: the caller's open reports it
            }
        }
        current = last ? candidate : candidate + "/";
    }
    return current;
}

bool DirectoryExists(const std::string& enginePath) {
    struct stat st;
    const std::string p = ResolvePath(enginePath);
    return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileExists(const std::string& enginePath) {
    struct stat st;
    const std::string p = ResolvePath(enginePath);
    return !p.empty() && ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool RemoveFile(const std::string& enginePath) {
    return std::remove(ResolvePath(enginePath).c_str()) == 0;
}

bool RenameFile(const std::string& fromEnginePath, const std::string& toEnginePath) {
    // The target is resolved for writing, as it may be new; one that exists under another case is
    // the file replaced.
    return std::rename(ResolvePath(fromEnginePath).c_str(), ResolvePath(toEnginePath, true).c_str()) == 0;
}

bool IsRegularFile(const std::string& hostPath) {
    struct stat st {};
    return ::stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& hostPath, std::size_t maxBytes) {
    std::FILE* f = std::fopen(hostPath.c_str(), "rb");
    if (!f) return std::nullopt;
    struct stat st {};
    std::optional<std::vector<std::uint8_t>> out;
    // The size and type come from the open file rather than from its name, so they describe the
    // file that is read. The limit is checked before the buffer is allocated.
    if (::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
        static_cast<std::uint64_t>(st.st_size) <= maxBytes) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
        // A short read gives nullopt, while an empty file gives an empty vector.
        if (std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size() && !std::ferror(f)) out = std::move(bytes);
    }
    std::fclose(f);
    return out;
}

bool CopyFile(const std::string& fromEnginePath, const std::string& toEnginePath) {
    const std::string from = ResolvePath(fromEnginePath);
    if (!IsRegularFile(from)) return false;
    std::FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return false;
    const std::string to = ResolvePath(toEnginePath, true);
    // In the target's own folder, because rename cannot move a file between file systems.
    const std::string temporary = to + ".tmp";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    bool ok = true;
    char buffer[65536];
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, in);
        if (n > 0 && std::fwrite(buffer, 1, n, out) != n) ok = false;
        // A short count means the end or an error, and ferror tells which. A source of exactly
        // 65536 bytes takes a second read that returns 0.
        if (n < sizeof buffer) {
            if (std::ferror(in)) ok = false;
            break;
        }
    }
    std::fclose(in);
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete contents.
    if (std::fflush(out) != 0 || ::fsync(::fileno(out)) != 0) ok = false;
    if (std::fclose(out) != 0) ok = false;
    // A copy cut short (a full disk) never takes the target's place.
    if (ok && std::rename(temporary.c_str(), to.c_str()) == 0) return true;
    std::remove(temporary.c_str());
    return false;
}

std::optional<std::string> CurrentDirectory() {
    // Doubled while getcwd reports ERANGE; eight tries go from 4096 up to 524288 bytes.
    std::vector<char> buf(4096);
    for (int tries = 0; tries < 8; ++tries) {
        if (::getcwd(buf.data(), buf.size())) return std::string(buf.data());
        if (errno != ERANGE) return std::nullopt;
        buf.resize(buf.size() * 2);
    }
    return std::nullopt;
}

bool IsPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return false;
    // Refused anywhere in the name, so "a..b" fails too.
    if (name.find("..") != std::string::npos) return false;
    return true;
}

}  // namespace platform
