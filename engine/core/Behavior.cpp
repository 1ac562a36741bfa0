/*
 * Keeps an object's script as an ordered entry list plus three maps from table number to list
 * position, which stop duplicates and make lookups direct. Entries come in through Add, by copying
 * or from a save, and Bind settles which functions they may call for this carrier. Run walks the
 * list with the running flag set; while it is set, assignment, Clear and Load refuse to replace
 * entries, since that would destroy one still executing. Adding is allowed then.
 */
#include "engine/core/Behavior.h"

#include "engine/core/EngineGlobals.h"
#include "engine/core/StateMachineTraverser.h"
#include "engine/core/Stream.h"
#include "engine/core/Timer.h"

KEL_DEFINE_CLASS(Behavior, "Behavior")

namespace {
// A last index of 4 needs 5 slots; a negative one means an empty table and no slots.
std::size_t SlotsFor(std::int32_t lastIndex) { return lastIndex >= 0 ? static_cast<std::size_t>(lastIndex) + 1 : 0; }
}  // namespace

Behavior::Behavior(BehaviorCarrier carrier) : carrier(carrier) {
    maps[Bnode::kFunction].assign(SlotsFor(BehaviorFunctionLastIndex), -1);
    maps[Bnode::kStateMachine].assign(SlotsFor(StateMachineLastIndex), -1);
    maps[Bnode::kTimer].assign(SlotsFor(TimerLastIndex), -1);
}

Behavior::Behavior(const Behavior& other) : node(other), carrier(other.carrier) { CopyFrom(other); }

Behavior& Behavior::operator=(const Behavior& other) {
    // The carrier is not taken over: it belongs to the owner of this Behavior, not to the script.
    if (this == &other || running) return *this;
    node::operator=(other);
    CopyFrom(other);
    return *this;
}

void Behavior::CopyFrom(const Behavior& other) {
    std::vector<std::unique_ptr<Bnode>> copy;
    copy.reserve(other.entries.size());
    for (const auto& e : other.entries) {
        copy.push_back(std::make_unique<Bnode>(*e));
        // With equal carriers the copied functions are already bound for the right kind of owner,
        // so they stay as they are.
        if (other.carrier != carrier) Bind(*copy.back());
    }
    // Replaced once the copy is complete. The maps hold positions, not pointers, so they stay
    // valid for the copied list.
    entries = std::move(copy);
    for (int k = 0; k < 3; ++k) maps[k] = other.maps[k];
}

Behavior::~Behavior() = default;

void Behavior::Bind(Bnode& entry) const {
    if (entry.kind == Bnode::kFunction) entry.function = GetBehaviorFunction(entry.number, carrier);
    if (entry.kind == Bnode::kTimer) {
        // A timer holds its function itself (from the game file or a save):
        // its slot tells what it takes.
        const std::int32_t slot = FindBehaviorFunctionIndex(entry.timer.function);
        // A negative slot leaves the timer's function as it is.
        if (slot >= 0 && !BehaviorFunctionFits(GetBehaviorFunctionCarrier(slot), carrier))
            entry.timer.function = nullptr;
    }
}

// Shared by the three public Add methods. A map slot of -1 is free; any other value means the
// number is already held and the call is ignored.
void Behavior::Add(std::int32_t kind, std::int32_t number, std::uint8_t enabled, std::int32_t lastIndex) {
    std::vector<std::int32_t>& map = maps[kind];
    if (number < 0 || number > lastIndex || static_cast<std::size_t>(number) >= map.size()) return;
    if (map[static_cast<std::size_t>(number)] != -1) return;
    auto entry = std::make_unique<Bnode>();
    entry->number = number;
    entry->enabled = enabled;
    entry->kind = kind;
    if (kind == Bnode::kStateMachine) {
        entry->traverser = new StateMachineTraverser(GetStateMachine(number));
    } else if (kind == Bnode::kTimer) {
        const Timer* definition = GetTimer(number);
        // The map is not written yet, so leaving here drops the new entry without a trace.
        if (!definition) return;
        entry->timer = *definition;
        // Works on the entry's own copy, so the table's timer stays unchanged for other Behaviors.
        entry->timer.Reset();
    }
    Bind(*entry);
    // Must come before the push, while the size is still the new entry's position: function 5
    // added as third entry gives map[5] = 2.
    map[static_cast<std::size_t>(number)] = static_cast<std::int32_t>(entries.size());
    entries.push_back(std::move(entry));
}

void Behavior::AddFunction(std::int32_t number, std::uint8_t enabled) {
    Add(Bnode::kFunction, number, enabled, BehaviorFunctionLastIndex);
}
void Behavior::AddStateMachine(std::int32_t number, std::uint8_t enabled) {
    // Add would otherwise build a traverser on a null state machine.
    if (!GetStateMachine(number)) return;
    Add(Bnode::kStateMachine, number, enabled, StateMachineLastIndex);
}
void Behavior::AddTimer(std::int32_t number, std::uint8_t enabled) {
    Add(Bnode::kTimer, number, enabled, TimerLastIndex);
}

Bnode* Behavior::GetEntry(std::int32_t position) const {
    if (position < 0 || static_cast<std::size_t>(position) >= entries.size()) return nullptr;
    return entries[static_cast<std::size_t>(position)].get();
}

