/*
 * Each generator keeps a running state, a shuffle table and the last output iy. A state or iy of
 * zero or less makes the next draw rebuild the table, which is how SetSeed takes effect without
 * drawing. Particles and rules use separate generators, so draws from one do not shift the other's
 * sequence.
 */
#include "engine/core/Random.h"

#include "engine/core/Stream.h"

KEL_DEFINE_CLASS(Random, "Random")

namespace {
constexpr std::int32_t kIa = 16807, kIm = 2147483647, kIq = 127773, kIr = 2836;
constexpr std::int32_t kDiv = 1 + (kIm - 1) / 32;  // 67108864
constexpr double kMax = 0.99999988079071044921875;

// State 127773 gives k = 1 and 0 - 2836, which is negative, so the modulus is added: 2147480811,
// equal to 16807 * 127773. Zero would stay zero for ever, hence the minimum of 1 when seeding.
void Step(std::int32_t& state) {
    const std::int32_t k = state / kIq;
    // The products fit in 32 bits for any state in [0, 2^31 - 1]; computed
    // wide so a loaded state cannot overflow.
    std::int64_t s = static_cast<std::int64_t>(kIa) * (state - static_cast<std::int64_t>(k) * kIq) -
                     static_cast<std::int64_t>(kIr) * k;
    if (s < 0) s += kIm;
    state = static_cast<std::int32_t>(s);
}

// Negation with a 32-bit wrap instead of overflowing (-INT_MIN stays INT_MIN).
std::int32_t WrapNegate(std::int32_t v) {
    return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(v));
}
}  // namespace

double Random::Next() {
    if (state <= 0 || iy <= 0) {
        state = WrapNegate(state);
        if (state < 1) state = 1;
        // The first 8 of the 40 steps are discarded; the other 32 fill the table from entry 31
        // down to 0.
        for (int j = 39; j >= 0; --j) {
            Step(state);
            if (j < 32) table[j] = state;
        }
        iy = table[0];
    }
    Step(state);
    // The previous output picks the slot. Since iy is below 2^31 and kDiv is 2^26, j stays within
    // 0 to 31.
    const std::int32_t j = iy / kDiv;
    iy = table[j];
    table[j] = state;
    const double r = static_cast<double>(iy) * (1.0 / 2147483648.0);
    return r > kMax ? kMax : r;
}

std::int32_t Random::NextInt(std::int32_t n) { return static_cast<std::int32_t>(Next() * static_cast<double>(n)); }

void Random::SetSeed(std::int32_t s) { state = s <= 0 ? s : -s; }

void Random::Save(Stream& stream) const {
    stream.WriteI32(iy);
    stream.WriteI32(state);
    for (std::int32_t v : table) stream.WriteI32(v);
}

void Random::Load(Stream& stream) {
    std::int32_t r[34];
    for (std::int32_t& v : r)
        if (!stream.ReadI32(&v)) return;
    if (r[0] < 0) {
        stream.MarkFailed();
        return;
    }
    for (int i = 0; i < 32; ++i)
        if (r[2 + i] < 0) {
            stream.MarkFailed();
            return;
        }
    iy = r[0];
    // The state may be negative: that is a seed still waiting for its first draw.
    state = r[1];
    for (int i = 0; i < 32; ++i) table[i] = r[2 + i];
}

// Constructed in this order, then generator A is seeded with 1 (B with 78).
Random& TextRandom() {
    static Random r;
    return r;
}
Random& GeneratorA() {
    static Random r;
    return r;
}
Random& GeneratorB() {
    static Random r;
    return r;
}

double RandomFloat(float x) { return GeneratorA().NextFloat(x); }
std::int32_t RandomInt(std::int32_t n) { return GeneratorB().NextInt(n); }

void SeedRandom(std::uint32_t s) {
    GeneratorA().SetSeed(static_cast<std::int32_t>(s));
    GeneratorB().SetSeed(static_cast<std::int32_t>(s + 77u));
}

namespace {
struct InitialSeed {
    InitialSeed() {
        TextRandom();
        SeedRandom(1);
    }
} initialSeed;
}  // namespace
