// Feeds arbitrary bytes to the game-variable block reader of the save files:
// a refused block leaves every value as it was, a taken one saves back as
// it was read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/core/Stream.h"
#include "game/GameVariables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    SetInitialGameVariables();
    std::uint32_t before[kGameVariableCount];
    CopyGameVariablesToBlock(before);
    auto stream = Stream::FromMemory(data, static_cast<std::uint32_t>(size));
    LoadGameVariables(*stream);
    std::uint32_t after[kGameVariableCount];
    CopyGameVariablesToBlock(after);
    if (stream->Failed()) {
        for (int i = 0; i < kGameVariableCount; ++i)
            if (before[i] != after[i]) std::abort();
    } else if (size < sizeof after || std::memcmp(after, data, sizeof after) != 0) {
        std::abort();
    }
    return 0;
}
