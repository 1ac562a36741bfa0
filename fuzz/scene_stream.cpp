// A whole scene file from arbitrary bytes, as one stream: the sprite-data
// block, then the level block, read by the game's level callbacks when the
// program starts the level. Bad data ends in the corrupt-scene report (our
// own content is trusted to be right), never in an overrun, a hang or a
// leak; a level that starts runs frames, and saves, loads and saves again to
// the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "fuzz/FuzzGame.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_game::Start();
    if (const char* seed = std::getenv("QUORVEL_FUZZ_WRITE_SCENE")) {
        platform::Resource r;
        if (platform::FindResource("RCDATA", "FUZZSCENE", &r)) fuzz_game::WriteFile(seed, r.data, r.size);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    platform::RegisterResource("RCDATA", "FUZZSCENEINPUT", std::span<const std::uint8_t>(data, size));
    GameNode* level = FindLevelByNumber(2);
    level->sceneFileName = "FUZZSCENEINPUT";
    bool started = false;
    try {
        TheGame->RequestLevelChange(2);
        fuzz_game::RunDueSwitches();
        started = CurrentLevel == level;
    } catch (const platform::FatalErrorRaised&) {
    }
    try {
        if (started) {
            fuzz_game::RunFrames(2);
            const std::vector<std::uint8_t> saved = fuzz_game::Save();
            const std::string path = fuzz_game::folder + "/scene.sat";
            fuzz_game::WriteFile(path, saved.data(), saved.size());
            if (!fuzz_game::Load(path)) fuzz_game::Fail("a level the scene made does not load from its own save");
            if (fuzz_game::Save() != saved) fuzz_game::Fail("a level the scene made saves otherwise after a load");
        }
        fuzz_game::Reset();
    } catch (const platform::FatalErrorRaised&) {
        fuzz_game::Fail("a saved level of a good scene ended the program");
    }
    level->sceneFileName = "FUZZSCENE";
    platform::UnregisterResource("RCDATA", "FUZZSCENEINPUT");
    return 0;
}
