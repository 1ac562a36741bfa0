// Loads the scripting classes' save records and game-file records from
// arbitrary bytes, then runs what was loaded. The first byte picks the reader.
#include <cstddef>
#include <cstdint>

#include "engine/core/Behavior.h"
#include "engine/core/DefinitionTables.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/MovementPattern.h"
#include "engine/core/Node.h"
#include "engine/core/PathStateMachine.h"
#include "engine/core/PathStateMachineTraverser.h"
#include "engine/core/ScriptedSprite.h"
#include "engine/core/StateMachine.h"
#include "engine/core/StateMachineTraverser.h"
#include "engine/core/Stream.h"
#include "engine/core/Timer.h"

namespace {

void Behave(node*) {}
void StateFn(std::int32_t, node*) {}
// Holds for the non-null sprite each case passes in, so transitions guarded by it are not blocked
// by their condition.
bool Condition(node* owner) { return owner != nullptr; }

// The least a scripted object needs: a node with a position that the scripting classes can read
// and move. Map coordinates stay at 0 and speed at 3, so only x, y and the pattern state change
// between steps.
class Sprite : public node, public ScriptedSprite {
public:
    float GetReferenceX() const override { return x; }
    float GetReferenceY() const override { return y; }
    float GetMapWorldX() const override { return 0; }
    float GetMapWorldY() const override { return 0; }
    float GetSpeed() const override { return 3; }
    // Moves one unit on each axis whatever the length of the vector. Zero counts as negative: from
    // (0, 0), a direction of (5, 0) leads to (1, -1).
    void SetDirection(float dx, float dy, std::uint32_t) override {
        x += dx > 0 ? 1.0f : -1.0f;
        y += dy > 0 ? 1.0f : -1.0f;
    }
    void SetDirectionDirect(float, float) override {}
    float GetX() const override { return x; }
    float GetY() const override { return y; }
    void SetPositionDirect(float nx, float ny) override {
        x = nx;
        y = ny;
    }
    bool UsesHotSpotPositioning() const override { return false; }
    bool IsNetworkPlayer() const override { return true; }
    // Odd key codes read as held and even ones as up: 65 is down, 64 is not. Both answers can thus
    // be reached from a loaded record.
    bool IsOwnKeyDown(std::uint8_t key) const override { return key & 1; }
    MovementPatternState& PatternState() override { return pattern; }
    float x = 0, y = 0;
    MovementPatternState pattern;
};

// Tables like a small game's: functions, three machines (one nesting
// another and one nesting itself), two timers, one path machine.
void SetUpTables() {
    // The function tables are filled before the machines, whose transitions look up a condition by
    // its slot.
    BehaviorFunctionTable = AllocateFunctionTable<BehaviorFunction>(4);
    for (int i = 0; i < 4; ++i) BehaviorFunctionTable[i] = &Behave;
    // The last valid index, not the count: four entries give 3.
    BehaviorFunctionLastIndex = 3;
    StateMachineFunctionTable = AllocateFunctionTable<AnyFunction>(8);
    // Slots 0 to 3 hold state functions and 4 to 7 conditions. Both kinds share one table, so each
    // is cast to its exact type before it is stored.
    for (int i = 0; i < 4; ++i) StateMachineFunctionTable[i] = AsTableEntry(static_cast<StateFunction>(&StateFn));
    for (int i = 4; i < 8; ++i)
        StateMachineFunctionTable[i] = AsTableEntry(static_cast<ConditionFunction>(&Condition));
    AllocateStateMachineTable(3);
    for (int m = 0; m < 3; ++m)
        for (int s = 0; s < 3; ++s) {
            // Only state 1 of machine 0 nests machine 1; each state of machine 2 nests machine 2
            // itself; machine 1 nests nothing.
            State state(&StateFn, m == 0 && s == 1 ? StateMachineTable[1] : m == 2 ? StateMachineTable[2] : nullptr);
            // The targets form a ring, 0 to 1 to 2 and back to 0. Slot 4 is the first condition in
            // the table.
            state.AddTransition(Transition((s + 1) % 3, GetConditionFunction(4), 0));
            StateMachineTable[m]->AddState(state);
        }
    AllocateTimerTable(2);
    *TimerTable[0] = Timer(&Behave, 2, 0, 1, 1);
    *TimerTable[1] = Timer(&Behave, 100, 1, 1, 0);
    AllocatePathStateMachineTable(1);
    auto* p = new PathStateMachine(3);
    // Three points at x = 0, 10 and 20, each with a state of the same index.
    for (int i = 0; i < 3; ++i) {
        p->AddPoint(static_cast<float>(10 * i), 0);
        p->AddState(State(nullptr, 0, 255, 1, 0, -1));
    }
    // This becomes state 3, one past the states of the points. It must be added before states[3]
    // is used below.
    p->AddState(State(&StateFn, 0, 3, 1, 1, 2));
    p->states[0].AddTransition(Transition(3, 1, 2, nullptr, 0, 0, 255, 2));
    p->states[3].AddTransition(Transition(2, 0, -1, nullptr, 0, 1, 255, 2));
    p->AddEdge(0, 1);
    p->AddEdge(1, 2);
    // Runs after both edges are in, since the paths are worked out from them: 0 reaches 2 through
    // 1.
    p->ComputeShortestPaths();
    // Frees what the allocation put in the slot; overwriting the pointer alone would leak it.
    delete PathStateMachineTable[0];
    PathStateMachineTable[0] = p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The tables are built once, at the first input, and shared by all later ones.
    static const bool ready = (SetUpTables(), true);
    (void)ready;
    if (size < 1) return 0;
    auto stream = Stream::FromMemory(data + 1, static_cast<std::uint32_t>(size - 1));
    // A new sprite for each input, so position and pattern state do not carry over.
    Sprite sprite;
    switch (data[0] % 8) {
        case 0: {
            Behavior b;
            b.Load(*stream);
            for (int i = 0; i < 4; ++i) b.Run(&sprite);
            b.SetStateMachineState(0, 2);
            b.SetStateMachineState(1, 0);
            // Copied after running, so the copy starts from a used state. Both objects are
            // destroyed at the end of the block, so they must not own the same memory.
            Behavior copy(b);
            copy.Run(&sprite);
            break;
        }
        case 1: {
            StateMachineTraverser* t = nullptr;
            if (stream->ReadObject(&t, Stream::kOwned) && t) {
                for (int i = 0; i < 4; ++i) t->Update(&sprite);
                t->SetState(1);
                t->Update(&sprite);
            }
            // Outside the test, so that an object left by a failed read is freed too; deleting
            // null does nothing.
            delete t;
            break;
        }
        case 2: {
            PathStateMachineTraverser* t = nullptr;
            if (stream->ReadObject(&t, Stream::kOwned) && t) {
                for (int i = 0; i < 4; ++i) t->Update(&sprite);
                t->GoToStation(2);
                for (int i = 0; i < 4; ++i) t->Update(&sprite);
                t->AdvanceRoute();
                t->IsRouteDecision();
            }
            delete t;
            break;
        }
        case 3: {
            StateMachine m;
            m.Read(*stream);
            // The traverser points at m, which is declared first and so outlives it.
            StateMachineTraverser t(&m);
            for (int i = 0; i < 4; ++i) t.Update(&sprite);
            break;
        }
        case 4: {
            auto m = PathStateMachine::Read(*stream);
            PathStateMachineTraverser t(m.get());
            // Stops after eight stations, so a large point count in the data cannot make the run
            // long.
            for (std::int32_t s = 0; s < m->GetPointCount() && s < 8; ++s) {
                t.GoToStation(s);
                t.Update(&sprite);
                t.IsRouteDecision();
            }
            break;
        }
        case 5: {
            MovementPattern p;
            p.Read(*stream);
            // The place in the pattern is kept in the sprite, not in p, so it is set here before
            // the first step.
            sprite.pattern.vector = 0;
            sprite.pattern.loop = 1;
            sprite.pattern.returnToOrigin = 1;
            for (int i = 0; i < 16; ++i) p.Advance(sprite);
            break;
        }
        case 6: {
            Timer t;
            t.Load(*stream);
            for (int i = 0; i < 4; ++i) t.Tick(&sprite);
            Timer d;
            // Continues in the same stream where the first timer's record ended.
            d.ReadDefinition(*stream);
            d.Reset();
            break;
        }
        default: {
            Behavior b;
            b.ReadRecord(*stream);
            for (int i = 0; i < 4; ++i) b.Run(&sprite);
            break;
        }
    }
    return 0;
}
