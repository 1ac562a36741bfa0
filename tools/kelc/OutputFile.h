#pragma once
// Writing what the compiler makes.
#include <cstdint>
#include <string>
#include <vector>

namespace kelc {

// Writes the bytes unless the file holds them already (so its time stays and
// the build does not re-embed it); false with the fault in *error.
bool WriteFileIfChanged(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* error);

}  // namespace kelc
