#pragma once
// A named chain of straight moves that a sprite follows at its own speed.
// The patterns are read from the game file and live for the whole run.
#include <cstdint>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/String.h"

class ScriptedSprite;

class MovementPattern : public node {
public:
    struct Vector {
        float ux = 0, uy = 0;  // unit direction
        float length = 0;
    };

    MovementPattern() = default;
    MovementPattern(const MovementPattern& other) = default;
    MovementPattern& operator=(const MovementPattern& other) = default;
    ~MovementPattern() override = default;

    node* Clone() const override { return new MovementPattern(*this); }

    // A null text is ignored.
    void SetName(const char* text);
    const String& GetName() const { return name; }
    // For n > 0: n zero vectors replace any previous ones.
    void SetVectorCount(std::int32_t n);
    std::int32_t GetVectorCount() const { return static_cast<std::int32_t>(vectors.size()); }
    // For 0 <= i < count: the length and unit direction of (dx, dy); (0, 0)
    // stores zeros.
    void SetVector(std::int32_t i, std::int32_t dx, std::int32_t dy);
    const Vector* GetVector(std::int32_t i) const;

    // One frame of the pattern for the sprite.
    void Advance(ScriptedSprite& sprite) const;

    // Reads a game-file pattern record (name, vector count, vectors); a count
    // the data cannot hold fails the stream.
    bool Read(Stream& stream);

private:
    std::vector<Vector> vectors;
    String name;
};
