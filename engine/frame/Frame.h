#pragma once
// One frame of the engine, in its fixed order: worker requests, the pending
// save and load, the input polls and hot keys, the network lockstep, the
// behaviours of the game object, the level and its texts, then per map its
// behaviour, image, alarm outlines, texts, sprites (display list by display
// list, each sprite's chain of updates, collisions, move and drawing) and
// particles; then the screen texts, the cursor, the screen effects, the
// re-sort of sprites whose priority changed, the present and the viewport's
// pending position.
#include <cstdint>

class Sprite;
class Variable;
class GameNode;

// The key codes the frame tests.
constexpr std::uint8_t kKeyEscape = 1;
constexpr std::uint8_t kKeyF1 = 59;
constexpr std::uint8_t kKeyF2 = 60;
constexpr std::uint8_t kKeyF3 = 61;
constexpr std::uint8_t kKeyF5 = 63;
constexpr std::uint8_t kKeyF6 = 64;
constexpr std::uint8_t kKeyF7 = 65;
constexpr std::uint8_t kKeyF8 = 66;
constexpr std::uint8_t kKeyF10 = 68;
constexpr std::uint8_t kKeyF11 = 87;
constexpr std::uint8_t kKeyF12 = 88;

// The lockstep gives up on the other players after this long.
constexpr std::uint32_t kLockstepTimeoutMs = 10000;
constexpr std::uint32_t kLockstepPollMs = 10;

void RunFrame();
// The screen-saver exit and the hot keys (at most one acts per frame).
void HandleSystemKeys();
// F11 and the "FPS = n" text, for the level's Variable named "FPS".
void UpdateFpsText(Variable& fpsText);

// The level's per-frame text operations.
void UpdateLevelVariables(GameNode& level);
void DrawLevelScreenTexts(GameNode& level);
void UpdateCursorSprite();

// The removal of a sprite from the current level by the frame: alarms and
// partners let go of it, then its display list erases it.
void RemoveSprite(Sprite* sprite);
// The sprite world calls this as a sprite of the level is destroyed (by
// anyone), so that the frame's walk and re-sort queue let go of it.
void FrameSpriteRemoved(const Sprite* sprite);

// The frame-rate text's state starts again (tests).
void ResetFpsTextState();
// The sprites waiting for the end-of-frame re-sort (tests).
std::uint32_t PendingResortCount();
