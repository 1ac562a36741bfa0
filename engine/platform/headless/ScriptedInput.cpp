/*
 * Plays scripted polls back in order, one per Read, and counts the reads.
 */
#include "engine/platform/headless/ScriptedInput.h"

#include <algorithm>

namespace platform {

PollResult ScriptedDevice::Read(DeviceItem* items, std::uint32_t max, std::uint32_t* count) {
    ++readCount_;
    *count = 0;
    if (polls_.empty()) return PollResult::Ok;
    Poll poll = std::move(polls_.front());
    polls_.pop_front();
    // Items beyond max are dropped with their poll, not kept for the next read: of 10 items with
    // max 4, 6 are lost.
    const std::size_t n = std::min<std::size_t>(max, poll.items.size());
    std::copy_n(poll.items.begin(), n, items);
    *count = static_cast<std::uint32_t>(n);
    return poll.result;
}

void ScriptedDevice::Script(PollResult result, std::vector<DeviceItem> items) {
    polls_.push_back(Poll{result, std::move(items)});
}

}  // namespace platform
