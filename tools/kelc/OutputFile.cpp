/*
 * Reads the target back whole and compares it with the new bytes, then truncates and rewrites it
 * only if they differ or it cannot be opened.
 */
#include "tools/kelc/OutputFile.h"

#include <fstream>
#include <iterator>

namespace kelc {

bool WriteFileIfChanged(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (in) {
        const std::vector<std::uint8_t> old((std::istreambuf_iterator<char>(in)), {});
        if (old == bytes) return true;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing brings buffered write errors out here; a failed open shows in the same test.
    if (!out.flush()) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace kelc
