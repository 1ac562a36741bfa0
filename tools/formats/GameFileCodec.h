#pragma once
// Writing a game file and decoding one back, both through the one layout of
// GameFile.h. The decoder checks every count against the bytes left and
// reports the first fault with its offset; it also insists on ending exactly
// at the end of the data.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/formats/GameFile.h"

namespace kelc {

// Writes the file; false with a message when it cannot be written.
bool WriteGameFile(const GameFile& game, const std::string& path, std::string* error);

// Decodes bytes into a game file; false with a message on any fault.
bool DecodeGameFile(const std::uint8_t* data, std::size_t size, GameFile* out, std::string* error);

struct GameFileCounts {
    std::size_t timers = 0;
    std::size_t stateMachines = 0;
    std::size_t states = 0;
    std::size_t transitions = 0;
    std::size_t unconditional = 0;  // transitions without a condition
    std::size_t pathStateMachines = 0;
    std::size_t movementPatterns = 0;
    std::size_t gameBehaviors = 0;
    std::size_t levels = 0;
};

GameFileCounts CountGameFile(const GameFile& game);

// A readable listing of a game file, one record per line.
std::string DescribeGameFile(const GameFile& game);

}  // namespace kelc
