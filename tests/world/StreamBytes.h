#pragma once
// Writes through a real file Stream and hands back the bytes, and reads
// bytes back through a memory Stream.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Stream.h"
#include "support/TempDir.h"

inline std::vector<unsigned char> WriteToBytes(const std::function<void(Stream&)>& write) {
    TempDir dir;
    const std::string path = dir / "out.bin";
    {
        Stream out(path.c_str(), 1);
        write(out);
        out.Close();
    }
    return dir.Read("out.bin");
}

inline std::unique_ptr<Stream> ReadFromBytes(const std::vector<unsigned char>& bytes) {
    return Stream::FromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}
