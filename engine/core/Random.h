#pragma once
// The engine's pseudo-random generator: the minimal standard generator
// (multiplier 16807, modulus 2^31 - 1, Schrage's method) with a 32-entry
// Bays-Durham shuffle. Its sequences are reproduced to the bit, because saved
// games and replays re-run the same draws.
#include <cstdint>

#include "engine/core/ClassRegistry.h"

class Random : public node {
    KEL_DECLARE_CLASS(Random)
public:
    Random() = default;

    // [0, 0.99999988079071044921875]
    double Next();
    double NextFloat(float x) { return Next() * static_cast<double>(x); }
    // Next() * n truncated toward zero: [0, n - 1] for n >= 1, [n + 1, 0] for n <= -1.
    std::int32_t NextInt(std::int32_t n);
    // The next draw re-initialises from s; s and -s give the same sequence.
    void SetSeed(std::int32_t s);

    // 136 bytes: iy, state, table[32]. A record that could not come from the
    // generator (negative iy or table entries) fails the load and leaves the
    // generator as it was.
    void Load(Stream& stream) override;
    void Save(Stream& stream) const override;

    std::int32_t iy = 0;
    std::int32_t state = 0;
    std::int32_t table[32] = {};
};

// Generator A (particles), generator B (the game's rules), and the text effects' generator.
Random& GeneratorA();
Random& GeneratorB();
Random& TextRandom();

double RandomFloat(float x);      // generator A
std::int32_t RandomInt(std::int32_t n);  // generator B
// Seeds generator A with s and generator B with s + 77 (wrapping).
void SeedRandom(std::uint32_t s);
