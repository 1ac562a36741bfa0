#pragma once
// Finds an installed font file for a face name, weight and slant through
// fontconfig, and keeps the loaded FreeType faces for the process.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

struct FontMatch {
    std::string path;
    std::int32_t index = 0;
    std::string family;
    std::int32_t weight = 400;  // OpenType scale: 400 normal, 700 bold
    bool italic = false;
};

// The best installed face for the request. A family that is not installed
// gives fontconfig's nearest substitute (metric-compatible faces stand in for
// the common Windows faces); nullopt only when nothing can be found at all.
std::optional<FontMatch> MatchFont(const char* family, std::int32_t weight, bool italic);

// A loaded FreeType face shared by every font made from the same file. The
// FreeType objects are used under FontLibraryLock().
class FontFace {
public:
    ~FontFace();
    void* Face() const { return face_; }  // FT_Face
    const FontMatch& Match() const { return match_; }

    // The face for a match, loaded once; null when FreeType cannot load it.
    static std::shared_ptr<FontFace> Load(const FontMatch& match);

private:
    FontFace() = default;
    void* face_ = nullptr;
    FontMatch match_;
};

// The process's FreeType library (FT_Library), created on first use.
void* FontLibrary();
// FreeType objects are not thread-safe; every use takes this lock.
class FontLibraryLock {
public:
    FontLibraryLock();
    ~FontLibraryLock();
    FontLibraryLock(const FontLibraryLock&) = delete;
    FontLibraryLock& operator=(const FontLibraryLock&) = delete;
};

}  // namespace platform
