#pragma once
// Floor: engine/frame/input stands on the platform and the core only; the
// display, the world and the frame read it (scripts/check-floors).
// Opening and closing the engine's keyboard and mouse (TheKeyboard, then
// TheMouse) over the system devices, for the engine entry's start-up and
// shut-down. While they are open, the frame's acquire, release and clear
// (EngineInput) reach them.
#include "engine/core/Geometry.h"

// clientRect is the main window's client rectangle, the mouse's motion rectangle.
void OpenInputDevices(const Rect& clientRect, void* window = nullptr);
// Destroys the mouse, then the keyboard. Nothing when they are not open.
void CloseInputDevices();
