#pragma once
// Time as the engine reads it: a millisecond counter that wraps at 2^32 (the
// frame pace, the frame-rate text, the network wait) and calendar seconds (the
// seed of the text effects). Headless runs install a FakeClock so that tests
// and CI drive time frame by frame.
#include <cstdint>
#include <atomic>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::uint32_t Milliseconds() = 0;
    virtual void Sleep(std::uint32_t ms) = 0;
    virtual std::int64_t CalendarSeconds() = 0;
};

class SystemClock final : public Clock {
public:
    std::uint32_t Milliseconds() override;
    void Sleep(std::uint32_t ms) override;
    std::int64_t CalendarSeconds() override;
};

// Time stands still until it is advanced; Sleep advances it.
class FakeClock final : public Clock {
public:
    explicit FakeClock(std::uint32_t startMs = 0, std::int64_t calendarSeconds = 1000000000)
        : ms_(startMs), seconds_(calendarSeconds) {}
    std::uint32_t Milliseconds() override { return ms_.load(); }
    void Sleep(std::uint32_t ms) override { Advance(ms); }
    std::int64_t CalendarSeconds() override { return seconds_.load(); }
    void Advance(std::uint32_t ms) { ms_.fetch_add(ms); }
    void SetCalendarSeconds(std::int64_t s) { seconds_.store(s); }

private:
    std::atomic<std::uint32_t> ms_;
    std::atomic<std::int64_t> seconds_;
};

// The clock in use: the system clock unless one was installed. The installed
// clock is not owned; pass nullptr to go back to the system clock.
Clock& GetClock();
void SetClock(Clock* clock);

inline std::uint32_t Milliseconds() { return GetClock().Milliseconds(); }
inline void SleepMs(std::uint32_t ms) { GetClock().Sleep(ms); }

}  // namespace platform
