#pragma once
// The state of one key or mouse button, updated once per frame.
#include <cstdint>

struct KeyRecord {
    std::uint8_t latched = 0;   // down at the last update
    std::uint8_t down = 0;      // down now
    std::uint8_t pressed = 0;   // went down in this frame
    std::uint32_t framesUp = 0;       // updates in a row with the key up
    std::uint32_t framesUpTotal = 0;  // updates up since the record was last cleared
    std::uint32_t framesHeld = 0;     // updates in a row with the key down

    void Clear() { *this = KeyRecord{}; }
    bool operator==(const KeyRecord&) const = default;
};
