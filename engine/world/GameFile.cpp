#include "engine/world/GameFile.h"

#include <memory>

#include "engine/core/DefinitionTables.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/EngineMessages.h"
#include "engine/core/MovementPattern.h"
#include "engine/core/PathStateMachine.h"
#include "engine/core/StateMachine.h"
#include "engine/core/Stream.h"
#include "engine/core/Timer.h"
#include "engine/core/FatalError.h"
#include "engine/platform/Files.h"
#include "engine/frame/display/Display.h"
#include "engine/frame/display/WindowState.h"
#include "engine/platform/ResourcePack.h"
#include "engine/world/KelGame.h"
#include "engine/world/LevelHooks.h"

DisplaySettings GameFileDisplaySettings;

namespace {

Stream& GameStream() {
    if (!GameFileStream) FatalError(EngineMessage(kMsgCorruptGameFile), "KelGame", "it is not open");
    return *GameFileStream;
}

void CheckStream(const char* what) {
    if (GameStream().Failed()) FatalError(EngineMessage(kMsgCorruptGameFile), "KelGame", what);
}

// Smallest records: a timer 17 bytes; a state machine its state count and
// initial state; a path machine its counts, initial state and segment flag;
// a movement pattern its name length and vector count; a level its number,
// name length, four callbacks and scene-file name length.
constexpr std::uint32_t kTimerBytes = 17;
constexpr std::uint32_t kMachineBytes = 8;
constexpr std::uint32_t kPathMachineBytes = 17;
constexpr std::uint32_t kPatternBytes = 8;
constexpr std::uint32_t kLevelBytes = 28;

}  // namespace

void ReadDisplaySettings() {
    Stream& s = GameStream();
    DisplaySettings d;
    s.ReadU32(&d.width) && s.ReadU32(&d.height) && s.ReadU32(&d.bitsPerPixel) && s.ReadU8(&d.windowed) &&
        s.ReadU8(&d.screenSaver);
    CheckStream("the display settings end early");
    GameFileDisplaySettings = d;
    ScreenSaverMode = d.screenSaver;
    // The header fixes the display mode and whether the game starts in a window.
    SetDisplayMode(d.width, d.height, d.bitsPerPixel);
    Windowed = d.windowed;
}

void ReadTimers() {
    Stream& s = GameStream();
    AllocateTimerTable(s.ReadCount(kTimerBytes));
    for (std::int32_t i = 0; i <= TimerLastIndex && !s.Failed(); ++i) TimerTable[i]->ReadDefinition(s);
    CheckStream("a timer record does not fit");
}

void ReadStateMachines() {
    Stream& s = GameStream();
    // The whole table exists before the first record, so a state may nest a
    // machine whose record comes later.
    AllocateStateMachineTable(s.ReadCount(kMachineBytes));
    for (std::int32_t i = 0; i <= StateMachineLastIndex && !s.Failed(); ++i) StateMachineTable[i]->Read(s);
    CheckStream("a state-machine record does not fit");
}

void ReadPathStateMachines() {
    Stream& s = GameStream();
    AllocatePathStateMachineTable(s.ReadCount(kPathMachineBytes));
    for (std::int32_t i = 0; i <= PathStateMachineLastIndex && !s.Failed(); ++i) {
        std::unique_ptr<PathStateMachine> machine = PathStateMachine::Read(s);
        delete PathStateMachineTable[i];
        PathStateMachineTable[i] = machine.release();
    }
    CheckStream("a path-state-machine record does not fit");
}

void ReadMovementPatterns() {
    Stream& s = GameStream();
    AllocateMovementPatternTable(s.ReadCount(kPatternBytes));
    for (std::int32_t i = 0; i <= MovementPatternLastIndex && !s.Failed(); ++i) MovementPatternTable[i]->Read(s);
    CheckStream("a movement-pattern record does not fit");
}

void ReadDefinitionTables() {
    ReadTimers();
    ReadStateMachines();
    ReadPathStateMachines();
    ReadMovementPatterns();
}

void ReadGameLevels() {
    Stream& s = GameStream();
    if (!TheGame) FatalError(EngineMessage(kMsgCorruptGameFile), "KelGame", "the game object does not exist");
    TheGame->behavior.ReadRecord(s);
    CheckStream("the game behaviour does not fit");
    const std::uint32_t count = s.ReadCount(kLevelBytes);
    for (std::uint32_t i = 0; i < count && !s.Failed(); ++i) {
        auto level = std::make_unique<GameNode>();
        std::int32_t callbacks[4] = {-1, -1, -1, -1};
        s.ReadU32(&level->number);
        level->name.Load(s);
        for (std::int32_t& c : callbacks) s.ReadI32(&c);
        // An empty scene-file name leaves the level's name in place.
        String scene = level->name;
        scene.Load(s);
        CheckStream("a level record does not fit");
        level->onLoad = GetLevelCallback(callbacks[0]);
        level->onStart = GetLevelCallback(callbacks[1]);
        level->onExit = GetLevelCallback(callbacks[2]);
        level->onUnload = GetLevelCallback(callbacks[3]);
        if (scene.IsEmpty()) {
            level->sceneFileName.Clear();  // no scene file to open
        } else if (platform::HasResource("RCDATA", scene.c_str())) {
            level->sceneFileName = scene;
        } else {
            // A name from the data must not lead out of the data folder.
            if (!platform::IsPlainFileName(scene.str()))
                FatalError(EngineMessage(kMsgCorruptGameFile), "KelGame", "a scene-file name is not a plain file name");
            level->sceneFileName = DataFolder + scene;
        }
        // A second level with the same number is not listed (and not kept).
        if (AddLevel(level.get())) level.release();
    }
    String title;
    std::int32_t userDataClass = -1;
    title.Load(s);
    s.ReadI32(&userDataClass);
    CheckStream("the window title or the user-data class is missing");
    GetLevelHooks().SetWindowTitle(title.c_str());
    if (userDataClass != -1) TheGame->SetUserDataClass(userDataClass);
}
