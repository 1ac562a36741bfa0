#pragma once
// What the scripting classes of the core reach through hooks, filled with
// the program's own objects: path states read the keyboard, path machines
// draw their debug lines like the sprites' (on the back buffer, in world
// coordinates) and keep the collision segments the game file gives them.
// The application installs them before the game file is read.

void InstallScriptWorldHooks();
