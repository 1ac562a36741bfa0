#include "engine/core/MovementPattern.h"

#include <cmath>

#include "engine/core/ScriptedSprite.h"
#include "engine/core/Stream.h"

void MovementPattern::SetName(const char* text) {
    if (text) name = text;
}

void MovementPattern::SetVectorCount(std::int32_t n) {
    if (n > 0) vectors.assign(static_cast<std::size_t>(n), Vector{});
}

void MovementPattern::SetVector(std::int32_t i, std::int32_t dx, std::int32_t dy) {
    if (i < 0 || i >= GetVectorCount()) return;
    Vector& v = vectors[static_cast<std::size_t>(i)];
    // Squared in double: integer squares of large moves would overflow.
    const double x = dx, y = dy;
    v.length = static_cast<float>(std::sqrt(x * x + y * y));
    if (v.length == 0.0f) {
        v = Vector{};
        return;
    }
    v.ux = static_cast<float>(dx) / v.length;
    v.uy = static_cast<float>(dy) / v.length;
}

const MovementPattern::Vector* MovementPattern::GetVector(std::int32_t i) const {
    return i >= 0 && i < GetVectorCount() ? &vectors[static_cast<std::size_t>(i)] : nullptr;
}

void MovementPattern::Advance(ScriptedSprite& sprite) const {
    MovementPatternState& state = sprite.PatternState();
    // A stopped pattern, or a vector index that a save left outside the pattern.
    const Vector* current = GetVector(state.vector);
    if (!current) return;
    state.distance += sprite.GetSpeed();
    if (state.distance < current->length) {
        sprite.SetDirectionDirect(current->ux, current->uy);
        return;
    }
    state.distance = 0.0f;
    if (state.vector + 1 < GetVectorCount()) {
        ++state.vector;
        return;
    }
    // After the last vector only a loop value of 1 starts again.
    if (state.loop != 1) {
        state.vector = -1;
        return;
    }
    if (state.returnToOrigin && !sprite.UsesHotSpotPositioning()) {
        // The origin is a world position; the sprite's position is map-relative.
        sprite.SetPositionDirect(state.originX - sprite.GetMapWorldX(), state.originY - sprite.GetMapWorldY());
    }
    state.vector = 0;
}

bool MovementPattern::Read(Stream& stream) {
    name.Load(stream);
    const std::uint32_t count = stream.ReadCount(8);
    if (count > 0x7FFFFFFFu) return false;
    SetVectorCount(static_cast<std::int32_t>(count));
    for (std::uint32_t i = 0; i < count && !stream.Failed(); ++i) {
        std::int32_t dx = 0, dy = 0;
        if (stream.ReadI32(&dx) && stream.ReadI32(&dy)) SetVector(static_cast<std::int32_t>(i), dx, dy);
    }
    return !stream.Failed();
}
