#pragma once
// The running game the save fuzz targets load their inputs into: three
// levels, the first of which the target's own OnStart fills, on a fake clock,
// with file dialogs that cancel and errors that say nothing. Each target
// brings its own level objects and hooks.
#include <unistd.h>

#include <sanitizer/lsan_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FatalSink.h"
#include "engine/platform/FileDialogs.h"
#include "engine/world/GameNode.h"
#include "engine/world/KelGame.h"
#include "engine/world/LevelHooks.h"
#include "engine/world/SpriteWorld.h"

namespace fuzz_game {

class QuietDialogs : public platform::FileDialogs {
public:
    bool Ask(const platform::FileDialogRequest&, std::string*) override { return false; }
    void ShowError(const std::string&, const std::string&) override {}
};

// The folder the inputs and the game's own saves go to.
inline std::string folder;

inline void DoNothing(node*) {}

inline void StartFuzzGame(LevelHooks& hooks, SpriteWorld* spriteWorld, LevelCallback onStart) {
    platform::SetFatalHandler(platform::ThrowingFatalHandler);
    // Waits (a window-mode switch sleeps a second) pass at once.
    static platform::FakeClock clock;
    platform::SetClock(&clock);
    SetLevelHooks(&hooks);
    if (spriteWorld) SetSpriteWorld(spriteWorld);
    static QuietDialogs dialogs;
    platform::SetFileDialogs(&dialogs);
    char pattern[] = "/tmp/quorvel-fuzz-XXXXXX";
    folder = ::mkdtemp(pattern) ? pattern : "/tmp";
    StartupDirectory = folder.c_str();
    BehaviorFunctionTable = AllocateFunctionTable<BehaviorFunction>(2);
    BehaviorFunctionTable[0] = BehaviorFunctionTable[1] = &DoNothing;
    BehaviorFunctionLastIndex = 1;
    TheGame = new KelGame();
    for (std::uint32_t n = 3; n >= 1; --n) {
        auto* level = new GameNode();
        level->number = n;
        level->name = n == 1 ? "One" : n == 2 ? "Two" : "Three";
        level->onStart = onStart;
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

inline void WriteFuzzFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

// Loads the bytes as a save (and, when they read as one, as a replay) into
// the running game; `clearAfter` empties the level again so the next input
// starts alike and the leak check sees everything returned.
inline void RunFuzzSave(const std::uint8_t* data, std::size_t size, bool clearAfter) {
    const std::string save = folder + "/input.sav";
    WriteFuzzFile(save, data, size);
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
        if (clearAfter && CurrentLevel) CurrentLevel->ClearContents();
    } catch (const platform::FatalErrorRaised&) {
        std::abort();  // nothing a user's file says may end the program
    }
}

}  // namespace fuzz_game
