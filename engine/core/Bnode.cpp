/*
 * Runs, copies and saves one script entry, with the kind deciding which member counts: the
 * function, the owned traverser or the timer. Behavior fills the fields directly and calls Run on
 * each pass; a disabled entry, or one without its function or traverser, does nothing.
 */
#include "engine/core/Bnode.h"

#include "engine/core/EngineGlobals.h"
#include "engine/core/StateMachineTraverser.h"
#include "engine/core/Stream.h"

KEL_DEFINE_CLASS(Bnode, "Bnode")

Bnode::Bnode() = default;

Bnode::Bnode(const Bnode& other)
    : node(other),
      number(other.number),
      enabled(other.enabled),
      kind(other.kind),
      function(other.function),
      traverser(other.traverser ? new StateMachineTraverser(*other.traverser) : nullptr),
      timer(other.timer) {}

Bnode& Bnode::operator=(const Bnode& other) {
    if (this == &other) return *this;
    node::operator=(other);
    // Copied before the old one is deleted, so a failing allocation leaves this entry intact.
    StateMachineTraverser* copy = other.traverser ? new StateMachineTraverser(*other.traverser) : nullptr;
    delete traverser;
    traverser = copy;
    number = other.number;
    enabled = other.enabled;
    kind = other.kind;
    function = other.function;
    timer = other.timer;
    return *this;
}

Bnode::~Bnode() { delete traverser; }

void Bnode::Run(node* owner) {
    if (!enabled) return;
    switch (kind) {
        case kFunction:
            if (function) function(owner);
            break;
        case kStateMachine:
            if (traverser) traverser->Update(owner);
            break;
        case kTimer:
            timer.Tick(owner);
            break;
        default:
            break;
    }
}

void Bnode::Save(Stream& stream) const {
    stream.WriteI32(number);
    // An entry with a negative number is saved as that number alone, and Load stops at the same
    // point.
    if (number < 0) return;
    stream.WriteU8(enabled);
    stream.WriteU32(static_cast<std::uint32_t>(kind));
    if (kind == kStateMachine) stream.WriteObject(traverser);
    if (kind == kTimer) timer.Save(stream);
}

void Bnode::Load(Stream& stream) {
    // Resets everything first, so nothing of the former entry survives a record that ends early.
    delete traverser;
    traverser = nullptr;
    number = -1;
    enabled = 0;
    kind = kNone;
    function = nullptr;
    timer = Timer();
    if (!stream.ReadI32(&number) || number < 0) return;
    std::int32_t k = kNone;
    if (!(stream.ReadU8(&enabled) && stream.ReadI32(&k))) return;
    if (k < kFunction || k > kTimer) return stream.MarkFailed();
    // Set after the range check, because Behavior::Load uses it as an array index.
    kind = k;
    // Provisional: the entry doesn't know its carrier, so Behavior::Load binds it again.
    if (kind == kFunction) function = GetBehaviorFunction(number);
    if (kind == kStateMachine) {
        // A plain traverser, not a path traverser.
        StateMachineTraverser* loaded = nullptr;
        if (!stream.ReadObject(&loaded, Stream::kOwned, "StateMachineTraverser")) return;
        if (!loaded) return stream.MarkFailed();
        traverser = loaded;
    }
    if (kind == kTimer) timer.Load(stream);
}
