// The scene-file decoder on arbitrary bytes: it must refuse or accept without
// a crash or a read past the data, and what it accepts must encode back to
// exactly the bytes it read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/formats/RecordIo.h"
#include "tools/formats/SceneFileCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kelc::SceneFile scene;
    std::string error;
    if (!kelc::DecodeSceneFile(data, size, &scene, &error)) return 0;
    kelc::RecordBytes bytes;
    kelc::TransferSceneFile(bytes, scene);
    if (bytes.Data().size() != size || !std::equal(bytes.Data().begin(), bytes.Data().end(), data)) std::abort();
    return 0;
}
