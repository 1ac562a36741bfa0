#pragma once
// The game's part of the program entry: it stores its nine callbacks in the
// engine's slots before anything else runs. A program without a game links
// the empty default.
#include "engine/core/FunctionTypes.h"

void InstallGameCallbacks(GameCallbackSlots& slots);
