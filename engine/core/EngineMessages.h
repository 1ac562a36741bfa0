#pragma once
// The engine's message texts, indexed by fixed slot numbers. FatalError and
// the engine's message boxes take their format texts from here. Slots that
// no code uses are null.
#include <array>

constexpr int kEngineMessageCount = 132;
extern const std::array<const char*, kEngineMessageCount> EngineMessageTable;

// Slots used by the code (each text stands with the code that shows it).
enum EngineMessageSlot : int {
    kMsgMapBitmapMissing = 13,
    kMsgMapBitmapUnreadable = 14,
    kMsgMasterMapTooSmall = 15,
    kMsgCannotOpenForReading = 104,
    kMsgCannotOpenForWriting = 105,
};

// The slot's text, or "" for a slot that holds none (never null).
const char* EngineMessage(int slot);
