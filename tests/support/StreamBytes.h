#pragma once
// Writes through a real file Stream and hands back the bytes, or reads bytes
// back through a memory Stream: the two ways tests look at stream records.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Stream.h"
#include "support/TempDir.h"

inline std::vector<unsigned char> WrittenBytes(const std::function<void(Stream&)>& write) {
    TempDir dir;
    const std::string path = dir / "out.bin";
    {
        Stream s(path.c_str(), 1);
        write(s);
        if (!s.Close()) return {};
    }
    return dir.Read("out.bin");
}

inline std::unique_ptr<Stream> ReaderOver(const std::vector<unsigned char>& bytes) {
    return Stream::FromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}
