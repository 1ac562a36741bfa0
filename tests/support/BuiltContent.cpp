/*
 * Reads the content build's manifest and the files it names into one list, built on first use, and
 * registers or unregisters entries of that list with the platform. The pointers handed out point
 * into this list, which does not change once built, so they hold for the rest of the process.
 */
#include "support/BuiltContent.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/platform/ResourcePack.h"

const std::vector<BuiltResource>& BuiltContent() {
    static const std::vector<BuiltResource> content = [] {
        std::vector<BuiltResource> all;
        std::ifstream manifest(std::string(QUORVEL_CONTENT_DIR) + "/content.manifest");
        std::string type, name, path;
        for (std::string line; std::getline(manifest, line);) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream fields(line);
            // The path is the rest of the line, so it may hold spaces: "RCDATA A /my dir/a" gives
            // "/my dir/a". A line with fewer than three fields is skipped.
            if (!(fields >> type >> name) || !std::getline(fields >> std::ws, path)) continue;
            std::ifstream in(path, std::ios::binary);
            all.push_back({type, name, std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {})});
        }
        return all;
    }();
    return content;
}

std::vector<const BuiltResource*> RegisterBuiltContent(const std::vector<std::string>& types) {
    std::vector<const BuiltResource*> registered;
    for (const BuiltResource& r : BuiltContent()) {
        if (!types.empty() && std::find(types.begin(), types.end(), r.type) == types.end()) continue;
        platform::RegisterResource(r.type.c_str(), r.name.c_str(), r.bytes);
        registered.push_back(&r);
    }
    return registered;
}

void UnregisterBuiltContent(const std::vector<const BuiltResource*>& registered) {
    for (const BuiltResource* r : registered) platform::UnregisterResource(r->type.c_str(), r->name.c_str());
}
