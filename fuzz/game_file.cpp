// Reads the three passes of a game file from arbitrary bytes; a damaged file
// must end in the fatal report, never a crash. What was read is then run.
#include <cstddef>
#include <cstdint>

#include "engine/core/Behavior.h"
#include "engine/core/DefinitionTables.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Stream.h"
#include "engine/platform/FatalSink.h"
#include "engine/world/GameFile.h"
#include "engine/world/KelGame.h"

namespace {
void Behave(node*) {}
void StateFn(std::int32_t, node*) {}
bool Condition(node*) { return true; }
void Callback(GameNode*) {}

void SetUp() {
    platform::SetFatalHandler(platform::ThrowingFatalHandler);
    BehaviorFunctionTable = AllocateFunctionTable<BehaviorFunction>(4);
    for (int i = 0; i < 4; ++i) BehaviorFunctionTable[i] = &Behave;
    BehaviorFunctionLastIndex = 3;
    StateMachineFunctionTable = AllocateFunctionTable<AnyFunction>(8);
    for (int i = 0; i < 4; ++i) StateMachineFunctionTable[i] = AsTableEntry(static_cast<StateFunction>(&StateFn));
    for (int i = 4; i < 8; ++i) StateMachineFunctionTable[i] = AsTableEntry(static_cast<ConditionFunction>(&Condition));
    LevelCallbackTable = AllocateFunctionTable<LevelCallback>(4);
    for (int i = 0; i < 4; ++i) LevelCallbackTable[i] = &Callback;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = (SetUp(), true);
    (void)ready;
    TheGame = new KelGame();
    GameFileStream = Stream::FromMemory(data, static_cast<std::uint32_t>(size)).release();
    try {
        ReadDisplaySettings();
        ReadDefinitionTables();
        ReadGameLevels();
        // Run every machine and timer that was read for a few frames.
        Behavior b;
        for (std::int32_t i = 0; i <= StateMachineLastIndex && i < 64; ++i) b.AddStateMachine(i, 1);
        for (std::int32_t i = 0; i <= TimerLastIndex && i < 64; ++i) b.AddTimer(i, 1);
        for (int f = 0; f < 4; ++f) {
            b.Run(nullptr);
            TheGame->behavior.Run(TheGame);
        }
    } catch (const platform::FatalErrorRaised&) {
    }
    CloseGameFileStream();
    LevelList.Clear();
    delete TheGame;
    TheGame = nullptr;
    FreeDefinitionTables();
    return 0;
}
