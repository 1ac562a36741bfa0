/*
 * Reads time from the standard library and routes callers to the installed clock or, while that
 * pointer is null, to a system clock built on first use.
 */
#include "engine/platform/Clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace platform {

std::uint32_t SystemClock::Milliseconds() {
    using namespace std::chrono;
    // Keeps the low 32 bits, so elapsed time needs unsigned subtraction: 5 - 0xFFFFFFFB is 10.
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SystemClock::Sleep(std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::int64_t SystemClock::CalendarSeconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

namespace {
SystemClock& TheSystemClock() {
    static SystemClock clock;
    return clock;
}
std::atomic<Clock*> installed{nullptr};
}  // namespace

Clock& GetClock() {
    Clock* c = installed.load();
    return c ? *c : TheSystemClock();
}

void SetClock(Clock* clock) { installed.store(clock); }

}  // namespace platform
