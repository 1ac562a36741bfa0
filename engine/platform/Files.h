#pragma once
// Files and paths. The engine builds paths the Windows way, with "\" between
// folders ("\Data\", "\Art Assets\Actors\"); ToHostPath is the one place that
// turns them into host paths, and ResolvePath also matches each folder and file
// name without regard to case, as the content's paths expect (they were
// written for a file system that ignores case).
#include <cstdint>
#include <optional>
#include <string>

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
// Copies a file over another; false when it could not be read or written whole.
bool CopyFile(const std::string& fromEnginePath, const std::string& toEnginePath);

// The process's current directory; nullopt when it cannot be had.
std::optional<std::string> CurrentDirectory();

// True when a name from data is a plain file name: no folder separator and no
// "..", so that it cannot steer a read outside the folder it is appended to.
bool IsPlainFileName(const std::string& name);

}  // namespace platform
