#pragma once
// Synthetic input put on SDL's event queue as a user's would arrive, so that
// tests can drive the desktop dialogs without including SDL themselves.
#include <string>

namespace platform::sdl {

enum class SyntheticKey { Escape, Enter };

// A press and release of the key; false when SDL refused the events.
bool PushKeyPress(SyntheticKey key);
// Typed text (UTF-8, at most 31 bytes per call, as one SDL text event holds).
bool PushTextInput(const std::string& text);

}  // namespace platform::sdl
