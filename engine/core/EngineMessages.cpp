/*
 * Fills a fixed array of message texts by slot number and hands them out through a bounds-checked
 * getter. The array is built at compile time, so the texts are ready even for an error raised
 * while globals are being initialized. Several texts are printf formats, so a change to their
 * placeholders must be matched by the arguments passed with that slot.
 */
#include "engine/core/EngineMessages.h"

namespace {
constexpr std::array<const char*, kEngineMessageCount> MakeTable() {
    // The braces set all slots to null; those not assigned below stay so, and EngineMessage turns
    // them into "".
    std::array<const char*, kEngineMessageCount> t{};
    t[kMsgMainCharacterOutsideBox] = "The main character must be inside the viewport scrolling bounding box.";
    t[kMsgCorruptGameFile] = "The game file %s is corrupt: %s.";
    t[kMsgErrorSavingFile] = "Error saving file.";
    t[kMsgErrorLoadingFile] = "Error loading file.";
    t[kMsgErrorSavingReplay] = "Error saving replay file.";
    t[kMsgErrorLoadingReplay] = "Error loading replay file.";
    t[kMsgCorruptSpriteData] = "The sprite data of the scene file %s is corrupt: %s.";
    t[kMsgCorruptScene] = "The scene file %s is corrupt: %s.";
    t[kMsgMapBitmapMissing] = "The bitmap file %s does not exist.";
    t[kMsgMapBitmapUnreadable] = "Error loading the %s bitmap file.";
    t[kMsgMasterMapTooSmall] =
        "For the bitmap file %s to be a master map, its height and width must be greater or equal to the height "
        "and width of the viewport.";
    t[kMsgCannotOpenForReading] = "Could not open the file %s for reading.";
    t[kMsgCannotOpenForWriting] = "Could not open the file %s for writing.";
    t[kMsgInternalError] = "Internal error!";
    t[kMsgDisplayDepth8] = "Please set your display device to 256 colors.";
    t[kMsgDisplayDepth16] = "Please set your display device to 16 bit.";
    t[kMsgDisplayDepth24] = "Please set your display device to 24 bit.";
    t[kMsgDisplayDepth32] = "Please set your display device to 32 bit.";
    // Takes three ints, in the order the text shows them.
    t[kMsgModeNotSupported] = "The mode %d X %d X %d is not supported.";
    t[kMsgMidiFile] = "The MIDI file %s does not exist or its format is not supported.";
    t[kMsgNoSaverSettings] = "No settings available.";
    // The quotes are Windows-1252's typographic single quotes.
    t[kMsgSecondInstance] = "Cannot create more than one \x91Kel\x92 instance.";
    t[kMsgSoundDevice] = "There is an error in the sound device or no driver was found.";
    t[kMsgGraphicsStartup] = "Initialization of the graphics subsystem failed.";
    return t;
}
}  // namespace

const std::array<const char*, kEngineMessageCount> EngineMessageTable = MakeTable();

const char* EngineMessage(int slot) {
    // The range is tested before the array is read: slots run from 0 to 131, so 132 gives "".
    if (slot < 0 || slot >= kEngineMessageCount || !EngineMessageTable[slot]) return "";
    return EngineMessageTable[slot];
}
