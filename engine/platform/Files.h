#pragma once
// Files and paths. The engine builds paths the Windows way, with "\" between
// folders ("\Data\", "\Art Assets\Actors\"); ToHostPath is the one place that
// turns them into host paths, and ResolvePath also matches each folder and file
// name without regard to case, as the content's paths expect (they were
// written for a file system that ignores case).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// ASCII case folding (to upper case); the engine's names are ASCII.
std::string FoldCase(const std::string& s);
bool EqualsNoCase(const char* a, const char* b);

// "\" becomes "/"; nothing else changes.
std::string ToHostPath(const std::string& enginePath);

// The host path of an engine path. When the exact path does not exist, each
// component is matched without regard to case against what the folders hold.
// For writing, the last component need not exist (its folder is resolved).
std::string ResolvePath(const std::string& enginePath, bool forWriting = false);

bool DirectoryExists(const std::string& enginePath);
bool FileExists(const std::string& enginePath);
bool RemoveFile(const std::string& enginePath);
// Replaces `to` by `from` in one step (the way a finished temporary file takes
// the place of the file it stands for); false when that failed.
bool RenameFile(const std::string& fromEnginePath, const std::string& toEnginePath);
// Copies a file over another, through a temporary file that takes the
// target's place only once it is written whole: false (and the target as it
// was) when the source could not be read or the copy not written.
bool CopyFile(const std::string& fromEnginePath, const std::string& toEnginePath);

// The whole of a regular file at a host path; nullopt for a missing or
// unreadable file, a folder, a device, or a file longer than maxBytes.
// Never throws.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& hostPath, std::size_t maxBytes);
// Whether a host path names a regular file (not a folder or a device).
bool IsRegularFile(const std::string& hostPath);

// The process's current directory; nullopt when it cannot be had.
std::optional<std::string> CurrentDirectory();

// True when a name from data is a plain file name: no folder separator and no
// "..", so that it cannot steer a read outside the folder it is appended to.
bool IsPlainFileName(const std::string& name);

}  // namespace platform
