/*
 * Writes blocks from specs, reads them with ReadSpriteDataBlock and checks the result in the
 * global SpriteDataTable, mostly through FindAnimation and FindFrame. The fixture installs a fake
 * world and fake sounds, so a sound created by the reader lands in a list the tests can inspect,
 * and a fatal report comes back from Read as text. Further tests cover mirroring, corrupt and
 * truncated input, surface loading and table clearing. The last two run without the fixture: one
 * clears the table itself, the other builds a lone Frame.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/AudioServices.h"
#include "engine/core/Node.h"
#include "engine/frame/display/Display.h"
#include "engine/platform/FatalSink.h"
#include "engine/platform/Surface.h"
#include "engine/world/SpriteData.h"
#include "engine/world/SpriteWorld.h"
#include "world/SpriteDataBlock.h"
#include "support/StreamBytes.h"

namespace {

// Records sound creation; sounds exist only for file names it is told about.
class FakeSounds : public AudioServices {
public:
    struct Made {
        std::string name;
        // Held by pointer so that a sound keeps its address when the vector grows; animations keep
        // that address.
        std::unique_ptr<node> sound;
    };
    // Returns the first sound of that name, or null, which is how a failed creation shows up.
    node* FindSoundByName(const char* name) override {
        for (auto& m : made)
            if (m.name == name) return m.sound.get();
        return nullptr;
    }
    std::vector<Made> made;
};

class FakeWorld : public SpriteWorld {
public:
    explicit FakeWorld(FakeSounds& sounds) : sounds_(sounds) {}
    Stream* SceneStream() override { return stream; }
    const char* SceneFileName(GameNode*) override { return "MAIN_GAME"; }
    // Each request is logged before the outcome is decided, so a failed creation still appears in
    // calls. Only "missing.wav" fails; for other files a new node is added to the shared
    // FakeSounds, where a lookup by name can find it.
    void CreateSound(GameNode* level, const char* name, const char* file, std::uint8_t loop,
                     std::uint32_t restart) override {
        calls.push_back(std::string(name) + "|" + file + "|" + std::to_string(loop) + "|" + std::to_string(restart));
        lastLevel = level;
        if (std::string(file) != "missing.wav") sounds_.made.push_back({name, std::make_unique<node>()});
    }

    Stream* stream = nullptr;
    std::vector<std::string> calls;
    GameNode* lastLevel = nullptr;

private:
    FakeSounds& sounds_;
};

// The table is global, so it is emptied before and after each test. Its animations can point at
// sounds owned by this fixture, so the destructor body clears it before the members go away. The
// sounds member is declared before world because world is constructed with a reference to it.
class SpriteDataTest : public testing::Test {
protected:
    SpriteDataTest() : world(sounds) {
        SetAudioServices(&sounds);
        SetSpriteWorld(&world);
        EmptySpriteDataTable();
    }
    ~SpriteDataTest() override {
        EmptySpriteDataTable();
        SetSpriteWorld(nullptr);
        SetAudioServices(nullptr);
    }

    static std::vector<unsigned char> Block(const std::vector<EntrySpec>& entries) {
        return WrittenBytes([&](Stream& s) { WriteSpriteDataBlock(s, entries); });
    }
    // Reads the bytes; returns the fatal text, or "" when the block was accepted.
    std::string Read(const std::vector<unsigned char>& bytes, std::uint32_t* endPosition = nullptr) {
        auto in = ReaderOver(bytes);
        try {
            // The address of levelToken serves only as an identity: the fake stores the pointer
            // and a test compares it, but neither looks behind it.
            ReadSpriteDataBlock(*in, "MAIN_GAME", reinterpret_cast<GameNode*>(&levelToken));
        } catch (const platform::FatalErrorRaised& e) {
            return e.text();
        }
        if (endPosition) *endPosition = in->Tell();
        return "";
    }

    FakeSounds sounds;
    FakeWorld world;
    int levelToken = 0;
};

// Covers the two shortest forms: an entry with no animations and an animation with no frames. The
// loop frame of the frameless animation is still stored, although there is no frame to find.
TEST_F(SpriteDataTest, EmptyEntriesAndFramelessAnimationsTakeEightBytes) {
    EntrySpec empty{3, {}};
    EntrySpec frameless{4, {AnimationSpec{5, std::nullopt, {}}}};
    const auto bytes = Block({empty, frameless});
    // Entry count 4, empty entry 8 (index and animation count), second entry header 8, and its
    // animation 8 (frame count and loop frame).
    ASSERT_EQ(bytes.size(), 4u + 8u + 8u + 8u);
    std::uint32_t end = 0;
    ASSERT_EQ(Read(bytes, &end), "");
    EXPECT_EQ(end, bytes.size());
    EXPECT_EQ(SpriteDataTable[3].animationCount, 0);
    ASSERT_EQ(SpriteDataTable[4].animationCount, 1);
    Animation* a = FindAnimation(4, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->frameCount, 0);
    EXPECT_EQ(a->loopFrame, 5);
    EXPECT_EQ(FindFrame(4, 0, 0), nullptr);
}

// Gives nearly every field a value of its own, so that two swapped fields would show up. The
// default frame after it, and the check of the end position, catch a reader that takes too many or
// too few bytes for the shapes.
TEST_F(SpriteDataTest, FrameFieldsShapesAndBlockEnd) {
    FrameSpec f;
    f.bitmap = "BASIC_TOWER_BASIC_TOWER_ATTACK_0_0";
    f.motionX = 1.5f;
    f.motionY = -2;
    f.delay = 3;
    f.width = 40;
    f.height = 20;
    f.colorKey = 0x00FF00FFu;
    f.spare = 77;
    f.hotPoints[2][0] = 7;
    f.hotPoints[2][1] = 8;
    f.rect = Rect{1, 2, 30, 18};
    f.hotSpotX = 20;
    f.hotSpotY = 10;
    f.anchorHotSpot = 1;
    f.useColorKey = 1;
    // Four records go in and three shapes come out: the segment from (4, 4) to (4, 4) has no
    // length. Reversed, the ids read 2, 3, 1.
    f.shapes = {SegmentRecord(0, 0, 10, 0, 1), SegmentRecord(4, 4, 4, 4), CircleRecord(5, 5, 2, 3, 1),
                SegmentRecord(0, 0, 0, 10, 2, 0, 9)};
    AnimationSpec a{1, std::nullopt, {f, FrameSpec{}}};
    const auto bytes = Block({EntrySpec{999, {a}}});
    std::uint32_t end = 0;
    ASSERT_EQ(Read(bytes, &end), "");
    EXPECT_EQ(end, bytes.size()) << "the reader stops exactly where the level block begins";

    Frame* fr = FindFrame(999, 0, 0);
    ASSERT_NE(fr, nullptr);
    EXPECT_STREQ(fr->bitmapName.c_str(), "BASIC_TOWER_BASIC_TOWER_ATTACK_0_0");
    EXPECT_EQ(fr->motionX, 1.5f);
    EXPECT_EQ(fr->motionY, -2);
    EXPECT_EQ(fr->delay, 3);
    EXPECT_EQ(fr->width, 40);
    EXPECT_EQ(fr->height, 20);
    EXPECT_EQ(fr->colorKey, 0x00FF00FFu);
    EXPECT_EQ(fr->spareValue, 77u);
    EXPECT_EQ(fr->hotPoints[kFlipPlain][2].x, 7);
    EXPECT_EQ(fr->hotPoints[kFlipPlain][2].y, 8);
    EXPECT_EQ(fr->collisionRect[kFlipPlain], (Rect{1, 2, 30, 18}));
    EXPECT_EQ(fr->hotSpotX[kHotSpotPlain], 20);
    EXPECT_EQ(fr->anchorHotSpot, 1);
    EXPECT_EQ(fr->useColorKey, 1);
    EXPECT_EQ(fr->surface, nullptr);

    // Reverse file order, the zero-length segment dropped.
    const NodeList& plain = fr->shapes[kFlipPlain];
    ASSERT_EQ(plain.GetCount(), 3u);
    auto* first = dynamic_cast<CollisionSegment*>(plain.First());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->collisionId, 2u);
    EXPECT_EQ(first->dataAttribute, 9u);
    auto* second = dynamic_cast<CollisionCircle*>(plain.First()->Next());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->radius, 2);
    EXPECT_EQ(second->passThrough, 1);
    auto* third = dynamic_cast<CollisionSegment*>(plain.First()->Next()->Next());
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->collisionId, 1u);

    // A frame that may not flip keeps its other states at their defaults.
    for (int state : {kFlipX, kFlipY, kFlipXY}) {
        EXPECT_TRUE(fr->shapes[state].IsEmpty());
        EXPECT_EQ(fr->collisionRect[state], (Rect{0, 0, 31, 31}));
        EXPECT_EQ(fr->hotPoints[state][2].x, 0);
    }
    EXPECT_EQ(fr->hotSpotX[kHotSpotFlipOffset], 0);

    Animation* anim = FindAnimation(999, 0);
    EXPECT_EQ(anim->frameCount, 2);
    EXPECT_EQ(anim->loopFrame, 1);
    EXPECT_EQ(anim->sound, nullptr);
    // The block holds no play flag when there is no sound, so this 1 does not come from the bytes.
    EXPECT_EQ(anim->playSound, 1);
}

// Follows a sound from the block through CreateSound to the pointer in the animation. The second
// animation asks for a file the fake refuses: the read still succeeds, both requests are logged,
// and only the link stays null.
TEST_F(SpriteDataTest, AnimationSoundsAreCreatedInTheLevelAndLinked) {
    AnimationSpec withSound{0, SoundSpec{"boom", "boom.wav", 1, 40, 1, 0}, {FrameSpec{}}};
    AnimationSpec failing{0, SoundSpec{"gone", "missing.wav", 0, 0, 0, 1}, {FrameSpec{}}};
    ASSERT_EQ(Read(Block({EntrySpec{0, {withSound, failing}}})), "");
    ASSERT_EQ(world.calls.size(), 2u);
    EXPECT_EQ(world.calls[0], "boom|boom.wav|1|40");
    EXPECT_EQ(world.lastLevel, reinterpret_cast<GameNode*>(&levelToken));
    Animation* a = FindAnimation(0, 0);
    ASSERT_NE(a->sound, nullptr);
    EXPECT_EQ(a->sound, sounds.FindSoundByName("boom"));
    EXPECT_EQ(a->replaySoundOnLoop, 1);
    EXPECT_EQ(a->playSound, 0);
    EXPECT_EQ(FindAnimation(0, 1)->sound, nullptr) << "a failed creation leaves no sound";
}

// Pins the mirroring arithmetic. With an even size the mirrored coordinate is size - 1 - value, so
// x becomes 31 - x and y becomes 15 - y for this 32 x 16 frame; circle centres differ by one.
TEST_F(SpriteDataTest, MirroredStatesOfAWidth32Frame) {
    FrameSpec f;
    f.width = 32;
    f.height = 16;
    f.mayFlipX = 1;
    f.mayFlipY = 1;
    f.hotPoints[0][0] = 5;
    f.hotPoints[0][1] = 2;
    f.rect = Rect{1, 1, 6, 6};
    f.hotSpotX = 16;
    f.hotSpotY = 4;
    f.shapes = {SegmentRecord(5, 3, 3, 3, 4, 1, 8), CircleRecord(5, 6, 2, 5, 1)};
    ASSERT_EQ(Read(Block({EntrySpec{1, {AnimationSpec{0, std::nullopt, {f}}}}})), "");
    Frame* fr = FindFrame(1, 0, 0);
    ASSERT_NE(fr, nullptr);

    // 31 - 5 = 26 across, and 15 - 2 = 13 down in the checks below.
    EXPECT_EQ(fr->hotPoints[kFlipX][0].x, 26);
    EXPECT_EQ(fr->hotPoints[kFlipX][0].y, 2);
    EXPECT_EQ(fr->hotPoints[kFlipY][0].y, 13);
    EXPECT_EQ(fr->hotPoints[kFlipXY][0].x, 26);
    EXPECT_EQ(fr->hotPoints[kFlipXY][0].y, 13);
    // Mirroring swaps the edges, so the new left comes from the old right: 31 - 6 = 25 and 31 - 1
    // = 30. Without the swap, left would exceed right.
    EXPECT_EQ(fr->collisionRect[kFlipX], (Rect{25, 1, 30, 6}));
    EXPECT_EQ(fr->collisionRect[kFlipY], (Rect{1, 9, 6, 14}));
    EXPECT_EQ(fr->collisionRect[kFlipXY], (Rect{25, 9, 30, 14}));
    EXPECT_EQ(fr->hotSpotX[kHotSpotX], 15);
    EXPECT_EQ(fr->hotSpotY[kHotSpotX], 4);
    EXPECT_EQ(fr->hotSpotY[kHotSpotY], 11);
    EXPECT_EQ(fr->hotSpotX[kHotSpotXY], 15);
    EXPECT_EQ(fr->hotSpotY[kHotSpotXY], 11);
    // The offset is the plain hot spot minus the mirrored one: 16 - 15 = 1 across and 4 - 11 = -7
    // down.
    EXPECT_FLOAT_EQ(fr->hotSpotX[kHotSpotFlipOffset], 1);
    EXPECT_FLOAT_EQ(fr->hotSpotY[kHotSpotFlipOffset], -7);

    // Each mirrored list holds its shapes in file order: segment, then circle.
    for (int state : {kFlipX, kFlipY, kFlipXY}) {
        SCOPED_TRACE(state);
        ASSERT_EQ(fr->shapes[state].GetCount(), 2u);
        auto* s = dynamic_cast<CollisionSegment*>(fr->shapes[state].First());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->collisionId, 4u);
        EXPECT_EQ(s->passThrough, 1);
        EXPECT_EQ(s->dataAttribute, 0u) << "mirrored segments lose their data attribute";
        auto* c = dynamic_cast<CollisionCircle*>(fr->shapes[state].First()->Next());
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->radius, 2);
        EXPECT_EQ(c->collisionId, 5u);
    }
    // The plain casts below rely on the loop above, whose asserts end the test if a list holds
    // other types. The segment ran from x = 5 to 3, which mirrors to 26 and 28. It is stored from
    // 28 to 26, so a single flip swaps its end points.
    auto* lr = static_cast<CollisionSegment*>(fr->shapes[kFlipX].First());
    EXPECT_FLOAT_EQ(lr->x, 28);
    EXPECT_FLOAT_EQ(lr->y, 3);
    EXPECT_FLOAT_EQ(lr->x + lr->ExtentX(), 26);
    auto* ud = static_cast<CollisionSegment*>(fr->shapes[kFlipY].First());
    EXPECT_FLOAT_EQ(ud->x, 3);  // mirrored and reversed
    EXPECT_FLOAT_EQ(ud->y, 12);
    EXPECT_FLOAT_EQ(ud->x + ud->ExtentX(), 5);
    auto* both = static_cast<CollisionSegment*>(fr->shapes[kFlipXY].First());
    EXPECT_FLOAT_EQ(both->x, 26);  // not reversed
    EXPECT_FLOAT_EQ(both->y, 12);
    EXPECT_FLOAT_EQ(both->x + both->ExtentX(), 28);
    // Circle centres mirror about the full size, not size - 1: 32 - 5 = 27 across and 16 - 6 = 10
    // down.
    EXPECT_FLOAT_EQ(static_cast<CollisionCircle*>(fr->shapes[kFlipX].First()->Next())->x, 27);
    EXPECT_FLOAT_EQ(static_cast<CollisionCircle*>(fr->shapes[kFlipY].First()->Next())->y, 10);
}

// Each flip flag builds its own state, and the combined state needs both flags. The width of 31
// also shows the halving: the integer division drops the odd pixel, so the rect's right edge of 30
// lands at 29 - 30 = -1.
TEST_F(SpriteDataTest, OnlyTheRequestedStatesAreBuilt) {
    FrameSpec odd;
    odd.width = 31;
    odd.rect = Rect{0, 0, 30, 30};
    odd.mayFlipX = 1;
    odd.shapes = {SegmentRecord(0, 0, 4, 0)};
    FrameSpec upDown;
    upDown.mayFlipY = 1;
    upDown.shapes = {SegmentRecord(0, 0, 4, 0)};
    ASSERT_EQ(Read(Block({EntrySpec{2, {AnimationSpec{0, std::nullopt, {odd, upDown}}}}})), "");
    Frame* a = FindFrame(2, 0, 0);
    EXPECT_EQ(a->collisionRect[kFlipX], (Rect{-1, 0, 29, 30})) << "2 * (31 div 2) - 1 = 29";
    EXPECT_EQ(a->shapes[kFlipX].GetCount(), 1u);
    EXPECT_TRUE(a->shapes[kFlipY].IsEmpty());
    EXPECT_TRUE(a->shapes[kFlipXY].IsEmpty());
    EXPECT_EQ(a->collisionRect[kFlipXY], (Rect{0, 0, 31, 31}));
    Frame* b = FindFrame(2, 0, 1);
    EXPECT_EQ(b->shapes[kFlipY].GetCount(), 1u);
    EXPECT_TRUE(b->shapes[kFlipX].IsEmpty());
    EXPECT_TRUE(b->shapes[kFlipXY].IsEmpty());
}

// Each case breaks one rule and expects a report with both the file name and the reason. The spec
// structs can express the bad values directly, but counts come from vector sizes, so the two huge
// counts are patched into finished bytes.
TEST_F(SpriteDataTest, CorruptBlocksEndWithAFatalReportNamingTheFile) {
    auto animation = [](std::int32_t loop) { return AnimationSpec{loop, std::nullopt, {FrameSpec{}}}; };
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        const char* reason;
    };
    FrameSpec negativeDelay;
    negativeDelay.delay = -1;
    FrameSpec hugeFrame;
    hugeFrame.width = 1 << 30;
    std::vector<unsigned char> hugeCount = Block({EntrySpec{0, {animation(0)}}});
    // Bytes 0 to 3 are the entry count, 4 to 7 the entry index and 8 to 11 the animation count,
    // low byte first. The patch makes it 0x7FFFFFFF, still positive as a signed number, so a check
    // for negative counts alone would miss it.
    hugeCount[8] = 0xFF;  // the animation count
    hugeCount[9] = 0xFF;
    hugeCount[10] = 0xFF;
    hugeCount[11] = 0x7F;
    std::vector<unsigned char> hugeShapes = Block({EntrySpec{0, {animation(0)}}});
    // The frame has no shapes, so its shape count of 0 is the last thing in the block. Setting the
    // high byte makes it 0x40000000. Adding anything after the frame would move this byte.
    hugeShapes[hugeShapes.size() - 1] = 0x40;  // the shape count's high byte
    // Index 999 is read successfully in another test and 1000 is refused here, which fixes the
    // upper limit. Several cases reuse entry 0 without clearing the table, which works because a
    // repeated entry is refused only within one block.
    const Case cases[] = {
        {"cursor entry", Block({EntrySpec{1000, {animation(0)}}}), "entry index out of range"},
        {"beyond the table", Block({EntrySpec{70000, {}}}), "entry index out of range"},
        {"entry twice", Block({EntrySpec{5, {}}, EntrySpec{5, {}}}), "entry named twice"},
        {"negative loop frame", Block({EntrySpec{0, {animation(-1)}}}), "negative loop frame"},
        {"negative delay", Block({EntrySpec{0, {AnimationSpec{0, std::nullopt, {negativeDelay}}}}}),
         "negative frame delay"},
        {"huge frame", Block({EntrySpec{0, {AnimationSpec{0, std::nullopt, {hugeFrame}}}}}), "frame size out of range"},
        {"huge animation count", hugeCount, "animation count"},
        {"huge shape count", hugeShapes, "shape count"},
        {"empty data", {}, "entry count"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = Read(c.bytes);
        EXPECT_NE(text.find("MAIN_GAME"), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    }
}

// Cuts the block at each length from 0 to one byte short and expects a report for each. The
// content reaches the sound, shape, mirroring and empty-entry paths, so cuts fall inside each kind
// of item.
TEST_F(SpriteDataTest, EveryTruncationIsReportedNeverOverrun) {
    FrameSpec f;
    f.mayFlipX = f.mayFlipY = 1;
    f.shapes = {SegmentRecord(0, 0, 8, 0), CircleRecord(3, 3, 1)};
    const auto full = Block({EntrySpec{7, {AnimationSpec{0, SoundSpec{"s", "s.wav"}, {f, f}}}}, EntrySpec{8, {}}});
    // The whole block must be accepted first; otherwise the failures below could have a cause
    // other than the cut.
    ASSERT_EQ(Read(full), "");
    for (std::size_t n = 0; n < full.size(); ++n) {
        EmptySpriteDataTable();
        std::vector<unsigned char> part(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_NE(Read(part), "") << "prefix of " << n << " bytes";
    }
}

// The second read has fewer frames but more animations, so leftovers from the first would show:
// the frame count drops from 2 to 1 while the animation count becomes 2.
TEST_F(SpriteDataTest, EntriesAreReplacedWhenReadAgain) {
    ASSERT_EQ(Read(Block({EntrySpec{9, {AnimationSpec{0, std::nullopt, {FrameSpec{}, FrameSpec{}}}}}})), "");
    ASSERT_EQ(FindAnimation(9, 0)->frameCount, 2);
    ASSERT_EQ(Read(Block({EntrySpec{9, {AnimationSpec{0, std::nullopt, {FrameSpec{}}}, AnimationSpec{}}}})), "");
    EXPECT_EQ(SpriteDataTable[9].animationCount, 2);
    EXPECT_EQ(FindAnimation(9, 0)->frameCount, 1);
}

// The mirrored copies depend on the flip flags, not on whether the bitmap was found. Releasing
// resets the surface pointers but keeps the frames, so f can still be used afterwards.
TEST_F(SpriteDataTest, TheDisplayLoadsAndReleasesEveryFramesSurfaces) {
    FrameSpec flips;
    flips.width = 4;
    flips.height = 2;
    flips.bitmap = "NO_SUCH_BITMAP";
    flips.mayFlipX = 1;
    flips.mayFlipY = 1;
    ASSERT_EQ(Read(Block({EntrySpec{0, {AnimationSpec{0, std::nullopt, {flips, FrameSpec{}}}}}})), "");
    LoadAllFrameSurfaces();
    Frame* f = FindFrame(0, 0, 0);
    EXPECT_EQ(f->surface, nullptr) << "a missing bitmap gives no image";
    ASSERT_NE(f->surfaceMirrorX, nullptr) << "the mirrored copies exist, blank";
    EXPECT_EQ(f->surfaceMirrorX->Width(), 4);
    EXPECT_NE(f->surfaceMirrorY, nullptr);
    EXPECT_NE(f->surfaceMirrorXY, nullptr);
    EXPECT_EQ(FindFrame(0, 0, 1)->surfaceMirrorX, nullptr) << "a frame that may not flip gets no copies";
    ReleaseAllFrameSurfaces();
    EXPECT_EQ(f->surfaceMirrorX, nullptr);
    EXPECT_EQ(f->surfaceMirrorXY, nullptr);
}

TEST_F(SpriteDataTest, EmptyingClearsEveryEntry) {
    ASSERT_EQ(Read(Block({EntrySpec{0, {AnimationSpec{0, std::nullopt, {FrameSpec{}}}}}})), "");
    // Filled by hand, since the reader refuses the cursor entry; emptying must cover it as well.
    SpriteDataTable[kCursorSpriteData].SetAnimationCount(1);
    LoadAllFrameSurfaces();
    EmptySpriteDataTable();
    for (int i = 0; i < kSpriteDataEntryCount; ++i) {
        ASSERT_EQ(SpriteDataTable[i].animationCount, 0) << i;
        ASSERT_TRUE(SpriteDataTable[i].animations.empty()) << i;
    }
}

TEST_F(SpriteDataTest, ReadSpriteDataUsesTheLevelsSceneStream) {
    // No scene file open: nothing is read.
    ReadSpriteData(nullptr);
    EXPECT_EQ(SpriteDataTable[0].animationCount, 0);

    const auto bytes = Block({EntrySpec{0, {AnimationSpec{}, AnimationSpec{}}}});
    auto in = ReaderOver(bytes);
    // The fake only borrows the reader, which dies with this test body while the fixture lives on,
    // so the pointer is reset at the end.
    world.stream = in.get();
    ReadSpriteData(nullptr);
    EXPECT_EQ(SpriteDataTable[0].animationCount, 2);
    EXPECT_TRUE(in->AtEnd());
    world.stream = nullptr;
}

// Runs without the fixture, so it clears the global table on both sides. Only animation 1 of entry
// 3 gets a frame, leaving each other lookup to fail at one level: entry, animation or frame.
TEST(SpriteDataLookup, IndicesOutsideTheRecordsFindNothing) {
    EmptySpriteDataTable();
    SpriteDataTable[3].SetAnimationCount(2);
    SpriteDataTable[3].animations[1]->SetFrameCount(1);
    EXPECT_NE(FindFrame(3, 1, 0), nullptr);
    EXPECT_EQ(FindFrame(3, 0, 0), nullptr) << "a frameless animation";
    EXPECT_EQ(FindFrame(3, 2, 0), nullptr);
    EXPECT_EQ(FindFrame(3, 1, 1), nullptr);
    EXPECT_EQ(FindFrame(3, 1, -1), nullptr);
    EXPECT_EQ(FindFrame(-1, 0, 0), nullptr);
    EXPECT_EQ(FindFrame(1001, 0, 0), nullptr);
    EXPECT_EQ(FindFrame(0, 0, 0), nullptr) << "an empty entry";
    EmptySpriteDataTable();
}

// A requested flip counts only if the frame allows it. With mayX 0 and mayY 1, asking for both
// gives the y copy, and asking for x alone gives the plain surface.
TEST(FrameSurfaces, ChoiceFollowsTheFramesFlipFlags) {
    Frame f;
    platform::Surface plain, x, y, xy;
    f.surface = &plain;
    f.surfaceMirrorX = &x;
    f.surfaceMirrorY = &y;
    f.surfaceMirrorXY = &xy;
    struct Case {
        std::uint8_t mayX, mayY;
        bool fx, fy;
        platform::Surface* expected;
    };
    const Case cases[] = {
        {1, 1, true, true, &xy}, {1, 1, false, true, &y}, {1, 1, true, false, &x}, {1, 1, false, false, &plain},
        {0, 1, true, true, &y},  {0, 1, true, false, &plain}, {1, 0, true, true, &x}, {1, 0, false, true, &plain},
        {0, 0, true, true, &plain},
    };
    for (const auto& c : cases) {
        f.mayFlipX = c.mayX;
        f.mayFlipY = c.mayY;
        // The int casts print the flags as digits; a uint8_t would be streamed as a character.
        EXPECT_EQ(f.SurfaceFor(c.fx, c.fy), c.expected)
            << int(c.mayX) << int(c.mayY) << c.fx << c.fy;
    }
}

}  // namespace
