// The buffered devices and the single-instance lock.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/InputDevice.h"
#include "engine/platform/InstanceLock.h"
#include "support/TempDir.h"

using platform::DeviceItem;
using platform::DeviceResult;
using platform::InputDevice;

TEST(InputDevice, ItemsArriveInOrderOnlyWhileAcquired) {
    InputDevice d;
    DeviceItem items[8];
    // Starts at 99 so that the check below shows Read setting the count to 0 even when it refuses.
    std::uint32_t n = 99;
    // Posted before Acquire, so it is dropped: the first read after acquiring starts with the
    // press posted at 5.
    d.Post(1, 0x80, 0);
    EXPECT_EQ(d.Read(items, 8, &n), DeviceResult::NotAcquired);
    EXPECT_EQ(n, 0u);
    d.Acquire();
    d.Post(1, 0x80, 5);
    d.Post(1, 0x00, 6);
    d.Post(59, 0x80, 7);
    // The key's state follows the post at once, before its item has been read.
    EXPECT_TRUE(d.IsDown(59));
    // Room for two of the three items: Read fills it, and the third waits for the next call.
    EXPECT_EQ(d.Read(items, 2, &n), DeviceResult::Ok);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(items[0].data, 0x80u);
    EXPECT_EQ(items[1].data, 0u);
    EXPECT_LT(items[0].sequence, items[1].sequence);
    EXPECT_EQ(d.Read(items, 8, &n), DeviceResult::Ok);
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(items[0].offset, 59u);
}

TEST(InputDevice, LossAndOverflowAreReported) {
    InputDevice d;
    d.Acquire();
    d.Post(2, 0x80, 0);
    d.Lose();
    DeviceItem items[300];
    std::uint32_t n = 0;
    // The loss is reported once; after that the device is simply not acquired until Acquire is
    // called again.
    EXPECT_EQ(d.Read(items, 300, &n), DeviceResult::InputLost);
    EXPECT_EQ(d.Read(items, 300, &n), DeviceResult::NotAcquired);
    d.Acquire();
    // More posts than the buffer holds, alternating press (even i) and release (odd i).
    for (int i = 0; i < 300; ++i) d.Post(3, i & 1 ? 0 : 0x80, 0);
    EXPECT_EQ(d.Read(items, 300, &n), DeviceResult::BufferOverflow);
    // An overflow still hands over a full buffer. That read also empties it and clears the
    // condition, so the next one is Ok with no items.
    EXPECT_EQ(n, InputDevice::kBufferSize);
    EXPECT_EQ(d.Read(items, 300, &n), DeviceResult::Ok);
    EXPECT_EQ(n, 0u);
}

TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstLetsGo) {
    TempDir dir;
    ::setenv("QUORVEL_LOCK_DIR", dir.path().c_str(), 1);
    // Both locks live in one process, so the refusal must work between two objects and not just
    // between two programs.
    platform::InstanceLock first, second;
    EXPECT_EQ(first.Acquire("KEL"), platform::InstanceLock::Result::Acquired);
    EXPECT_EQ(second.Acquire("KEL"), platform::InstanceLock::Result::AlreadyHeld);
    // A refused lock is still usable: it takes another name here, and KEL itself once the first
    // has let go.
    EXPECT_EQ(second.Acquire("OTHER"), platform::InstanceLock::Result::Acquired);
    first.Release();
    EXPECT_EQ(second.Acquire("KEL"), platform::InstanceLock::Result::Acquired);
    ::setenv("QUORVEL_LOCK_DIR", (dir.path() + "/missing/folder").c_str(), 1);
    platform::InstanceLock third;
    // A lock folder that does not exist gives Failed, which callers can tell apart from a name
    // that is already held.
    EXPECT_EQ(third.Acquire("KEL"), platform::InstanceLock::Result::Failed);
    ::unsetenv("QUORVEL_LOCK_DIR");
}
