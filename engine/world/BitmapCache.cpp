/*
 * Hands out shared surfaces and counts their users. Each successful Acquire needs one Release: the
 * count starts at 1 on loading and the entry goes when it reaches 0. The folder is used for
 * loading only, not for matching.
 */
#include "engine/world/BitmapCache.h"

#include "engine/world/MapServices.h"

std::vector<BitmapCacheEntry>& BitmapCache::Entries() {
    static std::vector<BitmapCacheEntry> entries;
    return entries;
}

platform::Surface* BitmapCache::Acquire(const String& folder, const String& fileName, std::uint32_t colorKey) {
    auto& entries = Entries();
    for (auto& e : entries) {
        if (e.colorKey == colorKey && e.fileName == fileName) {
            ++e.referenceCount;
            return e.surface.get();
        }
    }
    std::unique_ptr<platform::Surface> surface = GetMapServices().LoadBitmapSurface(folder, fileName, colorKey);
    if (!surface) return nullptr;
    BitmapCacheEntry entry;
    entry.fileName = fileName;
    entry.surface = std::move(surface);
    entry.colorKey = colorKey;
    entry.referenceCount = 1;
    entries.push_back(std::move(entry));
    // The surface is a separate heap object, so this pointer stays good when the vector grows or
    // an erase moves its entries.
    return entries.back().surface.get();
}

void BitmapCache::Release(const platform::Surface* surface) {
    if (!surface) return;
    auto& entries = Entries();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->surface.get() != surface) continue;
        if (--it->referenceCount == 0) entries.erase(it);
        return;
    }
}

std::size_t BitmapCache::EntryCount() { return Entries().size(); }

std::uint32_t BitmapCache::ReferenceCount(const platform::Surface* surface) {
    if (!surface) return 0;
    for (const auto& e : Entries())
        if (e.surface.get() == surface) return e.referenceCount;
    return 0;
}

// Counts are ignored here, so surfaces acquired earlier must not be used afterwards.
void BitmapCache::Clear() { Entries().clear(); }
