#pragma once
// An in-process auto-reset event: Set releases one waiter (or the next Wait)
// and the event resets itself.
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

class AutoResetEvent {
public:
    explicit AutoResetEvent(bool signalled = false) : signalled_(signalled) {}
    AutoResetEvent(const AutoResetEvent&) = delete;
    AutoResetEvent& operator=(const AutoResetEvent&) = delete;

    void Set();
    void Reset();
    // Waits until set or until timeoutMs has passed (kInfinite: no limit);
    // true when the event was taken.
    bool Wait(std::uint32_t timeoutMs = kInfinite);

    static constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool signalled_;
};

}  // namespace platform
