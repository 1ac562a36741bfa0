#pragma once
// Every resource the content build made (game file, scenes, bitmaps, sounds),
// registered as the game's executable embeds them; the type and name of each
// for letting them go again.
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/ResourcePack.h"

inline std::vector<std::pair<std::string, std::string>> RegisterBuiltContent() {
    std::vector<std::pair<std::string, std::string>> registered;
    std::ifstream manifest(std::string(QUORVEL_CONTENT_DIR) + "/content.manifest");
    std::string type, name, path;
    for (std::string line; std::getline(manifest, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        if (!(fields >> type >> name) || !std::getline(fields >> std::ws, path)) continue;
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
        platform::RegisterResource(type.c_str(), name.c_str(), bytes);
        registered.emplace_back(type, name);
    }
    return registered;
}

inline void UnregisterBuiltContent(const std::vector<std::pair<std::string, std::string>>& registered) {
    for (const auto& [type, name] : registered) platform::UnregisterResource(type.c_str(), name.c_str());
}
