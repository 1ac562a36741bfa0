/*
 * A flag under a mutex and a condition variable: Set raises it and wakes one waiter, and the Wait
 * that sees it lowers it again, so several Sets before a Wait release only one.
 */
#include "engine/platform/AutoResetEvent.h"

#include <chrono>

namespace platform {

void AutoResetEvent::Set() {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        signalled_ = true;
    }
    cv_.notify_one();
}

void AutoResetEvent::Reset() {
    std::lock_guard<std::mutex> guard(mutex_);
    signalled_ = false;
}

bool AutoResetEvent::Wait(std::uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (timeoutMs == kInfinite) {
        cv_.wait(lock, [this] { return signalled_; });
    } else if (!cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return signalled_; })) {
        return false;
    }
    // Lowered while the lock is still held, so no second waiter takes the same signal.
    signalled_ = false;
    return true;
}

}  // namespace platform
