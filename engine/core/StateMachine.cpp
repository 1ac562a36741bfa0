/*
 * Builds state machines from a binary record: Read takes each state with its transitions, turns
 * function and machine indices into pointers, and sets the initial state last, once the states it
 * is checked against exist. The constructors fill the path fields of ordinary records with neutral
 * values, so both sorts share the same types.
 */
#include "engine/core/StateMachine.h"

#include "engine/core/EngineGlobals.h"
#include "engine/core/Stream.h"

Transition::Transition(std::int32_t target, ConditionFunction condition, std::uint8_t always)
    : Transition(target, -1, -1, condition, always, 0, 255, 2) {}

Transition::Transition(std::int32_t target, std::int32_t kind, std::int32_t pathParameter,
                       ConditionFunction condition, std::uint8_t always, std::uint8_t reenter, std::uint8_t key,
                       std::int32_t parameter)
    : target(target),
      kind(kind),
      pathParameter(pathParameter),
      condition(condition),
      always(always),
      reenter(reenter),
      key(key),
      parameter(parameter) {}

State::State(StateFunction function, StateMachine* nested)
    : function(function), nested(nested), smoothFactor(0), key(255), flag(0), action(-1), targetPoint(-1) {}

State::State(StateFunction function, std::uint32_t smoothFactor, std::uint8_t key, std::uint8_t flag,
             std::int32_t action, std::int32_t targetPoint)
    : function(function),
      nested(nullptr),
      smoothFactor(smoothFactor),
      key(key),
      flag(flag),
      action(action),
      targetPoint(targetPoint) {}

bool StateMachine::SetInitialState(std::int32_t i) {
    if (!HasState(i)) return false;
    initialState = i;
    return true;
}

namespace {
// Smallest file records: a state is function, nested machine and transition
// count; a transition is target, condition and always flag.
constexpr std::uint32_t kStateBytes = 12;
// These are sums of the field sizes, 4 + 4 + 4 and 4 + 4 + 1, and must follow any change to what
// Read takes per record.
constexpr std::uint32_t kTransitionBytes = 9;
}  // namespace

bool StateMachine::Read(Stream& stream) {
    const std::uint32_t stateCount = stream.ReadCount(kStateBytes);
    // ReadCount has already checked the count against the data, so a corrupt count cannot ask for
    // a huge reservation here.
    states.reserve(stateCount);
    // Failure is tested only between records, so the state being read when the data ends is still
    // added. After a false result the machine can hold a partial list, and callers must check for
    // it.
    for (std::uint32_t s = 0; s < stateCount && !stream.Failed(); ++s) {
        std::int32_t function = -1, nested = -1;
        stream.ReadI32(&function) && stream.ReadI32(&nested);
        State state(GetStateFunction(function), GetStateMachine(nested));
        const std::uint32_t transitionCount = stream.ReadCount(kTransitionBytes);
        for (std::uint32_t t = 0; t < transitionCount && !stream.Failed(); ++t) {
            std::uint32_t target = 0;
            std::int32_t condition = -1;
            std::uint8_t always = 0;
            stream.ReadU32(&target) && stream.ReadI32(&condition) && stream.ReadU8(&always);
            // A target beyond i32 names no state; the traverser never takes it.
            const auto targetIndex = target > 0x7FFFFFFFu ? -1 : static_cast<std::int32_t>(target);
            state.AddTransition(Transition(targetIndex, GetConditionFunction(condition), always));
        }
        // AddState stores a copy, so the transitions have to be complete by now.
        AddState(state);
    }
    std::uint32_t initial = 0;
    // An initial index that names no state is ignored: the machine keeps state 0 and the read
    // still succeeds.
    if (stream.ReadU32(&initial) && initial <= 0x7FFFFFFFu) SetInitialState(static_cast<std::int32_t>(initial));
    return !stream.Failed();
}
