#include "engine/core/EngineMessages.h"

namespace {
constexpr std::array<const char*, kEngineMessageCount> MakeTable() {
    std::array<const char*, kEngineMessageCount> t{};
    t[kMsgCorruptSpriteData] = "The sprite data of the scene file %s is corrupt: %s.";
    t[kMsgCannotOpenForReading] = "Could not open the file %s for reading.";
    t[kMsgCannotOpenForWriting] = "Could not open the file %s for writing.";
    return t;
}
}  // namespace

const std::array<const char*, kEngineMessageCount> EngineMessageTable = MakeTable();

const char* EngineMessage(int slot) {
    if (slot < 0 || slot >= kEngineMessageCount || !EngineMessageTable[slot]) return "";
    return EngineMessageTable[slot];
}
