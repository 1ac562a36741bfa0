#include "engine/platform/FontMatcher.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

namespace platform {
namespace {

std::recursive_mutex& Mutex() {
    static std::recursive_mutex m;
    return m;
}

struct Library {
    FT_Library library = nullptr;
    Library() {
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }
    ~Library() {
        if (library) FT_Done_FreeType(library);
    }
};

Library& TheLibrary() {
    static Library lib;
    return lib;
}

// Faces stay loaded while a font uses them; the cache holds weak references.
std::map<std::pair<std::string, std::int32_t>, std::weak_ptr<FontFace>>& FaceCache() {
    static std::map<std::pair<std::string, std::int32_t>, std::weak_ptr<FontFace>> cache;
    return cache;
}

// Initialises fontconfig once and releases its configuration at exit.
bool InitFontconfig() {
    static const bool ready = [] {
        if (!FcInit()) return false;
        std::atexit([] { FcFini(); });
        return true;
    }();
    return ready;
}

std::optional<FontMatch> MatchWithFontconfig(const char* family, std::int32_t weight, bool italic) {
    if (!InitFontconfig()) return std::nullopt;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return std::nullopt;
    if (family && *family) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!found) return std::nullopt;
    std::optional<FontMatch> match;
    FcChar8* file = nullptr;
    if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file) {
        FontMatch m;
        m.path = reinterpret_cast<const char*>(file);
        int index = 0;
        if (FcPatternGetInteger(found, FC_INDEX, 0, &index) == FcResultMatch) m.index = index;
        FcChar8* fam = nullptr;
        if (FcPatternGetString(found, FC_FAMILY, 0, &fam) == FcResultMatch && fam)
            m.family = reinterpret_cast<const char*>(fam);
        int w = FC_WEIGHT_REGULAR;
        if (FcPatternGetInteger(found, FC_WEIGHT, 0, &w) == FcResultMatch) m.weight = FcWeightToOpenType(w);
        int slant = FC_SLANT_ROMAN;
        if (FcPatternGetInteger(found, FC_SLANT, 0, &slant) == FcResultMatch) m.italic = slant != FC_SLANT_ROMAN;
        match = std::move(m);
    }
    FcPatternDestroy(found);
    return match;
}

}  // namespace

void* FontLibrary() { return TheLibrary().library; }

FontLibraryLock::FontLibraryLock() { Mutex().lock(); }
FontLibraryLock::~FontLibraryLock() { Mutex().unlock(); }

std::optional<FontMatch> MatchFont(const char* family, std::int32_t weight, bool italic) {
    FontLibraryLock lock;
    if (weight <= 0) weight = 400;
    if (auto m = MatchWithFontconfig(family, weight, italic)) return m;
    // A configuration that knows nothing of the family still has some face.
    return MatchWithFontconfig("sans-serif", weight, italic);
}

FontFace::~FontFace() {
    FontLibraryLock lock;
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
}

std::shared_ptr<FontFace> FontFace::Load(const FontMatch& match) {
    FontLibraryLock lock;
    auto key = std::make_pair(match.path, match.index);
    auto& cache = FaceCache();
    if (auto it = cache.find(key); it != cache.end()) {
        if (auto alive = it->second.lock()) return alive;
    }
    FT_Library library = static_cast<FT_Library>(FontLibrary());
    if (!library) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library, match.path.c_str(), match.index, &face) != 0 || !face) return nullptr;
    if (!FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        return nullptr;
    }
    std::shared_ptr<FontFace> loaded(new FontFace());
    loaded->face_ = face;
    loaded->match_ = match;
    cache[key] = loaded;
    return loaded;
}

}  // namespace platform
