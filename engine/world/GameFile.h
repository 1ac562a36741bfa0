#pragma once
// The reader of the game file: three passes over GameFileStream, each run by
// one of the game's start-up callbacks. Pass 1 reads the display settings,
// pass 2 the definition tables (timers, state machines, path state machines,
// movement patterns), pass 3 the game behaviour, the level table, the window
// title and the game object's user-data class. A file whose counts or
// records do not fit ends the program with a clear message: it is the
// program's own content.
#include <cstdint>

struct DisplaySettings {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bitsPerPixel = 0;
    std::uint8_t windowed = 0;
    std::uint8_t screenSaver = 0;
};

// What pass 1 read, for the application to set the display mode and window.
extern DisplaySettings GameFileDisplaySettings;

void ReadDisplaySettings();
// ReadTimers, ReadStateMachines, ReadPathStateMachines, ReadMovementPatterns.
void ReadDefinitionTables();
void ReadTimers();
void ReadStateMachines();
void ReadPathStateMachines();
void ReadMovementPatterns();
// Needs TheGame. Adds the levels to LevelList.
void ReadGameLevels();
