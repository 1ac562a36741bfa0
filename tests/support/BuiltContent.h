#pragma once
// What the content build made (game file, scenes, bitmaps, sounds), as its
// manifest lists it, for tests that register it as the executable embeds it.
#include <cstdint>
#include <string>
#include <vector>

struct BuiltResource {
    std::string type, name;
    std::vector<std::uint8_t> bytes;
};

// Every resource of the build; read once a process.
const std::vector<BuiltResource>& BuiltContent();

// Registers the built resources of these types (every type when none is
// given) and returns them, so that the caller can unregister them.
std::vector<const BuiltResource*> RegisterBuiltContent(const std::vector<std::string>& types = {});
void UnregisterBuiltContent(const std::vector<const BuiltResource*>& registered);
