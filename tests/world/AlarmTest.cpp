/*
 * Checks how alarms react to a sprite's box and how maps and streams keep them. In the fixture
 * tests a probe made by At goes through Check to CheckAlarms, and an alarm that fires runs
 * behaviour function 0, which appends to the shared list of runs. A test that counts the runs of a
 * single check must therefore empty that list first. The plain tests at the end run no behaviour
 * and cover numbering, copying, and saving and loading.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Stream.h"
#include "engine/world/Alarm.h"
#include "engine/world/AlarmTrigger.h"
#include "engine/world/Map.h"
#include "support/StreamBytes.h"
#include "world/FakeMapServices.h"

namespace {

// Every behaviour run, with the alarm that ran and the sprite it recorded.
struct Fired {
    const Alarm* alarm;
    const node* sprite;
};
// Shared by the whole file because RecordRun is a plain function that receives only the owner and
// has no other way to reach the running test.
std::vector<Fired> fired;

// Reads the triggering sprite while the behaviour runs, so the tests also show that the alarm
// records the sprite before it runs its behaviour. An owner that is not an alarm is still listed,
// with both pointers null.
void RecordRun(node* owner) {
    auto* alarm = dynamic_cast<Alarm*>(owner);
    fired.push_back({alarm, alarm ? alarm->GetTriggeringSprite() : nullptr});
}

// The function table is global, so the constructor sets it up for each test and the destructor
// takes it down again. Alarms that run behaviours belong in tests of this fixture.
class AlarmCheck : public testing::Test {
protected:
    // Behaviour function 0 records its runs; every alarm made here runs it.
    AlarmCheck() {
        fired.clear();
        BehaviorFunctionTable = AllocateFunctionTable<BehaviorFunction>(1);
        BehaviorFunctionTable[0] = &RecordRun;
        // The last valid index, not the size: a table of one entry ends at 0, and the destructor
        // goes back to -1 for no entries.
        BehaviorFunctionLastIndex = 0;
    }
    ~AlarmCheck() override {
        FreeFunctionTables();
        BehaviorFunctionLastIndex = -1;
    }

    static Alarm& Recording(Alarm& a) {
        a.GetBehavior().AddFunction(0, 1);
        return a;
    }

    // A sprite with a 10 x 10 box at (x, y), moving along (dx, dy).
    AlarmProbe At(float x, float y, float dx = 0, float dy = 0, node* sprite = nullptr) {
        AlarmProbe p;
        p.sprite = sprite ? sprite : &spriteA;
        // The rectangle is relative to the position, so At(95, 95) is tested as the box from 95 to
        // 105 on both axes.
        p.frameRect = Rect{0, 0, 10, 10};
        p.x = x;
        p.y = y;
        p.directionX = dx;
        p.directionY = dy;
        return p;
    }
    // Takes the list by value and passes it on in the order given, which the test of the firing
    // order relies on.
    void Check(const AlarmProbe& p, std::vector<Alarm*> alarms) { CheckAlarms(p, alarms.data(), alarms.size()); }

    node spriteA, spriteB;
};

TEST_F(AlarmCheck, TriggerModesOverASequenceOfChecks) {
    struct Case {
        const char* what;
        bool once;
        // One entry for each check; fires must be just as long, since both are read with the same
        // index.
        std::vector<bool> touching;
        std::vector<bool> fires;
        std::uint32_t finalMode;
    };
    const Case cases[] = {
        {"once: fires, stays silent, leaves, fires again", true, {true, true, true, false, true, true},
         {true, false, false, false, true, false}, kAlarmOnceFired},
        {"once: never touched stays armed", true, {false, false}, {false, false}, kAlarmOnceArmed},
        {"every check: fires while touched", false, {true, true, false, true}, {true, true, false, true},
         kAlarmEveryCheck},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new alarm for each case, because the trigger mode carries over from check to check.
        Alarm alarm;

        Recording(alarm);
        alarm.SetTriggerOnce(c.once);
        alarm.AddCircle(CollisionCircle(100, 100, 5, 0, 0));
        for (std::size_t i = 0; i < c.touching.size(); ++i) {
            fired.clear();
            // The box from 95 to 105 holds the circle's centre at (100, 100), while the one at 300
            // is far outside its radius of 5.
            Check(c.touching[i] ? At(95, 95) : At(300, 300), {&alarm});
            EXPECT_EQ(!fired.empty(), c.fires[i]) << "check " << i;
            if (c.fires[i] && !fired.empty()) {
                EXPECT_EQ(fired[0].sprite, &spriteA);
            }
            // The sprite is recorded only in a check that fires.
            EXPECT_EQ(alarm.GetTriggeringSprite(), c.fires[i] ? &spriteA : nullptr) << "check " << i;
        }
        // The first case ends on a touch that stays silent: check 3 re-arms the alarm, check 4
        // fires it and check 5 leaves it fired.
        EXPECT_EQ(alarm.GetTriggerMode(), c.finalMode);
    }
}

TEST_F(AlarmCheck, SegmentsTouchOnlyAgainstOrAcrossTheirNormal) {
    // A horizontal segment from (0, 50) to (100, 50): its normal is (0, 1).
    Alarm alarm;

    Recording(alarm);
    alarm.AddSegment(CollisionSegment(0, 50, 100, 50, 0, 0, 0));
    struct Case {
        const char* what;
        float dx, dy;
        bool fires;
    };
    // The sign of direction times normal decides. (0, -1) gives -1 and touches, (0, 1) gives 1 and
    // does not, and both rest and (1, 0) give 0, which still touches.
    const Case cases[] = {
        {"at rest", 0, 0, true},
        {"against the normal", 0, -1, true},
        {"along the normal", 0, 1, false},
        {"across it", 1, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fired.clear();
        // The box covers y 45 to 55 and so straddles the line at 50; only the direction differs
        // between the cases.
        Check(At(40, 45, c.dx, c.dy), {&alarm});
        EXPECT_EQ(!fired.empty(), c.fires);
    }
    // At rest from the other side too.
    fired.clear();
    // This box starts at y 50, so its edge just lies on the segment, and that counts as a touch.
    Check(At(40, 50), {&alarm});
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(AlarmCheck, TheBoxUsesThePositionTruncatedTowardZero) {
    Alarm alarm;

    Recording(alarm);
    alarm.AddSegment(CollisionSegment(-5, 0, -5, 20, 0, 0, 0));  // the line x = -5
    Check(At(-0.5f, 0), {&alarm});  // tested as x = 0: the box starts at 0
    EXPECT_TRUE(fired.empty());
    Check(At(-5.9f, 0), {&alarm});  // as x = -5
    EXPECT_EQ(fired.size(), 1u);
    // This check tells truncation from other roundings: rounding down would turn -0.5 into -1, and
    // rounding to the nearest would turn 2.7 into 3.
    EXPECT_EQ(AlarmTestBox(At(-0.5f, 2.7f)), (Rect{0, 2, 10, 12}));
}

TEST_F(AlarmCheck, InactiveOrEmptyAlarmsOnlyLoseTheirSprite) {
    Alarm inactive;

    Recording(inactive);
    inactive.SetTriggerOnce(true);
    // The circle covers the probe's box, so it is the inactive state alone that keeps this alarm
    // silent.
    inactive.AddCircle(CollisionCircle(0, 0, 50, 0, 0));
    inactive.SetActive(0);
    inactive.SetTriggeringSprite(&spriteB);
    // Set after SetTriggerOnce, which arms the alarm. The mode must come through the check
    // unchanged, neither fired nor re-armed.
    inactive.SetTriggerMode(kAlarmOnceFired);
    Alarm empty;

    Recording(empty);
    empty.SetTriggeringSprite(&spriteB);
    // The probe carries spriteA while both alarms hold spriteB, so the old sprite is cleared even
    // when a different one is checked.
    Check(At(0, 0), {&inactive, &empty});
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(inactive.GetTriggerMode(), kAlarmOnceFired);
    EXPECT_EQ(inactive.GetTriggeringSprite(), nullptr);
    EXPECT_EQ(empty.GetTriggeringSprite(), nullptr);
}

TEST_F(AlarmCheck, AlarmsFireInTheOrderTheSpriteHoldsThem) {
    Alarm first, second;

    Recording(first);

    Recording(second);
    first.AddCircle(CollisionCircle(0, 0, 50, 0, 0));
    second.AddCircle(CollisionCircle(5, 5, 50, 0, 0));
    // The list is the reverse of the order in which the alarms were made, and both circles hold
    // the box, so the list alone can explain the result.
    Check(At(0, 0), {&second, &first});
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0].alarm, &second);
    EXPECT_EQ(fired[1].alarm, &first);
}

// The fired state belongs to the alarm and not to a sprite. In each frame spriteA fires it and
// spriteB, outside, re-arms it, which gives 3 runs in 3 frames; a state kept for each sprite would
// give 1.
TEST_F(AlarmCheck, OnceStateIsSharedByEveryAttachedSprite) {
    Alarm alarm;

    Recording(alarm);
    alarm.SetTriggerOnce(true);
    alarm.AddCircle(CollisionCircle(0, 0, 20, 0, 0));
    int fires = 0;
    for (int frame = 0; frame < 3; ++frame) {
        // Emptied once a frame, before both checks, so the count below covers the two together.
        fired.clear();
        Check(At(0, 0, 0, 0, &spriteA), {&alarm});    // inside
        Check(At(500, 500, 0, 0, &spriteB), {&alarm});  // outside: re-arms
        fires += static_cast<int>(fired.size());
    }
    EXPECT_EQ(fires, 3);
}

TEST_F(AlarmCheck, ARemovedSpriteIsClearedFromTheAlarmsOfItsLevel) {
    FakeMapServices env;
    env.AddBitmap("BG", 100, 100);
    auto* map = new Map("m", "BG", kMapStandard, 0, 0, 0, 0, 0, 0, 100, 100);
    env.maps.PushFront(map);
    Alarm a;

    Recording(a);
    a.SetName("a");
    a.AddCircle(CollisionCircle(0, 0, 20, 0, 0));
    map->AddAlarmCopy(a);
    // AddAlarmCopy stores a copy, so the checks must use the map's own alarm; the local one would
    // never get the sprite.
    Alarm* held = map->FindAlarm("a");
    Check(At(0, 0), {held});
    EXPECT_EQ(held->GetTriggeringSprite(), &spriteA);
    // Forgetting a sprite that the alarm does not hold must leave the recorded one in place.
    map->ForgetTriggeringSprite(&spriteB);
    EXPECT_EQ(held->GetTriggeringSprite(), &spriteA);
    ForgetTriggeringSpriteInLevel(&spriteA);
    EXPECT_EQ(held->GetTriggeringSprite(), nullptr);
    env.maps.Clear();
}

TEST(Alarm, MapNumbersItsAlarmsNewestFirst) {
    Map map;
    Alarm a;
    a.SetName("one");
    map.AddAlarmCopy(a);
    // The same alarm serves as the pattern for both copies, and renaming it does not touch the
    // copy already in the map.
    a.SetName("two");
    map.AddAlarmCopy(a);
    auto* first = dynamic_cast<Alarm*>(map.GetAlarms().First());
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetName(), "two");
    // Numbers start at 1 and grow as alarms are added, while the list runs the other way: "two"
    // comes first with 2, and "one" follows with 1.
    EXPECT_EQ(first->GetId(), 2u);
    EXPECT_EQ(map.FindAlarm("one")->GetId(), 1u);
    EXPECT_EQ(map.FindAlarm("three"), nullptr);
    // A null name is ignored and the old one stays.
    a.SetName(nullptr);
    EXPECT_STREQ(a.GetName(), "two");
}

TEST(Alarm, CopyHasItsOwnShapes) {
    Alarm a;
    a.AddSegment(CollisionSegment(0, 0, 10, 0, 1, 0, 0));
    a.AddSegment(CollisionSegment(3, 3, 3, 3, 1, 0, 0));  // zero length: dropped
    a.AddCircle(CollisionCircle(1, 1, 1, 2, 0));
    auto copy = std::make_unique<Alarm>(a);
    EXPECT_EQ(copy->GetShapes().GetCount(), 2u);
    EXPECT_NE(copy->GetShapes().First(), a.GetShapes().First());
    // Destroys the copy first, so the checks below show that the original's shapes did not go with
    // it.
    copy.reset();
    ASSERT_EQ(a.GetShapes().GetCount(), 2u);
    // The circle was added last and comes first, so shapes too are listed newest first.
    EXPECT_NE(dynamic_cast<CollisionCircle*>(a.GetShapes().First()), nullptr);
}

TEST(Alarm, SaveAndLoadRoundTrip) {
    Alarm a;
    a.SetId(3);
    a.SetName("door");
    a.SetActive(0);
    a.SetTriggerOnce(true);
    a.SetTriggerMode(kAlarmOnceFired);
    a.SetShowShapes(1);
    a.AddSegment(CollisionSegment(0, 0, 10, 5, 7, 1, 2));
    a.AddCircle(CollisionCircle(4, 4, 2, 8, 0));
    const auto bytes = WrittenBytes([&](Stream& s) { s.WriteObject(&a); });
    auto in = ReaderOver(bytes);
    Alarm* loaded = nullptr;
    ASSERT_TRUE(in->ReadObject(&loaded, Stream::kOwned));
    // The test owns the loaded alarm from here on, so it is freed even if a later check fails.
    std::unique_ptr<Alarm> owner(loaded);
    // The read must use up exactly the bytes that were written.
    EXPECT_TRUE(in->AtEnd());
    EXPECT_EQ(loaded->GetId(), 3u);
    EXPECT_STREQ(loaded->GetName(), "door");
    EXPECT_EQ(loaded->IsActive(), 0);
    EXPECT_EQ(loaded->GetTriggerMode(), kAlarmOnceFired);
    EXPECT_EQ(loaded->GetShowShapes(), 1);
    EXPECT_EQ(loaded->GetUserDataClass(), -1);
    EXPECT_EQ(loaded->GetShapes().GetCount(), 2u);
    // Writing the loaded alarm again compares what the checks above leave out, such as the
    // coordinates of the shapes.
    EXPECT_EQ(WrittenBytes([&](Stream& s) { s.WriteObject(loaded); }), bytes);

    // Anything but shapes in the zone, or a non-sprite as triggering sprite,
    // fails the read.
    Alarm withAlarmAsSprite;
    node* notASprite = new Alarm();
    withAlarmAsSprite.SetTriggeringSprite(notASprite);
    // Save writes the alarm's content without going through WriteObject, so it is read back with
    // Load into an existing alarm. The false sprite must live until this is done.
    const auto bad = WrittenBytes([&](Stream& s) { withAlarmAsSprite.Save(s); });
    delete notASprite;
    Alarm target;
    auto badIn = ReaderOver(bad);
    target.Load(*badIn);
    EXPECT_TRUE(badIn->Failed());
    // After the failed read the target must not be left pointing to the object of the wrong type.
    EXPECT_EQ(target.GetTriggeringSprite(), nullptr);
}

}  // namespace
