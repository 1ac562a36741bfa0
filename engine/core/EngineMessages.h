#pragma once
// The engine's message texts, indexed by fixed slot numbers. FatalError and
// the engine's message boxes take their format texts from here. Slots that
// no code uses are null.
#include <array>

constexpr int kEngineMessageCount = 132;
extern const std::array<const char*, kEngineMessageCount> EngineMessageTable;

// Slots used by the code (each text stands with the code that shows it).
enum EngineMessageSlot : int {
    kMsgMainCharacterOutsideBox = 27,
    kMsgCorruptSpriteData = 70,
    kMsgCorruptGameFile = 90,
    kMsgCannotOpenForReading = 104,
    kMsgCannotOpenForWriting = 105,
    kMsgErrorSavingFile = 116,
    kMsgErrorLoadingFile = 117,
    kMsgErrorSavingReplay = 118,
    kMsgErrorLoadingReplay = 119,
};

// The slot's text, or "" for a slot that holds none (never null).
const char* EngineMessage(int slot);
