#pragma once
// A buffered device for headless runs and tests: each read takes the next
// scripted poll (a result and its items); with nothing scripted a read is Ok
// with no items. The held state for resynchronising is set by hand.
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <vector>

#include "engine/platform/BufferedInput.h"

namespace platform {

class ScriptedDevice final : public BufferedDevice {
public:
    struct Poll {
        PollResult result = PollResult::Ok;
        std::vector<DeviceItem> items;
    };

    void Acquire() override { ++acquireCount_; }
    void Unacquire() override { ++unacquireCount_; }
    PollResult Read(DeviceItem* items, std::uint32_t max, std::uint32_t* count) override;
    bool IsDownNow(std::uint32_t offset) const override { return offset < 256 && down_[offset]; }
    bool HasWheel() const override { return hasWheel_; }

    // Queues one poll.
    void Script(PollResult result, std::vector<DeviceItem> items = {});
    void Script(std::initializer_list<DeviceItem> items) { Script(PollResult::Ok, std::vector<DeviceItem>(items)); }
    // Shorthands for keyboard and mouse items.
    static DeviceItem Key(std::uint8_t code, bool down) { return {code, down ? kItemDown : 0u}; }
    static DeviceItem MoveX(std::int32_t d) { return {kMouseOffsetX, static_cast<std::uint32_t>(d)}; }
    static DeviceItem MoveY(std::int32_t d) { return {kMouseOffsetY, static_cast<std::uint32_t>(d)}; }
    static DeviceItem Wheel(std::int32_t d) { return {kMouseOffsetWheel, static_cast<std::uint32_t>(d)}; }
    static DeviceItem Button(std::uint32_t b, bool down) { return {kMouseOffsetButton0 + b, down ? kItemDown : 0u}; }

    void SetDownNow(std::uint32_t offset, bool down) {
        if (offset < 256) down_[offset] = down;
    }
    void SetHasWheel(bool v) { hasWheel_ = v; }
    std::size_t PendingPolls() const { return polls_.size(); }
    int AcquireCount() const { return acquireCount_; }
    int UnacquireCount() const { return unacquireCount_; }
    int ReadCount() const { return readCount_; }

private:
    std::deque<Poll> polls_;
    bool down_[256] = {};
    bool hasWheel_ = true;
    int acquireCount_ = 0;
    int unacquireCount_ = 0;
    int readCount_ = 0;
};

}  // namespace platform
