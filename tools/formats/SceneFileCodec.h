#pragma once
// Writing a scene file and decoding one back, both through the one layout of
// SceneFile.h. The decoder checks every count against the bytes left, refuses
// selector bytes other than 0 or 1, reports the first fault with its offset
// and insists on ending exactly at the end of the data.
#include <cstdint>
#include <string>

#include "tools/formats/SceneFile.h"

namespace kelc {

bool WriteSceneFile(const SceneFile& scene, const std::string& path, std::string* error);
bool DecodeSceneFile(const std::uint8_t* data, std::size_t size, SceneFile* out, std::string* error);

// Where the sprite-data block ends and the level block begins, from a decode.
std::uint32_t SpriteDataBlockSize(const SceneFile& scene);

std::string DescribeSceneFile(const SceneFile& scene);

}  // namespace kelc
