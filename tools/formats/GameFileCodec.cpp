/*
 * Moves a GameFile to and from its binary form, and sums one up as counts or as text. Writing and
 * decoding each hand a generic lambda to the helpers of RecordIo.h, which call it with a
 * RecordWriter or a RecordReader, so TransferGameFile alone sets the order of the bytes. Counting
 * and listing only read a record in memory and keep no state between calls.
 */
#include "tools/formats/GameFileCodec.h"

#include <memory>
#include <sstream>

#include "engine/core/Stream.h"
#include "tools/formats/RecordIo.h"

namespace kelc {

bool WriteGameFile(const GameFile& record, const std::string& path, std::string* error) {
    // The helper transfers a copy, since the layout functions take fields by non-const reference
    // even when writing.
    return WriteRecordFile(record, path, error, [](auto& io, GameFile& r) { TransferGameFile(io, r); });
}

bool DecodeGameFile(const std::uint8_t* data, std::size_t size, GameFile* out, std::string* error) {
    // The record is reset and then filled in place, so after a false return it can hold what was
    // decoded before the fault.
    return DecodeRecordFile(data, size, out, error, "game file", [](auto& io, GameFile& r) { TransferGameFile(io, r); });
}

GameFileCounts CountGameFile(const GameFile& game) {
    GameFileCounts c;
    c.timers = game.timers.size();
    c.stateMachines = game.stateMachines.size();
    for (const StateMachineRecord& m : game.stateMachines) {
        // Sums plain state machines alone; the states of path state machines are not added in.
        c.states += m.states.size();
        for (const StateRecord& s : m.states) {
            c.transitions += s.transitions.size();
            // A negative condition counts as none, whatever the always flag says: conditions 3,
            // -1, -1 add 3 transitions and 2 unconditional.
            for (const TransitionRecord& t : s.transitions)
                if (t.condition < 0) ++c.unconditional;
        }
    }
    c.pathStateMachines = game.pathStateMachines.size();
    c.movementPatterns = game.movementPatterns.size();
    c.gameBehaviors = game.gameBehavior.size();
    c.levels = game.levels.size();
    return c;
}

std::string DescribeGameFile(const GameFile& g) {
    std::ostringstream o;
    // Byte fields go through int because an ostream prints a std::uint8_t as a character, not as a
    // number.
    o << "display " << g.displayWidth << "x" << g.displayHeight << "x" << g.bitsPerPixel << " windowed "
      << int(g.windowed) << " screensaver " << int(g.screenSaver) << "\n";
    for (std::size_t i = 0; i < g.timers.size(); ++i) {
        const TimerRecord& t = g.timers[i];
        o << "timer " << i << ": fn " << t.function << " period " << t.period << " unit " << t.unit << " enabled "
          << int(t.enabled) << " repeat " << t.repeat << "\n";
    }
    for (std::size_t i = 0; i < g.stateMachines.size(); ++i) {
        const StateMachineRecord& m = g.stateMachines[i];
        o << "machine " << i << ": " << m.states.size() << " states, initial " << m.initial << "\n";
        for (std::size_t s = 0; s < m.states.size(); ++s) {
            const StateRecord& st = m.states[s];
            o << "  state " << s << ": fn " << st.function << " nested " << st.nested;
            for (const TransitionRecord& t : st.transitions) {
                o << "; to " << t.target;
                if (t.condition >= 0) o << " if " << t.condition;
                if (t.always) o << " always";
            }
            o << "\n";
        }
    }
    o << "path state machines " << g.pathStateMachines.size() << "\n";
    for (const MovementPatternRecord& p : g.movementPatterns) {
        o << "pattern \"" << p.name << "\":";
        for (const auto& v : p.vectors) o << " (" << v[0] << ", " << v[1] << ")";
        o << "\n";
    }
    o << "game behaviour:";
    for (const BehaviorEntry& e : g.gameBehavior) {
        // The file holds no number or enabled byte for these kinds, so after a decode those fields
        // are mere defaults.
        if (e.kind > kBehaviorTimer)
            o << " (" << e.kind << ")";  // its kind alone
        else
            o << " (" << e.kind << ", " << e.number << ", " << int(e.enabled) << ")";
    }
    o << "\n";
    for (const LevelRecord& l : g.levels) {
        o << "level " << l.number << " \"" << l.name << "\" callbacks " << l.callbacks[0] << " " << l.callbacks[1]
          << " " << l.callbacks[2] << " " << l.callbacks[3] << " scene \"" << l.scene << "\"\n";
    }
    o << "title \"" << g.title << "\" user data " << g.userDataClass << "\n";
    return o.str();
}

}  // namespace kelc
