#pragma once
// Map bitmaps shared by every map that uses the same (file name, colour key)
// pair: one surface per pair, counted, freed when the last map lets go. File
// names compare with case. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/String.h"
#include "engine/platform/Surface.h"

struct BitmapCacheEntry {
    String fileName;
    std::unique_ptr<platform::Surface> surface;
    std::uint32_t colorKey = 0;
    std::uint32_t referenceCount = 0;
};

class BitmapCache {
public:
    // One more reference to the surface for the pair, loading it (from the
    // folder, through the map services) when no entry has it. A failed load
    // gives null and is not remembered, so a later acquire tries again.
    static platform::Surface* Acquire(const String& folder, const String& fileName, std::uint32_t colorKey);
    // One reference less; the surface is freed with its last reference. Null
    // (a map without a bitmap) does nothing.
    static void Release(const platform::Surface* surface);

    static std::size_t EntryCount();
    // The references held on a surface, 0 when the cache does not have it.
    static std::uint32_t ReferenceCount(const platform::Surface* surface);
    // Frees every entry (at exit, and between tests).
    static void Clear();

private:
    static std::vector<BitmapCacheEntry>& Entries();
};
