// The game-file decoder on arbitrary bytes: it must refuse or accept without
// a crash or a read past the data, and what it accepts must encode back to
// exactly the bytes it read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/formats/GameFileCodec.h"
#include "tools/formats/RecordIo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kelc::GameFile game;
    std::string error;
    if (!kelc::DecodeGameFile(data, size, &game, &error)) return 0;
    kelc::CountGameFile(game);
    kelc::RecordBytes bytes;
    kelc::TransferGameFile(bytes, game);
    if (bytes.Data().size() != size || !std::equal(bytes.Data().begin(), bytes.Data().end(), data)) std::abort();
    return 0;
}
