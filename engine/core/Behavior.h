#pragma once
// The script of one engine object: an ordered list of entries (behaviour
// functions, state machines, timers) run once per frame with the object as
// owner. Sprites, maps, alarms, levels, the cursor, the game object and texts
// each carry one by value; their save records hold it in place.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Bnode.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Node.h"

class Behavior : public node {
    KEL_DECLARE_CLASS(Behavior)

public:
    // No entries; the three maps sized to the behaviour-function, state-machine
    // and timer tables as they stand now (empty before the game's tables exist).
    // The carrier is what kind of owner runs it: its functions and its timers'
    // functions are only those that take that kind (a level, map, alarm, the
    // cursor and the game object are plain engine objects).
    explicit Behavior(BehaviorCarrier carrier = BehaviorCarrier::kObject);
    Behavior(const Behavior& other);
    // Does nothing on itself or while this Behavior runs; otherwise a deep
    // copy, bound for this Behavior's carrier.
    Behavior& operator=(const Behavior& other);
    ~Behavior() override;

    node* Clone() const override { return new Behavior(*this); }

    // Each appends an entry for table index `number`, enabled as given; ignored
    // when the number is outside its table or its map, or already held.
    void AddFunction(std::int32_t number, std::uint8_t enabled);
    void AddStateMachine(std::int32_t number, std::uint8_t enabled);
    // The timer is a copy of the table's, converted to frames (Timer::Reset).
    void AddTimer(std::int32_t number, std::uint8_t enabled);

    // Puts the traverser of state machine `machine` into `state` (see
    // StateMachineTraverser::SetState); nothing when this Behavior lacks it.
    void SetStateMachineState(std::int32_t machine, std::int32_t state);

    // Runs the entries in order for the owner. Entries added while it runs
    // run in the same pass.
    void Run(node* owner);
    bool IsRunning() const { return running != 0; }

    // Reads a game-file or scene-file behaviour record and applies its entries
    // with the Add operations. False when the stream failed (a count the data
    // cannot hold, or data that ends inside an entry).
    bool ReadRecord(Stream& stream);

    // The save record: entries, then the three maps. Load empties the Behavior
    // and reads it; a record that does not fit (an entry the maps do not agree
    // with, a bad entry) fails the stream and leaves the Behavior empty. Load
    // on a running Behavior fails the stream and changes nothing.
    void Load(Stream& stream) override;
    void Save(Stream& stream) const override;

    std::int32_t GetEntryCount() const { return static_cast<std::int32_t>(entries.size()); }
    // The entry at a position, or null.
    Bnode* GetEntry(std::int32_t position) const;
    // The entry holding that table index of that kind, or null.
    Bnode* FindEntry(std::int32_t kind, std::int32_t number) const;
    // Enables or disables the entry of that kind and number; false when absent.
    bool SetEntryEnabled(std::int32_t kind, std::int32_t number, bool enabled);
    // Empties entries and maps; nothing while running.
    void Clear();

    const std::vector<std::int32_t>& GetMap(std::int32_t kind) const { return maps[kind]; }

private:
    void Add(std::int32_t kind, std::int32_t number, std::uint8_t enabled, std::int32_t lastIndex);
    void CopyFrom(const Behavior& other);
    // The one place an entry gets its function: a function entry's from its
    // slot, a timer's kept only when its slot fits the carrier.
    void Bind(Bnode& entry) const;

    // Each entry has its own storage, so an entry being run stays where it is
    // while a function it calls appends entries.
    std::vector<std::unique_ptr<Bnode>> entries;
    // Per kind (function, state machine, timer): table index -> entry position or -1.
    std::vector<std::int32_t> maps[3];
    std::uint8_t running = 0;
    BehaviorCarrier carrier = BehaviorCarrier::kObject;
};
