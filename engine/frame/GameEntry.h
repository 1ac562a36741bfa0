#pragma once
// The game's part of the program entry: it stores its nine callbacks in the
// engine's slots before anything else runs. The game defines it; the program
// links the game (tests fill the slots themselves).
#include "engine/core/FunctionTypes.h"

void InstallGameCallbacks(GameCallbackSlots& slots);
