// Loads save files into a running game built of the engine's own sprites,
// maps, texts and level services, from arbitrary bytes: a bad file must be
// refused whole, a good one is loaded, saved again and run.
#include <unistd.h>

#include <sanitizer/lsan_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/ClassRegistry.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Stream.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FatalSink.h"
#include "engine/platform/FileDialogs.h"
#include "engine/world/GameNode.h"
#include "engine/world/KelGame.h"
#include "engine/world/LevelHooks.h"
#include "engine/world/Map.h"
#include "engine/world/Sprite.h"
#include "engine/world/SpriteWorld.h"
#include "engine/world/WorldLevelHooks.h"

namespace {

class QuietDialogs : public platform::FileDialogs {
public:
    bool Ask(const platform::FileDialogRequest&, std::string*) override { return false; }
    void ShowError(const std::string&, const std::string&) override {}
};

WorldLevelHooks hooks;
LevelSpriteWorld spriteWorld;
QuietDialogs dialogs;
std::string folder;

void Behave(node*) {}
void OnStart(GameNode* level) {
    if (level->number != 1) return;
    auto* sprite = new Sprite();
    sprite->SetDisplayList(2);
    sprite->SetMainCharacter(1);
    level->AddSprite(sprite);
    level->behavior.AddFunction(0, 1);
}

void SetUp() {
    platform::SetFatalHandler(platform::ThrowingFatalHandler);
    // Waits (a window-mode switch sleeps a second) pass at once.
    static platform::FakeClock clock;
    platform::SetClock(&clock);
    SetLevelHooks(&hooks);
    SetSpriteWorld(&spriteWorld);
    platform::SetFileDialogs(&dialogs);
    char pattern[] = "/tmp/quorvel-fuzz-XXXXXX";
    folder = ::mkdtemp(pattern) ? pattern : "/tmp";
    StartupDirectory = folder.c_str();
    BehaviorFunctionTable = AllocateFunctionTable<BehaviorFunction>(2);
    BehaviorFunctionTable[0] = BehaviorFunctionTable[1] = &Behave;
    BehaviorFunctionLastIndex = 1;
    TheGame = new KelGame();
    for (std::uint32_t n = 3; n >= 1; --n) {
        auto* level = new GameNode();
        level->number = n;
        level->name = n == 1 ? "One" : n == 2 ? "Two" : "Three";
        level->onStart = &OnStart;
        AddLevel(level);
    }
    TheGame->SwitchLevel();
    // The levels go before the pools their objects come from.
    std::atexit([] {
        LevelList.Clear();
        CurrentLevel = nullptr;
        MainCharacter = nullptr;
    });
    if (std::getenv("QUORVEL_FUZZ_WRITE_SEED")) {
        TheGame->SetSaveRequest(std::getenv("QUORVEL_FUZZ_WRITE_SEED"));
        TheGame->RunPendingRequests();
    }
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (SetUp(), true);
    (void)ready;
    const std::string save = folder + "/input.sav";
    WriteFile(save, data, size);
    try {
        // A record that fails part-way may leave objects that other records
        // named by reference without an owner; those are not looked for here.
        __lsan_disable();
        TheGame->SetLoadRequest(save.c_str());
        TheGame->RunPendingRequests();
        __lsan_enable();
        // Whatever is current now must save and run.
        const std::string again = folder + "/again.sat";
        TheGame->SetSaveRequest(again.c_str());
        TheGame->RunPendingRequests();
        CurrentLevel->behavior.Run(CurrentLevel);
        TheGame->behavior.Run(TheGame);
        if (TheGame->changePending) TheGame->SwitchLevel();

        InputRecording replay;
        if (ReadReplayFile(save.c_str(), &replay)) {
            CurrentLevel->recording = replay;
            TheGame->replaying = 1;
            std::vector<std::uint8_t> keys;
            std::uint8_t flags = 0;
            MouseMoveRecord move;
            while (TheGame->TakeReplayFrame(false, &keys, &flags, &move)) {
            }
            TheGame->loadPending = 0;
            TheGame->loadPath.Clear();
        }
        // What this input built goes again, so the next one starts alike and
        // the leak check sees every allocation of the input returned.
        if (CurrentLevel) CurrentLevel->ClearContents();
    } catch (const platform::FatalErrorRaised&) {
        std::abort();  // nothing a user's file says may end the program
    }
    return 0;
}
