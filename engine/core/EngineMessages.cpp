#include "engine/core/EngineMessages.h"

namespace {
constexpr std::array<const char*, kEngineMessageCount> MakeTable() {
    std::array<const char*, kEngineMessageCount> t{};
    t[kMsgMainCharacterOutsideBox] = "The main character must be inside the viewport scrolling bounding box.";
    t[kMsgCorruptGameFile] = "The game file %s is corrupt: %s.";
    t[kMsgErrorSavingFile] = "Error saving file.";
    t[kMsgErrorLoadingFile] = "Error loading file.";
    t[kMsgErrorSavingReplay] = "Error saving replay file.";
    t[kMsgErrorLoadingReplay] = "Error loading replay file.";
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
