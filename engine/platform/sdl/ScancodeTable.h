#pragma once
// SDL's scancodes (USB HID usages) to the engine's key codes (KeyCodes.h).
// The event pump translates every key event with it before it reaches the
// keyboard device.
#include <cstddef>
#include <cstdint>

namespace platform::sdl {

struct ScancodePair {
    std::int32_t scancode;  // an SDL_Scancode value
    std::uint8_t keyCode;   // its engine key code
};

// Every key SDL names that has a key code, one entry each.
extern const ScancodePair kScancodeTable[];
extern const std::size_t kScancodeTableSize;

// The key code of an SDL scancode; 0 for a key without one or a value out of range.
std::uint8_t KeyCodeFromScancode(std::int32_t scancode);

}  // namespace platform::sdl
