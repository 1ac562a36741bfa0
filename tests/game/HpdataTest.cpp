/*
 * Checks an hpdata object through its life: made by class name, cloned together with its nested
 * user data, and written to a file through a stream, then read back from memory.
 */
#include "game/Hpdata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Stream.h"
#include "support/TempDir.h"

namespace {

TEST(HpdataTest, RegisteredByNameAndMadeFromItsPool) {
    std::unique_ptr<node> made(CreateObjectByClassName("hpdata"));
    ASSERT_NE(made, nullptr);
    auto* hp = dynamic_cast<hpdata*>(made.get());
    ASSERT_NE(hp, nullptr);
    EXPECT_EQ(hp->hp, 10000u);
    EXPECT_STREQ(hp->GetClassName(), "hpdata");
    EXPECT_GE(hpdata::Pool().ChunkCount(), 1u);
    EXPECT_EQ(hpdata::Pool().BlocksPerChunk(), 128u);
}

TEST(HpdataTest, CloneCopiesHitPointsAndUserData) {
    hpdata original;
    original.hp = 42;
    auto* inner = new hpdata();
    inner->hp = 7;
    original.SetUserData(inner);
    std::unique_ptr<node> copy(original.Clone());
    auto* c = dynamic_cast<hpdata*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->hp, 42u);
    auto* copiedInner = dynamic_cast<hpdata*>(c->GetUserData());
    ASSERT_NE(copiedInner, nullptr);
    // The copy must hold an inner object of its own; equal hit points alone would also pass if
    // both outer objects pointed at the same one.
    EXPECT_NE(copiedInner, inner);
    EXPECT_EQ(copiedInner->hp, 7u);
}

// Saved inside an object reference: the engine's header, then one u32.
TEST(HpdataTest, SavedFormIsOneWordInsideAnObjectReference) {
    TempDir dir;
    hpdata original;
    // Four different bytes, so the comparison below pins the byte order as well as the value:
    // 0x01020304 must end the file as 04 03 02 01.
    original.hp = 0x01020304;
    {
        Stream out((dir / "obj").c_str(), 1);
        out.WriteObject(&original);
        ASSERT_TRUE(out.Close());
    }
    const std::vector<unsigned char> bytes = dir.Read("obj");
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(std::memcmp(&bytes[bytes.size() - 4], "\x04\x03\x02\x01", 4), 0);
    auto in = Stream::FromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    hpdata* loaded = nullptr;
    ASSERT_TRUE(in->ReadObject(&loaded, Stream::kOwned));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->hp, 0x01020304u);
    EXPECT_TRUE(in->AtEnd());
    // The object that ReadObject made belongs to the test, which has to delete it.
    delete loaded;
}

}  // namespace
