/*
 * Runs frame countdowns and moves them to and from streams. A record gives a period and a function
 * index, which GetBehaviorFunction turns into a pointer; Reset converts a millisecond period to
 * frames, and Tick then spends one count per call. Saving goes the other way and searches the
 * table for the pointer, so the record holds an index and not an address.
 */
#include "engine/core/Timer.h"

#include "engine/core/EngineGlobals.h"
#include "engine/core/ScriptHooks.h"
#include "engine/core/Stream.h"

Timer::Timer(BehaviorFunction function, std::uint32_t period, std::uint32_t unit, std::uint8_t enabled,
             std::uint32_t repeat)
    : enabled(enabled), unit(unit), counter(period), period(period), repeat(repeat), function(function) {}

void Timer::Reset() {
    // The unit stays 1 afterwards, so a second call converts the frames again: at 60 frames per
    // second 2000 becomes 120, then 7.
    if (unit != 1) return;
    // The factor is the single-precision 0.001, the product taken in double.
    const double frames = static_cast<double>(CurrentFrameRate()) * static_cast<double>(counter) *
                          static_cast<double>(0.001f);
    // Casting a double beyond the 32-bit range is undefined, so large products are capped first.
    const auto value = frames >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(frames);
    counter = value;
    period = value;
}

void Timer::Tick(node* owner) {
    if (!enabled) return;
    if (counter != 0) {
        --counter;
        if (counter == 0 && function) function(owner);
    }
    // This tests the counter after the call, so a value the function stored there is kept unless
    // it is 0.
    if (repeat == 1 && counter == 0) counter = period;
}

std::int32_t FindBehaviorFunctionIndex(BehaviorFunction function) {
    if (!function) return -1;
    for (std::int32_t i = 0; i <= BehaviorFunctionLastIndex; ++i)
        if (GetBehaviorFunction(i) == function) return i;
    return -1;
}

void Timer::Save(Stream& stream) const {
    stream.WriteU8(enabled);
    stream.WriteU32(unit);
    stream.WriteU32(counter);
    stream.WriteU32(period);
    stream.WriteU32(repeat);
    stream.WriteI32(FindBehaviorFunctionIndex(function));
}

bool Timer::Load(Stream& stream) {
    std::int32_t index = -1;
    // The chain stops at the first failed read, and the remaining fields keep the values they had.
    stream.ReadU8(&enabled) && stream.ReadU32(&unit) && stream.ReadU32(&counter) && stream.ReadU32(&period) &&
        stream.ReadU32(&repeat) && stream.ReadI32(&index);
    function = GetBehaviorFunction(index);
    return !stream.Failed();
}

bool Timer::ReadDefinition(Stream& stream) {
    std::int32_t index = -1;
    std::uint32_t p = 0, u = 0, r = 1;
    std::uint8_t e = 1;
    stream.ReadI32(&index) && stream.ReadU32(&p) && stream.ReadU32(&u) && stream.ReadU8(&e) && stream.ReadU32(&r);
    *this = Timer(GetBehaviorFunction(index), p, u, e, r);
    return !stream.Failed();
}
