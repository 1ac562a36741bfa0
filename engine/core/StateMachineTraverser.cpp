/*
 * Steps a state machine for an owner and keeps a chain of nested traversers, each deleted by the
 * one that holds it. Update settles the state, rebuilds the nested traverser when a state is
 * entered, calls the state function and then updates the nested one. Functions called on the way
 * may move the traverser that is running them; the generation counter shows this and the running
 * update stops. Load reads the fields in the order Save writes them.
 */
#include "engine/core/StateMachineTraverser.h"

#include "engine/core/EngineGlobals.h"
#include "engine/core/StateMachine.h"
#include "engine/core/Stream.h"

KEL_DEFINE_CLASS(StateMachineTraverser, "StateMachineTraverser")
KEL_DEFINE_POOL(StateMachineTraverser)

namespace {
// Depth of the traverser updates running inside one another.
int updateDepth = 0;
struct DepthGuard {
    DepthGuard() { ++updateDepth; }
    ~DepthGuard() { --updateDepth; }
};
}  // namespace

StateMachineTraverser::StateMachineTraverser(StateMachine* machine)
    : machine(machine), currentState(machine ? machine->GetInitialState() : 0), entered(1), firstStep(1) {}

// The nested chain is copied recursively, so both traversers can delete their own.
StateMachineTraverser::StateMachineTraverser(const StateMachineTraverser& other)
    : node(other),
      machine(other.machine),
      currentState(other.currentState),
      entered(other.entered),
      nested(other.nested ? new StateMachineTraverser(*other.nested) : nullptr),
      firstStep(other.firstStep) {}

StateMachineTraverser& StateMachineTraverser::operator=(const StateMachineTraverser& other) {
    if (this == &other) return *this;
    node::operator=(other);
    machine = other.machine;
    currentState = other.currentState;
    entered = other.entered;
    firstStep = other.firstStep;
    // Copy before deleting: the source may be inside our own nested chain.
    StateMachineTraverser* copy = other.nested ? new StateMachineTraverser(*other.nested) : nullptr;
    delete nested;
    nested = copy;
    // Assignment counts as a move, so an update already running here does not go on with the old
    // state.
    ++generation;
    return *this;
}

StateMachineTraverser::~StateMachineTraverser() { delete nested; }

void StateMachineTraverser::SetState(std::int32_t i) {
    if (!machine || !machine->HasState(i)) return;
    currentState = i;
    entered = 1;
    firstStep = 1;
    ++generation;
}

bool StateMachineTraverser::CallStateFunction(void (*function)(std::int32_t, node*), node* owner) {
    // Comparing counters also notices a SetState to the state that was already current.
    const std::uint32_t before = generation;
    if (function) function(static_cast<std::int32_t>(entered), owner);
    return generation != before;
}

void StateMachineTraverser::Update(node* owner) {
    if (!machine || machine->GetStateCount() == 0) return;
    DepthGuard depth;
    const std::uint32_t start = generation;
    const State* state = machine->GetState(currentState);
    if (!state) return;

    bool enter = false;
    // The first update in a state skips its transitions, so its function is called before they can
    // leave it.
    if (firstStep) {
        firstStep = 0;
        enter = true;
    } else {
        for (const Transition& t : state->transitions) {
            // Only the low byte of a condition's result counts: 1 is true, 256 is false.
            bool taken;
            if (t.condition)
                taken = (static_cast<unsigned>(t.condition(owner)) & 0xFFu) != 0;
            else
                taken = t.always == 1;
            // A condition that moved this traverser itself wins over the search.
            if (generation != start) return;
            // A target outside the machine is never taken.
            if (!taken || !machine->HasState(t.target)) continue;
            firstStep = 0;
            entered = 1;
            currentState = t.target;
            enter = true;
            break;
        }
        state = machine->GetState(currentState);
    }

    if (enter) {
        // Entering a state, even the same one again, restarts its nested machine from the initial
        // state.
        delete nested;
        nested = nullptr;
        // The outermost update runs at depth 1, so the traverser updated at depth 16 creates no
        // nested one.
        if (state->nested && updateDepth < kMaxNestingDepth) nested = new StateMachineTraverser(state->nested);
    }
    // After a move by the function, entered must stay 1 for the new state, and the old nested
    // traverser must not run; the next update replaces it.
    if (CallStateFunction(state->function, owner)) return;
    entered = 0;
    if (nested) nested->Update(owner);
}

std::int32_t StateMachineTraverser::FindMachineIndex(const StateMachine* m) {
    if (!m) return -1;
    for (std::int32_t i = 0; i <= StateMachineLastIndex; ++i)
        if (GetStateMachine(i) == m) return i;
    return -1;
}

void StateMachineTraverser::Save(Stream& stream) const {
    // A pointer means nothing in a file, so the machine is stored by its table index.
    stream.WriteI32(FindMachineIndex(machine));
    stream.WriteU32(static_cast<std::uint32_t>(currentState));
    stream.WriteU32(entered);
    stream.WriteU8(firstStep);
    stream.WriteObject(nested);
}

void StateMachineTraverser::Load(Stream& stream) {
    // Cleared first, so a failed read leaves no machine and Update does nothing.
    delete nested;
    nested = nullptr;
    machine = nullptr;
    std::int32_t index = -1;
    std::uint32_t state = 0, enteredValue = 0;
    bool first = false;
    if (!(stream.ReadI32(&index) && stream.ReadU32(&state) && stream.ReadU32(&enteredValue) &&
          stream.ReadBool(&first)))
        return;
    // Everything must fit the machine: an index of the table (or -1), one of
    // its states, an entered value a state function can be given.
    if (index != -1 && !GetStateMachine(index)) return stream.MarkFailed();
    machine = GetStateMachine(index);
    if (state > 0x7FFFFFFFu || enteredValue > 2) return stream.MarkFailed();
    // A machine without states accepts any state number, since Update returns before using it.
    if (machine && machine->GetStateCount() > 0 && !machine->HasState(static_cast<std::int32_t>(state)))
        return stream.MarkFailed();
    currentState = static_cast<std::int32_t>(state);
    entered = enteredValue;
    firstStep = first ? 1 : 0;

    // Only a plain traverser on the current state's own nested machine fits.
    StateMachineTraverser* loaded = nullptr;
    if (!stream.ReadObject(&loaded, Stream::kOwned, "StateMachineTraverser")) return;
    if (!loaded) return;
    // Stored before the check, because this traverser owns it now and must delete it even when it
    // does not fit.
    nested = loaded;
    const State* current = machine ? machine->GetState(currentState) : nullptr;
    if (!current || current->nested != loaded->machine) stream.MarkFailed();
}
