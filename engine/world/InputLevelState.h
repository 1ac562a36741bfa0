#pragma once
// The mouse's and the cursor's parts of a level: their blocks of the level
// record (written as they are, read into a staged copy that a load applies
// once the whole record has been read), the level's deletion of its cursor,
// the cursor sprite's visibility and the cursor's per-frame script. The
// level's hooks (LevelHooks) call these.
#include <memory>

#include "engine/world/LevelHooks.h"

class Stream;

// The mouse block; without a mouse, the values of a new one.
void SaveMouseRecord(Stream& stream);
std::unique_ptr<StagedState> StageMouseRecord();

bool LevelHasCursor();
void SaveCursorRecord(Stream& stream);
// Applying replaces the level's cursor by the loaded one, whose sprite is
// among the loaded level's sprites.
std::unique_ptr<StagedState> StageCursorRecord();
void DeleteLevelCursor();
// The cursor sprite is active while the cursor is shown, and the cursor's
// own; the mouse goes to the cursor's position.
void ShowCursorSprite(bool visible);
// Once per frame while the cursor is shown: its script, with the cursor as owner.
void RunCursorBehavior();
