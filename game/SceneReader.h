#pragma once
// The engine's reader of a level's scene after its sprite graphics: header,
// sounds, maps, sprites, texts, variables, particle systems and cursor, into
// the level, from SceneFileStream. The game's OnStart calls it.
class GameNode;

void ReadScene(GameNode* level);
