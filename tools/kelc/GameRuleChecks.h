#pragma once
// The checks that hold a level to what the game's functions need of it
// (GameRules, from the game source):
// - local variables: every sprite that carries a function or machine, or that
//   one reaches by name, has at least the local variables it uses (a record
//   that gives none gets ten);
// - sprite positions: wherever the game puts a monster or the probe, and
//   where the level itself puts it, the sprite lies out of the reach of every
//   tower that can be built in the level (a tower on any spot, hot spot to hot
//   spot), and where it walks on from there, between walls of its map on both
//   sides from there down to the spots (to the map's top edge in a level
//   without spots).
#include "tools/kelc/Diagnostics.h"

namespace kelc {

struct SceneSource;
struct SceneContext;

void CheckLocalVariables(const SceneSource& scene, const SceneContext& context, Diagnostics& diagnostics);
void CheckSpritePositions(const SceneSource& scene, const SceneContext& context, Diagnostics& diagnostics);

}  // namespace kelc
