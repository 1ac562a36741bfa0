/*
 * Picks a font file through fontconfig and loads it through FreeType, with the lookups and loads
 * serialised by one process-wide lock. A caller asks MatchFont for a file and passes the result to
 * FontFace::Load, which hands out shared faces. Matches are cached by request and faces by file
 * and index; the face cache does not keep a face alive, so the last user's release frees it.
 */
#include "engine/platform/FontMatcher.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>

namespace platform {
namespace {

// The library, its lock and the face cache live to the very end: fonts held
// by static objects may be released after every other static is gone.
std::recursive_mutex& Mutex() {
    // Recursive, because a thread that holds FontLibraryLock may call Load or drop the last
    // reference to a face, and both take the lock again.
    static auto* m = new std::recursive_mutex;
    return *m;
}

struct Library {
    FT_Library library = nullptr;
    Library() {
        // A failed start leaves null, which Load checks before using the library.
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }
};

Library& TheLibrary() {
    static auto* lib = new Library;
    return *lib;
}

// Faces stay loaded while a font uses them; the cache holds weak references.
std::map<std::pair<std::string, std::int32_t>, std::weak_ptr<FontFace>>& FaceCache() {
    static auto* cache = new std::map<std::pair<std::string, std::int32_t>, std::weak_ptr<FontFace>>;
    return *cache;
}

// Initialises fontconfig once and releases its configuration at exit.
bool InitFontconfig() {
    // The static runs once even with several threads, and a failure is remembered rather than
    // retried.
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
    // fontconfig has its own weight scale, so OpenType weights are converted here and back again
    // for the result: 400 is its 80 and 700 its 200.
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must come before FcFontMatch, which expects the configuration's rules and
    // the defaults to be filled in already.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!found) return std::nullopt;
    std::optional<FontMatch> match;
    // The strings read below belong to found, so they are copied into the match before found is
    // destroyed.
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
        // Oblique counts as italic, as anything but roman does.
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
    // Done before the key is built, so that 0 and 400 share one entry.
    if (weight <= 0) weight = 400;
    // Texts rebuild their fonts on every font setter: matches are remembered.
    static std::map<std::tuple<std::string, std::int32_t, bool>, std::optional<FontMatch>> cache;
    auto key = std::make_tuple(std::string(family ? family : ""), weight, italic);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::optional<FontMatch> m = MatchWithFontconfig(family, weight, italic);
    // A configuration that knows nothing of the family still has some face.
    if (!m) m = MatchWithFontconfig("sans-serif", weight, italic);
    // Cleared whole instead of by age, which keeps it to 257 entries at most. Failed matches are
    // stored too, so they are not looked up again.
    if (cache.size() > 256) cache.clear();
    cache.emplace(std::move(key), m);
    return m;
}

FontFace::~FontFace() {
    FontLibraryLock lock;
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
}

std::shared_ptr<FontFace> FontFace::Load(const FontMatch& match) {
    FontLibraryLock lock;
    // The index is part of the key because one font collection file holds several faces.
    auto key = std::make_pair(match.path, match.index);
    auto& cache = FaceCache();
    if (auto it = cache.find(key); it != cache.end()) {
        // An expired entry falls through, and the new face takes its place below.
        if (auto alive = it->second.lock()) return alive;
    }
    FT_Library library = static_cast<FT_Library>(FontLibrary());
    if (!library) return nullptr;
    FT_Face face = nullptr;
    if (FT_New_Face(library, match.path.c_str(), match.index, &face) != 0 || !face) return nullptr;
    // Bitmap-only faces are refused, and the face is freed here because no FontFace owns it yet.
    if (!FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        return nullptr;
    }
    // The constructor is private, so make_shared cannot reach it.
    std::shared_ptr<FontFace> loaded(new FontFace());
    loaded->face_ = face;
    loaded->match_ = match;
    cache[key] = loaded;
    return loaded;
}

}  // namespace platform
