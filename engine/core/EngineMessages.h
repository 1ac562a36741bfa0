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
    kMsgCorruptScene = 71,
    kMsgInternalError = 103,
    kMsgMapBitmapMissing = 13,
    kMsgMapBitmapUnreadable = 14,
    kMsgMasterMapTooSmall = 15,
    kMsgCannotOpenForReading = 104,
    kMsgCannotOpenForWriting = 105,
    kMsgDisplayDepth8 = 106,
    kMsgDisplayDepth16 = 107,
    kMsgDisplayDepth24 = 108,
    kMsgDisplayDepth32 = 109,
    kMsgModeNotSupported = 110,
    kMsgMidiFile = 111,
    kMsgNoSaverSettings = 112,
    kMsgSecondInstance = 113,
    kMsgSoundDevice = 114,
    kMsgGraphicsStartup = 115,
    kMsgCorruptGameFile = 90,
    kMsgErrorSavingFile = 116,
    kMsgErrorLoadingFile = 117,
    kMsgErrorSavingReplay = 118,
    kMsgErrorLoadingReplay = 119,
};

// The slot's text, or "" for a slot that holds none (never null).
const char* EngineMessage(int slot);
