/*
 * Keeps two maps of resources under one lock: the entries of the generated table, indexed when the
 * store is first used, and those registered at run time. Lookups fold type and name into a single
 * key and try the run-time map first, so a registration hides an embedded resource of the same key
 * until it is removed.
 */
#include "engine/platform/ResourcePack.h"

#include <map>
#include <memory>
#include <mutex>

#include "engine/platform/Files.h"

// Every executable links exactly one generated pack that defines these.
extern "C" const platform::ResourceEntry quorvel_resource_table[];
extern "C" const std::size_t quorvel_resource_count;

namespace platform {
namespace {

// The line break keeps the parts apart: without it, type "AB" with name "C" and type "A" with name
// "BC" would share a key.
std::string Key(const char* type, const char* name) {
    return FoldCase(type ? type : "") + '\n' + FoldCase(name ? name : "");
}

struct Store {
    std::mutex lock;
    std::map<std::string, const ResourceEntry*> embedded;
    std::map<std::string, std::pair<std::string, std::vector<std::uint8_t>>> added;

    Store() {
        for (std::size_t i = 0; i < quorvel_resource_count; ++i) {
            const ResourceEntry& e = quorvel_resource_table[i];
            // Of two table entries with equal keys the first stays, as emplace does not overwrite.
            embedded.emplace(Key(e.type, e.name), &e);
        }
    }
};

Store& GetStore() {
    static Store store;
    return store;
}

}  // namespace

bool FindResource(const char* type, const char* name, Resource* out) {
    if (!type || !name) return false;
    Store& s = GetStore();
    std::lock_guard<std::mutex> guard(s.lock);
    const std::string key = Key(type, name);
    if (auto it = s.added.find(key); it != s.added.end()) {
        if (out) {
            out->data = it->second.second.data();
            out->size = it->second.second.size();
        }
        return true;
    }
    if (auto it = s.embedded.find(key); it != s.embedded.end()) {
        if (out) {
            out->data = it->second->begin;
            out->size = static_cast<std::size_t>(it->second->end - it->second->begin);
        }
        return true;
    }
    return false;
}

bool HasResource(const char* type, const char* name) { return FindResource(type, name, nullptr); }

void RegisterResource(const char* type, const char* name, std::span<const std::uint8_t> bytes) {
    Store& s = GetStore();
    std::lock_guard<std::mutex> guard(s.lock);
    auto& slot = s.added[Key(type, name)];
    slot.first = name;
    slot.second.assign(bytes.begin(), bytes.end());
}

void UnregisterResource(const char* type, const char* name) {
    Store& s = GetStore();
    std::lock_guard<std::mutex> guard(s.lock);
    // Only the run-time map is touched: an embedded resource hidden until now is found again, and
    // an unknown key changes nothing.
    s.added.erase(Key(type, name));
}

std::vector<std::string> ListResources(const char* type) {
    Store& s = GetStore();
    std::lock_guard<std::mutex> guard(s.lock);
    // With the line break in the prefix, "WAV" does not list the resources of "WAVE".
    const std::string prefix = FoldCase(type) + '\n';
    std::vector<std::string> names;
    // Hidden entries are left out here, since the second loop lists them in their registered
    // spelling.
    for (const auto& [key, entry] : s.embedded)
        if (key.compare(0, prefix.size(), prefix) == 0 && !s.added.count(key)) names.emplace_back(entry->name);
    for (const auto& [key, value] : s.added)
        if (key.compare(0, prefix.size(), prefix) == 0) names.push_back(value.first);
    return names;
}

}  // namespace platform
