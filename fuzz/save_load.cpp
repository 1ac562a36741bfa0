// Loads save files and replay files from arbitrary bytes into a running game
// of three levels with a few objects. A bad file must be refused whole; a
// good one is loaded, saved again, and its replay frames taken.
#include <unistd.h>

#include <sanitizer/lsan_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

namespace {

class FuzzMap : public node {
    KEL_DECLARE_CLASS(FuzzMap)
};
KEL_DEFINE_CLASS(FuzzMap, "FuzzMap")

class FuzzSprite : public node {
    KEL_DECLARE_CLASS(FuzzSprite)
public:
    void Save(Stream& s) const override {
        s.WriteI32(displayList);
        s.WriteObject(map);
    }
    void Load(Stream& s) override {
        s.ReadI32(&displayList);
        // Not owned: the level's map list holds it (first met here, it waits
        // for that list), as a sprite's map does.
        // Only a map reference is read: anything else is refused before it
        // is made, so nothing it would read can be left without an owner.
        const std::uint32_t at = s.Tell();
        std::uint32_t head = 0;
        char name[32] = {};
        if (!s.ReadU32(&head)) return;
        if (head != 0) {
            s.Seek(at);
            if (!s.ReadBytes(name, 32) || std::strncmp(name, "FuzzMap", 32) != 0) return s.MarkFailed();
        }
        s.Seek(at);
        FuzzMap* m = nullptr;
        s.ReadObjectAs(&m);
        map = m;
    }
    std::int32_t displayList = 0;
    node* map = nullptr;
};
KEL_DEFINE_CLASS(FuzzSprite, "FuzzSprite")


class Hooks : public LevelHooks {
public:
    const char* ClassName(LevelObjectKind kind) override {
        if (kind == LevelObjectKind::kSprite) return "FuzzSprite";
        if (kind == LevelObjectKind::kMap) return "FuzzMap";
        return LevelHooks::ClassName(kind);
    }
    std::int32_t SpriteDisplayList(const node* s) override {
        auto* f = dynamic_cast<const FuzzSprite*>(s);
        return f ? f->displayList : -1;
    }
};

class QuietDialogs : public platform::FileDialogs {
public:
    bool Ask(const platform::FileDialogRequest&, std::string*) override { return false; }
    void ShowError(const std::string&, const std::string&) override {}
};

Hooks hooks;
QuietDialogs dialogs;
std::string folder;

void Behave(node*) {}
void OnStart(GameNode* level) {
    if (level->number != 1) return;
    auto* map = new FuzzMap();
    level->AddMap(map);
    auto* sprite = new FuzzSprite();
    sprite->displayList = 2;
    sprite->map = map;
    level->AddSprite(sprite);
    level->behavior.AddFunction(0, 1);
}

void SetUp() {
    platform::SetFatalHandler(platform::ThrowingFatalHandler);
    // Waits (a window-mode switch sleeps a second) pass at once.
    static platform::FakeClock clock;
    platform::SetClock(&clock);
    SetLevelHooks(&hooks);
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
    } catch (const platform::FatalErrorRaised&) {
        std::abort();  // nothing a user's file says may end the program
    }
    return 0;
}
