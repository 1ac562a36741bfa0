#include "engine/core/EngineMessages.h"

namespace {
constexpr std::array<const char*, kEngineMessageCount> MakeTable() {
    std::array<const char*, kEngineMessageCount> t{};
    t[kMsgMapBitmapMissing] = "The bitmap file %s does not exist.";
    t[kMsgMapBitmapUnreadable] = "Error loading the %s bitmap file.";
    t[kMsgMasterMapTooSmall] =
        "For the bitmap file %s to be a master map, its height and width must be greater or equal to the height "
        "and width of the viewport.";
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
