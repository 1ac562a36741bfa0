#pragma once
// The collision shape record shared by the game file's path state machines,
// the sprite-data block's frames and the scene's maps and alarms: a segment
// (x1, y1, x2, y2, collision ID, pass-through flag, data attribute) or a
// circle (x, y, radius, collision ID, pass-through flag), told apart by a
// leading type byte, non-zero for a segment.
#include <cstdint>

namespace kelc {

struct CollisionShape {
    std::uint8_t type = 1;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // a circle keeps x, y, radius in x1, y1, x2
    std::uint32_t id = 0;
    std::uint8_t passThrough = 0;
    std::uint32_t attribute = 0;  // segments only

    bool IsSegment() const { return type != 0; }
    bool operator==(const CollisionShape&) const = default;
};

template <class Io>
void TransferShape(Io& io, CollisionShape& s) {
    io.U8(s.type);
    io.F32(s.x1);
    io.F32(s.y1);
    io.F32(s.x2);
    if (s.type != 0) io.F32(s.y2);
    io.U32(s.id);
    io.U8(s.passThrough);
    if (s.type != 0) io.U32(s.attribute);
}

// The smallest shape record: a circle.
inline constexpr std::uint32_t kMinShapeBytes = 1 + 12 + 4 + 1;

}  // namespace kelc
