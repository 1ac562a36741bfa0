// Save files from arbitrary bytes, loaded through KelGame into the running
// game as the user's F6 loads them: a bad file is refused whole and changes
// nothing; a good one is taken whole, saves back to the same bytes and runs.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzGame.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_game::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    fuzz_game::LoadSave(data, size);
    return 0;
}
