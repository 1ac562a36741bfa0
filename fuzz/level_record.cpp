// The level record of a save from arbitrary bytes, behind the envelope of a
// good save (its tag, the game block and the level index), so that every
// mutation lands in the record: loaded through KelGame into the running game,
// refused whole or taken whole, saved back to the same bytes and run.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/FuzzGame.h"
#include "game/GameVariables.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_game::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    const std::size_t envelope = 7 + kGameVariableBlockBytes + 4;
    std::vector<std::uint8_t> file(fuzz_game::baseSave.begin(), fuzz_game::baseSave.begin() + envelope);
    file.insert(file.end(), data, data + size);
    fuzz_game::LoadSave(file.data(), file.size());
    return 0;
}