Bnode* Behavior::FindEntry(std::int32_t kind, std::int32_t number) const {
    if (kind < 0 || kind > 2 || number < 0) return nullptr;
    const std::vector<std::int32_t>& map = maps[kind];
    if (static_cast<std::size_t>(number) >= map.size()) return nullptr;
    // A free slot holds -1, which GetEntry turns into null.
    Bnode* entry = GetEntry(map[static_cast<std::size_t>(number)]);
    return entry && entry->kind == kind && entry->number == number ? entry : nullptr;
}

bool Behavior::SetEntryEnabled(std::int32_t kind, std::int32_t number, bool enabled) {
    Bnode* entry = FindEntry(kind, number);
    if (!entry) return false;
    entry->SetEnabled(enabled);
    return true;
}

void Behavior::SetStateMachineState(std::int32_t machine, std::int32_t state) {
    if (machine > StateMachineLastIndex) return;
    Bnode* entry = FindEntry(Bnode::kStateMachine, machine);
    if (entry && entry->traverser) entry->traverser->SetState(state);
}

void Behavior::Run(node* owner) {
    // Saved so that a nested Run, started by one of the entries, doesn't clear the flag while the
    // outer pass is still going.
    const std::uint8_t wasRunning = running;
    running = 1;
    // The count is taken again before each entry: entries added by a function
    // run in this pass too.
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i]->Run(owner);
    running = wasRunning;
}

void Behavior::Clear() {
    if (running) return;
    entries.clear();
    // The maps lose their slots too, so Add ignores any number until assignment or Load brings in
    // maps with slots.
    for (auto& map : maps) map.clear();
}

bool Behavior::ReadRecord(Stream& stream) {
    // Every entry is at least its kind.
    const std::uint32_t count = stream.ReadCount(4);
    for (std::uint32_t i = 0; i < count && !stream.Failed(); ++i) {
        std::int32_t kind = -1;
        if (!stream.ReadI32(&kind)) break;
        // An unknown kind is taken as four bytes with nothing after it; reading goes on at the
        // next kind.
        if (kind < Bnode::kFunction || kind > Bnode::kTimer) continue;
        std::uint32_t number = 0;
        std::uint8_t enabled = 0;
        if (!(stream.ReadU32(&number) && stream.ReadU8(&enabled))) break;
        // Numbers too large for a signed index become -1, which Add refuses.
        const auto n = number > 0x7FFFFFFFu ? -1 : static_cast<std::int32_t>(number);
        if (kind == Bnode::kFunction) AddFunction(n, enabled);
        if (kind == Bnode::kStateMachine) AddStateMachine(n, enabled);
        if (kind == Bnode::kTimer) AddTimer(n, enabled);
    }
    return !stream.Failed();
}

void Behavior::Save(Stream& stream) const {
    // Load reads in this same order; a change here must be made there too.
    stream.WriteU32(static_cast<std::uint32_t>(entries.size()));
    for (const auto& e : entries) e->Save(stream);
    for (const auto& map : maps) {
        stream.WriteU32(static_cast<std::uint32_t>(map.size()));
        for (std::int32_t v : map) stream.WriteI32(v);
    }
}

void Behavior::Load(Stream& stream) {
    if (running) return stream.MarkFailed();
    entries.clear();
    for (auto& map : maps) map.clear();
    running = 0;

    // Read aside, so a failure at any later point leaves the Behavior empty, not half filled.
    std::vector<std::unique_ptr<Bnode>> loaded;
    std::vector<std::int32_t> loadedMaps[3];
    // An entry is at least its number.
    const std::uint32_t count = stream.ReadCount(4);
    for (std::uint32_t i = 0; i < count && !stream.Failed(); ++i) {
        auto entry = std::make_unique<Bnode>();
        entry->Load(stream);
        loaded.push_back(std::move(entry));
    }
    for (auto& map : loadedMaps) {
        if (stream.Failed()) return;
        const std::uint32_t n = stream.ReadCount(4);
        map.assign(n, -1);
        for (std::uint32_t i = 0; i < n; ++i) stream.ReadI32(&map[i]);
    }
    if (stream.Failed()) return;

    // The maps must say exactly what the entries say: each entry of a kind is
    // found at its number, and no slot points anywhere else. So lookups
    // through the maps always reach an entry of the right kind and number.
    std::vector<std::int32_t> derived[3];
    for (int k = 0; k < 3; ++k) derived[k].assign(loadedMaps[k].size(), -1);
    // For example, function 2 followed by timer 0 must give the function map {-1, -1, 0} and the
    // timer map {1}. Entries with a negative number belong in no map. Indexing by kind holds
    // because Bnode::Load fails the stream on a kind outside 0 to 2.
    for (std::size_t p = 0; p < loaded.size(); ++p) {
        const Bnode& e = *loaded[p];
        if (e.number < 0) continue;
        std::vector<std::int32_t>& map = derived[e.kind];
        if (static_cast<std::size_t>(e.number) >= map.size() || map[static_cast<std::size_t>(e.number)] != -1)
            return stream.MarkFailed();
        map[static_cast<std::size_t>(e.number)] = static_cast<std::int32_t>(p);
    }
    for (int k = 0; k < 3; ++k)
        if (derived[k] != loadedMaps[k]) return stream.MarkFailed();

    // Bnode::Load looks functions up without a carrier, so they are bound again here for this one.
    for (auto& e : loaded) Bind(*e);
    entries = std::move(loaded);
    loaded.clear();
    // Map sizes come from the save, not from the present tables, and limit which numbers can be
    // added later.
    for (int k = 0; k < 3; ++k) maps[k] = std::move(loadedMaps[k]);
}
