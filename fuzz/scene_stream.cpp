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
#include <string>
#include <vector>

#include "fuzz/FuzzGame.h"

namespace {
// Between inputs the game rests on the second level (index 1), given a
// scene of a header alone: a level with nothing in it, so that leaving it
// and coming back to it cost little beside the input's own level (index 2).
constexpr std::uint32_t kRestLevel = 1;
constexpr std::uint32_t kInputLevel = 2;

void SwitchTo(std::uint32_t number) {
    TheGame->RequestLevelChange(static_cast<std::int32_t>(number));
    fuzz_game::RunDueSwitches();
}

void Rest() {
    try {
        SwitchTo(kRestLevel);
    } catch (const platform::FatalErrorRaised&) {
        fuzz_game::Fail("the empty level ended the program");
    }
    if (CurrentLevel != FindLevelByNumber(kRestLevel)) fuzz_game::Fail("the empty level did not start");
    fuzz_game::dialogs.ClearLog();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_game::PlainSchedule(argc, argv);
    fuzz_game::Start();
    if (const char* seed = std::getenv("QUORVEL_FUZZ_WRITE_SCENE")) {
        platform::Resource r;
        if (platform::FindResource("RCDATA", "FUZZSCENE", &r)) fuzz_game::WriteFile(seed, r.data, r.size);
    }
    kelc::SceneFile empty;
    empty.header = fuzz_game::FuzzScene().header;
    empty.header.behavior.clear();
    std::string error;
    const std::string scene = fuzz_game::folder + "/empty.scn";
    if (!kelc::WriteSceneFile(empty, scene, &error)) fuzz_game::Fail(error.c_str());
    platform::RegisterResource("RCDATA", "FUZZEMPTY", fuzz_game::ReadFile(scene));
    FindLevelByNumber(kRestLevel)->sceneFileName = "FUZZEMPTY";
    Rest();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    platform::RegisterResource("RCDATA", "FUZZSCENEINPUT", std::span<const std::uint8_t>(data, size));
    GameNode* level = FindLevelByNumber(kInputLevel);
    level->sceneFileName = "FUZZSCENEINPUT";
    bool started = false;
    try {
        SwitchTo(kInputLevel);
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
    } catch (const platform::FatalErrorRaised&) {
        fuzz_game::Fail("a saved level of a good scene ended the program");
    }
    Rest();
    level->sceneFileName = "FUZZSCENE";
    platform::UnregisterResource("RCDATA", "FUZZSCENEINPUT");
    return 0;
}
