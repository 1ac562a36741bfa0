#pragma once
// What the scripting classes need of the world, reached through hooks that the
// world code installs: the current level's frame rate (timers given in
// milliseconds), the keyboard (path states that wait for a key) and debug
// lines (path drawing). Without a hook the defaults below apply.
#include <cstdint>

// The current level's nominal frame rate; 60 while no source is installed or
// the source answers 0.
using FrameRateSource = std::uint32_t (*)();
void SetFrameRateSource(FrameRateSource source);
std::uint32_t CurrentFrameRate();

// Whether a key (keyboard scan code) is held; false while no source is installed.
using KeyDownSource = bool (*)(std::uint8_t key);
void SetKeyDownSource(KeyDownSource source);
bool IsKeyboardKeyDown(std::uint8_t key);

// A debug line in world coordinates and a COLORREF colour; dropped while no
// sink is installed.
using DebugLineSink = void (*)(float x1, float y1, float x2, float y2, std::uint32_t colour);
void SetDebugLineSink(DebugLineSink sink);
void DrawDebugLine(float x1, float y1, float x2, float y2, std::uint32_t colour);
