// A replay as the user loads it (F8): a recording (".rep") and its companion
// state save (".sar") from arbitrary bytes, the first four giving the
// recording's length. A bad pair is refused and changes nothing; a good one
// replays its frames through the program's polls and, at its end, puts the
// game back exactly where it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/BufferedInput.h"
#include "engine/platform/KeyCodes.h"
#include "fuzz/FuzzGame.h"

namespace {
// A recording of a few frames of play in level 1 and its companion, as the
// seed of the corpus.
void WriteSeed(const char* path) {
    TheGame->StartRecording();
    fuzz_game::RunFrames(1);  // the start save
    auto& input = platform::SystemInput();
    for (int f = 0; f < 12; ++f) {
        input.PushMouseMotion(f % 5 - 2, f % 3 - 1);
        if (f == 4) input.PushButton(0, true);
        if (f == 5) input.PushButton(0, false);
        input.PushKey(platform::keys::Space, f % 4 == 0);
        fuzz_game::RunFrames(1);
    }
    TheGame->StopRecording();
    const std::string rep = fuzz_game::folder + "/seed.rep";
    if (!TheGame->SaveReplay(rep.c_str())) fuzz_game::Fail("the seed replay was not written");
    const auto recording = fuzz_game::ReadFile(rep), companion = fuzz_game::ReadFile(fuzz_game::folder + "/seed.sar");
    std::vector<std::uint8_t> seed(4);
    const auto n = static_cast<std::uint32_t>(recording.size());
    std::memcpy(seed.data(), &n, 4);
    seed.insert(seed.end(), recording.begin(), recording.end());
    seed.insert(seed.end(), companion.begin(), companion.end());
    fuzz_game::WriteFile(path, seed.data(), seed.size());
    fuzz_game::Reset();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz_game::PlainSchedule(argc, argv);
    fuzz_game::Start();
    if (const char* seed = std::getenv("QUORVEL_FUZZ_WRITE_PAIR")) WriteSeed(seed);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4 || size > (1u << 20)) return 0;
    std::uint32_t repSize = 0;
    std::memcpy(&repSize, data, 4);
    if (repSize > size - 4) repSize = static_cast<std::uint32_t>(size - 4);
    const std::string rep = fuzz_game::folder + "/pair.rep", sar = fuzz_game::folder + "/pair.sar";
    fuzz_game::WriteFile(rep, data + 4, repSize);
    fuzz_game::WriteFile(sar, data + 4 + repSize, size - 4 - repSize);
    try {
        // Each input starts from level 1 as it started.
        TheGame->StartReplayFromFile(rep.c_str(), (size & 1) != 0);
        if (!TheGame->replaying) {
            fuzz_game::ExpectBase("a refused replay changed the game");
            fuzz_game::dialogs.ClearLog();
            return 0;
        }
        // The return save, the companion, then the recorded frames; a long
        // recording is ended with the replay's end key.
        for (int frame = 0; frame < 200 && TheGame->replaying; ++frame) {
            if (frame == 64) platform::SystemInput().PushKey(platform::keys::F4, true);
            fuzz_game::RunFrames(1);
        }
        if (TheGame->replaying) fuzz_game::Fail("a replay did not end");
        // The next frame begins by loading the return save: the game is then
        // exactly where it was, level 1 as it started, for the next input.
        TheGame->RunPendingRequests();
        platform::SystemInput().PushKey(platform::keys::F4, false);
        if (!fuzz_game::dialogs.Errors().empty()) fuzz_game::Fail(fuzz_game::dialogs.Errors()[0].second.c_str());
        fuzz_game::ExpectBase("a replay's end did not put the game back as it was");
    } catch (const platform::FatalErrorRaised&) {
        fuzz_game::Fail("a user's replay ended the program");
    }
    return 0;
}
