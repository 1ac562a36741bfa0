// A sprite's path traverser and movement pattern.
#include "engine/core/EngineGlobals.h"
#include "engine/core/MovementPattern.h"
#include "engine/core/PathStateMachine.h"
#include "engine/core/PathStateMachineTraverser.h"
#include "engine/world/Map.h"
#include "engine/world/Sprite.h"

namespace {
constexpr std::uint32_t kPatternColour = 0x000000FFu;
}  // namespace

void Sprite::SetPath(std::uint32_t index) {
    // The index comes from content: one beyond the table names nothing.
    if (!PathStateMachineTable || PathStateMachineLastIndex < 0 ||
        index > static_cast<std::uint32_t>(PathStateMachineLastIndex))
        return;
    PathStateMachine* machine = PathStateMachineTable[index];
    if (!machine) return;
    SetPathTraverser(new PathStateMachineTraverser(machine));
}

void Sprite::SetDestinationStation(std::int32_t station) {
    if (!pathTraverser) return;
    if (station < 0 || station >= pathTraverser->GetPointCount()) return;
    pathTraverser->GoToStation(station);
}

void Sprite::SetMovementPattern(std::int32_t index) {
    if (!MovementPatternTable || index < 0 || index > MovementPatternLastIndex) return;
    movementPatternIndex = index;
    movementPattern = MovementPatternTable[index];
    patternLineStartX = patternLineStartY = patternLineEndX = patternLineEndY = 0;
    pattern.distance = 0;
    pattern.vector = -1;
    pattern.loop = 0;
}

void Sprite::SetMovementPatternOrigin(std::uint8_t loop, std::uint8_t returnToOrigin) {
    pattern.vector = 0;
    pattern.distance = 0;
    // Any non-zero flag loops: the pattern only knows 0 and 1.
    pattern.loop = loop ? 1 : 0;
    pattern.returnToOrigin = returnToOrigin;
    pattern.originX = (map ? map->worldX : 0.0f) + x;
    pattern.originY = (map ? map->worldY : 0.0f) + y;
}

void Sprite::UpdateMovementPattern() {
    if (!movementPattern) return;
    DrawMovementPattern(kPatternColour);
    movementPattern->Advance(*this);
}

void Sprite::UpdatePathReattach() {
    // Only a sprite off its path would be steered back, and nothing puts a
    // sprite off its path: offPath is only copied, saved and loaded.
    if (!pathTraverser || !offPath) return;
}
