#pragma once
// Resources embedded in the executable at build time (see cmake/ResourcePack.cmake),
// looked up by type ("RCDATA", "BITMAP", "WAVE", "midi", ...) and name without
// regard to case, as the engine's data names them ("KelGame" finds "KELGAME").
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

// One entry of a generated pack table; [begin, end) are the resource's bytes.
struct ResourceEntry {
    const char* type;
    const char* name;
    const unsigned char* begin;
    const unsigned char* end;
};

// A found resource: its bytes stay valid for the whole process.
struct Resource {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// Finds a resource; false when the executable has none of that type and name.
bool FindResource(const char* type, const char* name, Resource* out);
bool HasResource(const char* type, const char* name);

// Adds a resource at run time (tests, fuzz targets, tools). The bytes are copied.
// A later registration of the same type and name replaces the earlier one.
void RegisterResource(const char* type, const char* name, std::span<const std::uint8_t> bytes);
void UnregisterResource(const char* type, const char* name);

// Names of every resource of a type, as the pack spells them.
std::vector<std::string> ListResources(const char* type);

}  // namespace platform
