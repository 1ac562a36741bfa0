#pragma once
// The file form of a behaviour list, in the game file and the scene files: a
// count, then per entry its kind (0 behaviour function, 1 state machine,
// 2 timer) with, for those three kinds only, a number and an enabled byte.
#include <cstdint>
#include <vector>

#include "tools/formats/SourcePlace.h"

namespace kelc {

enum BehaviorKind : std::uint32_t { kBehaviorFunction = 0, kBehaviorStateMachine = 1, kBehaviorTimer = 2 };

struct BehaviorEntry {
    std::uint32_t kind = kBehaviorFunction;
    std::uint32_t number = 0;
    std::uint8_t enabled = 1;
    SourcePlace at;

    bool operator==(const BehaviorEntry& o) const {
        return kind == o.kind && (kind > 2 || (number == o.number && enabled == o.enabled));
    }
};

using BehaviorList = std::vector<BehaviorEntry>;

template <class Io>
void TransferBehavior(Io& io, BehaviorList& list) {
    io.List(list, 4, [&](BehaviorEntry& e) {
        io.U32(e.kind);
        if (e.kind <= kBehaviorTimer) {
            io.U32(e.number);
            io.U8(e.enabled);
        }
    });
}

}  // namespace kelc
