// Loads save files and replay files from arbitrary bytes into a running game
// of three levels with a few objects. A bad file must be refused whole; a
// good one is loaded, saved again, and its replay frames taken.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/ClassRegistry.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Stream.h"
#include "engine/platform/FatalSink.h"
#include "engine/platform/FileDialogs.h"
#include "engine/world/GameNode.h"
#include "engine/world/KelGame.h"
#include "engine/world/LevelHooks.h"

namespace {

class FuzzSprite : public node {
    KEL_DECLARE_CLASS(FuzzSprite)
public:
    void Save(Stream& s) const override {
        s.WriteI32(displayList);
        s.WriteObject(map);
    }
    void Load(Stream& s) override {
        s.ReadI32(&displayList);
        map = s.ReadBorrowedObject();  // not owned
    }
    std::int32_t displayList = 0;
    node* map = nullptr;
};
KEL_DEFINE_CLASS(FuzzSprite, "FuzzSprite")

class FuzzMap : public node {
    KEL_DECLARE_CLASS(FuzzMap)
};
KEL_DEFINE_CLASS(FuzzMap, "FuzzMap")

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
        TheGame->SetLoadRequest(save.c_str());
        TheGame->RunPendingRequests();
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
