#pragma once
// The level block of a scene file: the level's header (network settings,
// world size, frame rate, viewport), its sounds, maps with their alarms and
// collision shapes, sprites, texts and plain variables, particle systems and
// cursor, read from where the sprite-data block ended. Every count, length,
// index and selector byte is checked against the data: a corrupt block ends
// the program with a message naming the file. The data may end between two
// sections (before a count or the cursor byte); what follows reads as empty.
#include <cstdint>

class GameNode;
class Stream;

// Reads the level block from SceneFileStream: the header into `level`, the
// rest into the current level (the level being started).
void ReadScene(GameNode* level);
// The same from any stream; fileName names the file in the fatal report.
void ReadSceneBlock(Stream& stream, const char* fileName, GameNode* level);

// Bounds beyond which a value is not content.
constexpr std::uint32_t kMaxSceneFrameRate = 1000;
constexpr std::uint32_t kMaxSceneCellSize = 65536;
constexpr std::uint32_t kMaxSceneParticles = 1u << 16;
constexpr std::uint32_t kMaxSceneSpriteVariables = 64;
constexpr float kMaxSceneCoordinate = 1.0e7f;
