#pragma once
// The game file: display header, definition tables (timers, state machines,
// path state machines, movement patterns), the game object's behaviour, the
// level table, the window title and the game object's user-data class. The
// records and their layout are described once here; TransferGameFile is used
// by both the writer and the decoder.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/formats/BehaviorRecord.h"
#include "tools/formats/CollisionShape.h"
#include "tools/formats/SourcePlace.h"

namespace kelc {

struct TimerRecord {
    std::int32_t function = -1;
    std::uint32_t period = 0;
    std::uint32_t unit = 0;  // 1 milliseconds, else frames
    std::uint8_t enabled = 1;
    std::uint32_t repeat = 1;
    SourcePlace at;
};

struct TransitionRecord {
    std::uint32_t target = 0;
    std::int32_t condition = -1;
    std::uint8_t always = 0;
    SourcePlace at;
};

struct StateRecord {
    std::int32_t function = -1;
    std::int32_t nested = -1;
    std::vector<TransitionRecord> transitions;
    std::string name;  // sources only
    SourcePlace at;
};

struct StateMachineRecord {
    std::vector<StateRecord> states;
    std::uint32_t initial = 0;
    std::string name;  // sources only
    // The run of function-table indices the sources say this machine takes
    // (first, last); -1 when not stated.
    std::int32_t runFirst = -1;
    std::int32_t runLast = -1;
    SourcePlace at;
};

struct PathTransitionRecord {
    std::uint32_t target = 0;
    std::int32_t condition = -1;
    std::uint8_t always = 0;
    std::uint8_t reenter = 0;
    std::uint8_t key = 0;
    std::uint32_t parameter = 0;
    std::uint32_t pathParameter = 0;
    std::int32_t kind = 0;
};

struct PathStateRecord {
    std::int32_t function = -1;
    std::uint32_t smoothFactor = 0;
    std::uint8_t key = 255;
    std::uint32_t targetPoint = 0;
    std::uint8_t flag = 0;
    std::int32_t action = 0;
    std::vector<PathTransitionRecord> transitions;
};

struct SegmentPair {
    std::uint8_t firstPresent = 0;
    CollisionShape first;
    std::uint8_t secondPresent = 0;
    CollisionShape second;
};

struct PathStateMachineRecord {
    std::vector<PathStateRecord> states;
    std::uint32_t initial = 0;
    std::vector<std::array<float, 2>> points;
    std::vector<std::array<std::uint32_t, 2>> edges;
    std::uint8_t hasSegments = 0;
    std::vector<SegmentPair> segmentPairs;
    SourcePlace at;
};

struct MovementPatternRecord {
    std::string name;
    std::vector<std::array<std::int32_t, 2>> vectors;
    SourcePlace at;
};

struct LevelRecord {
    std::uint32_t number = 0;
    std::string name;
    std::array<std::int32_t, 4> callbacks{-1, -1, -1, -1};  // OnLoad, OnStart, OnExit, OnUnload
    std::string scene;
    SourcePlace at;
};

struct GameFile {
    std::uint32_t displayWidth = 0;
    std::uint32_t displayHeight = 0;
    std::uint32_t bitsPerPixel = 0;
    std::uint8_t windowed = 0;
    std::uint8_t screenSaver = 0;
    std::vector<TimerRecord> timers;
    std::vector<StateMachineRecord> stateMachines;
    std::vector<PathStateMachineRecord> pathStateMachines;
    std::vector<MovementPatternRecord> movementPatterns;
    BehaviorList gameBehavior;
    std::vector<LevelRecord> levels;
    std::string title;
    std::int32_t userDataClass = -1;
    SourcePlace at;  // the whole source, for messages about the header and the tail
};

template <class Io>
void TransferStateMachine(Io& io, StateMachineRecord& m) {
    io.List(m.states, 12, [&](StateRecord& s) {
        io.I32(s.function);
        io.I32(s.nested);
        io.List(s.transitions, 9, [&](TransitionRecord& t) {
            io.U32(t.target);
            io.I32(t.condition);
            io.U8(t.always);
        });
    });
    io.U32(m.initial);
}

// A path machine's segment: the scene file's segment record (x1, y1, x2, y2,
// collision ID, pass-through flag, data attribute) without a shape's type
// byte; the engine reads nothing else there.
template <class Io>
void TransferPathSegment(Io& io, CollisionShape& s) {
    if constexpr (Io::kReading) s.type = 1;
    io.F32(s.x1);
    io.F32(s.y1);
    io.F32(s.x2);
    io.F32(s.y2);
    io.U32(s.id);
    io.U8(s.passThrough);
    io.U32(s.attribute);
}

template <class Io>
void TransferPathStateMachine(Io& io, PathStateMachineRecord& m) {
    // The point count comes before the states, the points after them.
    std::uint32_t stateCount = static_cast<std::uint32_t>(m.states.size());
    std::uint32_t pointCount = static_cast<std::uint32_t>(m.points.size());
    if constexpr (Io::kReading) {
        // Read both counts first, then bound them by what is left.
        io.U32(stateCount);
        io.U32(pointCount);
        if (!io.Ok()) return;
        if (!io.Fits(stateCount, 22) || !io.Fits(pointCount, 8)) {
            io.Fail("a path state machine count larger than the data left");
            return;
        }
        m.states.resize(stateCount);
        m.points.resize(pointCount);
    } else {
        io.U32(stateCount);
        io.U32(pointCount);
    }
    for (PathStateRecord& s : m.states) {
        io.I32(s.function);
        io.U32(s.smoothFactor);
        io.U8(s.key);
        io.U32(s.targetPoint);
        io.U8(s.flag);
        io.I32(s.action);
        io.List(s.transitions, 23, [&](PathTransitionRecord& t) {
            io.U32(t.target);
            io.I32(t.condition);
            io.U8(t.always);
            io.U8(t.reenter);
            io.U8(t.key);
            io.U32(t.parameter);
            io.U32(t.pathParameter);
            io.I32(t.kind);
        });
        if (!io.Ok()) return;
    }
    io.U32(m.initial);
    for (auto& p : m.points) {
        io.F32(p[0]);
        io.F32(p[1]);
    }
    io.List(m.edges, 8, [&](std::array<std::uint32_t, 2>& e) {
        io.U32(e[0]);
        io.U32(e[1]);
    });
    io.U8(m.hasSegments);
    if (m.hasSegments != 0) {
        io.List(m.segmentPairs, 1, [&](SegmentPair& p) {
            io.U8(p.firstPresent);
            if (p.firstPresent != 0) {
                TransferPathSegment(io, p.first);
                io.U8(p.secondPresent);
                if (p.secondPresent != 0) TransferPathSegment(io, p.second);
            }
        });
    }
}

template <class Io>
void TransferGameFile(Io& io, GameFile& g) {
    // Pass 1: display settings.
    io.U32(g.displayWidth);
    io.U32(g.displayHeight);
    io.U32(g.bitsPerPixel);
    io.U8(g.windowed);
    io.U8(g.screenSaver);
    // Pass 2: definition tables.
    io.List(g.timers, 17, [&](TimerRecord& t) {
        io.I32(t.function);
        io.U32(t.period);
        io.U32(t.unit);
        io.U8(t.enabled);
        io.U32(t.repeat);
    });
    io.List(g.stateMachines, 8, [&](StateMachineRecord& m) { TransferStateMachine(io, m); });
    io.List(g.pathStateMachines, 17, [&](PathStateMachineRecord& m) { TransferPathStateMachine(io, m); });
    io.List(g.movementPatterns, 8, [&](MovementPatternRecord& p) {
        io.Str(p.name);
        io.List(p.vectors, 8, [&](std::array<std::int32_t, 2>& v) {
            io.I32(v[0]);
            io.I32(v[1]);
        });
    });
    // Pass 3: the game object and the levels.
    TransferBehavior(io, g.gameBehavior);
    io.List(g.levels, 28, [&](LevelRecord& l) {
        io.U32(l.number);
        io.Str(l.name);
        for (std::int32_t& c : l.callbacks) io.I32(c);
        io.Str(l.scene);
    });
    io.Str(g.title);
    io.I32(g.userDataClass);
}

}  // namespace kelc
