#pragma once
// Saving a node into bytes and loading it back, through a temporary file.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Stream.h"
#include "support/TempDir.h"

inline std::vector<std::uint8_t> SavedBytes(const node& object) {
    TempDir dir;
    const std::string path = dir / "record.bin";
    {
        Stream out(path.c_str(), 1);
        object.Save(out);
        EXPECT_TRUE(out.Close());
    }
    return dir.Read("record.bin");
}

// Loads the bytes into the object; true when the stream did not fail.
inline bool LoadBytes(node& object, const std::vector<std::uint8_t>& bytes) {
    auto in = Stream::FromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    object.Load(*in);
    return !in->Failed();
}
