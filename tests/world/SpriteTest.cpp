/*
 * Exercises sprites inside a fixture level: lookups, spawning, removal, variables, map and alarm
 * attachments, re-sorting and the saved record. Sprites added to the level go into display lists
 * kept in ascending priority, and name lookups search from the lowest list upward. The save tests
 * write a sprite to bytes and load those bytes into a fresh one, with shared objects written first
 * so that the sprite can refer back to them. The current main character, the level flag and the
 * dummy sprite are shared state, so tests that change them put back what later steps rely on.
 */
#include <gtest/gtest.h>

#include "support/StreamBytes.h"
#include "world/SpriteFixture.h"

namespace {

// The display list outranks the priority, and the priority outranks age. Of the four "tower"
// sprites, d wins with list 1 and priority 2, ahead of b and c at priority 9 and of a in list 3.
TEST_F(SpriteTest, LookupByNameAndIdInDisplayListOrder) {
    Sprite* a = level.Add("tower", 3, 5);
    Sprite* b = level.Add("tower", 1, 9);
    Sprite* c = level.Add("tower", 1, 9);  // newest among equal priorities comes first
    Sprite* d = level.Add("tower", 1, 2);
    // The cursor sprite is recognised by its priority, not by its name, so it gets
    // kCursorSpritePriority here and a name that the lookup must refuse.
    Sprite* cursor = level.Add("KEL_CURSOR", 15, kCursorSpritePriority);
    Sprite* e = level.Add("Tower", 0, 0);
    ASSERT_TRUE(a && b && c && d && cursor && e);

    struct Case {
        const char* name;
        Sprite* expected;
    };
    const Case cases[] = {
        {"tower", d},               // lowest list, lowest priority
        {"Tower", e},               // case matters
        {"towe", nullptr},
        {nullptr, nullptr},
        {"KEL_CURSOR", nullptr},    // never by its own name
        {"KEL_CURSOR_ROSRUC_", cursor},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.name ? cs.name : "(null)");
        EXPECT_EQ(FindSpriteByName(cs.name), cs.expected);
    }
    // Another sprite of the cursor's priority in a lower list wins the key.
    Sprite* impostor = level.Add("impostor", 2, kCursorSpritePriority);
    // The key matches on priority alone: the impostor has a different name, but its list 2 is
    // searched before the cursor's list 15.
    EXPECT_EQ(FindSpriteByName("KEL_CURSOR_ROSRUC_"), impostor);

    // Order within list 1: d (2), then c, then b (both 9, newest first).
    EXPECT_EQ(level.lists[1].First(), d);
    EXPECT_EQ(d->Next(), c);
    EXPECT_EQ(c->Next(), b);

    // Names may repeat but the id picks one sprite: c is found although b and d share its name.
    EXPECT_EQ(FindSpriteById(static_cast<std::int32_t>(c->GetId())), c);
    EXPECT_EQ(FindSpriteById(0), nullptr);
    EXPECT_EQ(FindSpriteById(-1), nullptr);
    EXPECT_EQ(FindSpriteById(999), nullptr);
    // The sprites stay in their lists; clearing the flag alone must make the lookup answer null.
    level.hasLevel = false;
    EXPECT_EQ(FindSpriteByName("tower"), nullptr);
    level.hasLevel = true;
}

// A failed SpriteRef still yields a usable sprite, so callers can chain calls without a null
// check. The dummy is one shared object, and what a caller writes to it stays until something
// resets it.
TEST_F(SpriteTest, SpriteRefFallsBackToTheDummyWithTheDummyMap) {
    Sprite* real = level.Add("menu_button");
    EXPECT_EQ(SpriteRef("menu_button").Get(), real);
    SpriteRef missing("nothing_has_this");
    EXPECT_EQ(missing.Get(), &DummySprite);
    EXPECT_EQ(missing->GetMap(), &DummyMap);
    Map* other = AddMap("board", kMapStandard, 0, 0);
    // Dirties the shared dummy on purpose: it leaves DummyMap and becomes invisible, so that the
    // next failing lookup has something to reset.
    missing->map = other;
    missing->SetVisible(0);
    EXPECT_EQ(FindSpriteByName("nothing_has_this"), nullptr) << "the dummy belongs to no level";
    SpriteRef again("still_nothing");
    EXPECT_EQ(again->GetMap(), &DummyMap) << "the next failing lookup resets its map";
    // A dummy without graphics answers with defaults and draws nothing.
    EXPECT_EQ(again->GetHotPointX(0), 0);
    EXPECT_EQ(again->GetHotSpotX(), 0);
    EXPECT_FALSE(again->IsOnScreen());
    // The distance is 0 even though the other sprite is real, because the dummy has no graphics to
    // measure from.
    EXPECT_EQ(again->DistanceTo(real), 0);
    again->UpdateAnimation();
    again->AnchorHotSpot();
    again->Draw();
    // Undoes the SetVisible(0) above by hand, since DummySprite is global and outlives this test.
    DummySprite.SetVisible(1);
}

// Spawn copies settings such as speed, variables and behavior, but starts the clone with fresh
// state for input, flipping and sound. The template is given values that differ from the fresh
// ones, so a field copied by mistake shows up.
TEST_F(SpriteTest, SpawnAddsAFreshCloneOrNothing) {
    Graphics(0, {{0}});
    Sprite* t = level.Add("template", 2, 4);
    // The flag has two effects to follow below: the clone becomes the level's main character, yet
    // its own flag ends up 0.
    t->SetMainCharacter(1);
    t->flippedX = 1;
    t->autoFlip = 0;
    t->soundPending = 0;
    t->input.keys[65].down = 1;
    t->input.mouseX = 7;
    t->input.networkPlayer = 1;
    t->speed = 3;
    t->GetBehavior().AddFunction(2, 1);
    t->SetVariableCount(2);
    t->GetVariable(1)->SetInt(5);
    // The sprite owns its user data, so the clone needs its own Variable; sharing this one would
    // have both sprites delete it.
    t->SetUserData(new Variable(7));
    t->userDataClass = 0;

    Sprite* clone = t->Spawn();
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->GetName(), "template");
    EXPECT_NE(clone->GetId(), t->GetId());
    EXPECT_EQ(clone->soundPending, 1);
    // The flag must still be set while the level takes the clone in, or the level would not make
    // it the main character, and is 0 by the time Spawn returns.
    EXPECT_EQ(clone->mainCharacter, 0);
    EXPECT_EQ(clone->flippedX, 0);
    EXPECT_EQ(clone->autoFlip, 1);
    EXPECT_EQ(clone->input.keys[65].down, 0);
    EXPECT_EQ(clone->input.mouseX, 0);
    EXPECT_EQ(clone->input.networkPlayer, 0);
    // Clearing the clone's input must not reach back into the template's.
    EXPECT_EQ(t->input.keys[65].down, 1);
    EXPECT_EQ(clone->speed, 3);
    ASSERT_EQ(clone->GetBehavior().GetEntryCount(), 1);
    EXPECT_NE(clone->GetBehavior().FindEntry(0, 2), nullptr);
    EXPECT_EQ(clone->variableCount, 2);
    EXPECT_EQ(clone->GetVariable(1)->ToInt(), 5);
    // Equal value but a different object: changing a variable of the clone leaves the template's
    // alone.
    EXPECT_NE(clone->GetVariable(1), t->GetVariable(1));
    ASSERT_NE(clone->GetUserData(), nullptr);
    EXPECT_NE(clone->GetUserData(), t->GetUserData());
    EXPECT_EQ(clone->userDataClass, 0);
    EXPECT_EQ(level.mainCharacter, clone) << "the level makes a flagged sprite the main character as it adds it";
    EXPECT_EQ(level.lists[2].First(), clone) << "newest first among equal priorities";

    // Lists run from 0 to 15, so 16 makes adding the clone fail and Spawn has to return null. The
    // count is taken after this call, so that a change in it could come from Spawn alone.
    t->SetDisplayList(16);
    const auto before = level.lists[2].GetCount();
    EXPECT_EQ(t->Spawn(), nullptr);
    EXPECT_EQ(level.lists[2].GetCount(), before);
}

// Touching is kept on both sides: if t lists a, then a lists t. Spawn and removal both have to
// maintain the other side, or a sprite would keep a pointer to one that is gone.
TEST_F(SpriteTest, CopiesKeepTheTouchRelationMutualAndRemovalLeavesNoDanglingReference) {
    Sprite* a = level.Add("a");
    Sprite* b = level.Add("b");
    Sprite* t = level.Add("t");
    // The null entry stands for a hole in the list; the copy must skip it and keep the order of
    // the rest, giving {a, b}.
    t->touchedSprites = {a, nullptr, b};
    a->touchedSprites = {t};
    b->touchedSprites = {t};
    Sprite* copy = t->Spawn();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->touchedSprites, (std::vector<Sprite*>{a, b}));
    // The copy is appended behind t in the lists of the sprites it touches, which keeps the
    // relation mutual for it too.
    EXPECT_EQ(a->touchedSprites, (std::vector<Sprite*>{t, copy}));
    EXPECT_EQ(b->touchedSprites, (std::vector<Sprite*>{t, copy}));

    // t's own list was reset, but a and b still list it: removing t must
    // still clear it from both, from the main character and from the alarm
    // it triggered.
    t->touchedSprites.clear();
    level.mainCharacter = t;
    Alarm* zone = AddAlarm(AddMap("board", kMapStandard, 0, 0), "zone");
    zone->SetTriggeringSprite(t);
    // Erasing from the display list is what triggers the clean-up; nothing else in the test
    // detaches t.
    level.lists[0].Erase(t);
    EXPECT_EQ(a->touchedSprites, (std::vector<Sprite*>{copy}));
    EXPECT_EQ(b->touchedSprites, (std::vector<Sprite*>{copy}));
    EXPECT_EQ(level.mainCharacter, nullptr);
    EXPECT_EQ(zone->GetTriggeringSprite(), nullptr) << "the alarm it triggered lets go of it";
    ASSERT_FALSE(level.removed.empty());
    // Compares the address alone and does not look inside the removed sprite.
    EXPECT_EQ(level.removed.back(), t);

    // A saved list therefore never names a removed sprite.
    const auto bytes = WrittenBytes([&](Stream& s) { a->Save(s); });
    EXPECT_FALSE(bytes.empty());
}

// A count of 0 or less gives no variables but still 10 slots; a positive count gives exactly that
// many slots, even above 10.
TEST_F(SpriteTest, SetVariableCount) {
    struct Case {
        std::int32_t n;
        std::int32_t count, slots;
    };
    const Case cases[] = {{0, 0, 10}, {3, 3, 3}, {-1, 0, 10}, {12, 12, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        Sprite s;
        s.SetVariableCount(c.n);
        EXPECT_EQ(s.variableCount, c.count);
        EXPECT_EQ(s.GetVariableSlots(), c.slots);
    }
    Sprite s;
    s.SetVariableCount(3);
    s.GetVariable(2)->SetInt(9);
    // Growing from 3 to 5 rebuilds the slots: index 2 keeps its 9, and the new index 4 starts at
    // 0.
    s.SetVariableCount(5);
    EXPECT_EQ(s.GetVariable(2)->ToInt(), 9) << "kept across a rebuild";
    EXPECT_EQ(s.GetVariable(4)->ToInt(), 0);
    // With two variables left the valid indexes are 0 and 1, so index 2 answers null.
    s.SetVariableCount(2);
    EXPECT_EQ(s.GetVariable(2), nullptr);
}

// The first half covers how the inactive flag affects the level's main character, the second which
// maps a sprite accepts and what happens to its alarms.
TEST_F(SpriteTest, InactiveMainCharacterAndMapAttachments) {
    Sprite s;
    s.SetMainCharacter(1);
    s.SetInactive(1);
    EXPECT_EQ(level.mainCharacter, nullptr);
    // Setting 0 on a flagged sprite makes it the main character; setting 1 has no effect on the
    // pointer in either direction.
    s.SetInactive(0);
    EXPECT_EQ(level.mainCharacter, &s);
    s.SetInactive(1);
    EXPECT_EQ(level.mainCharacter, &s) << "setting 1 never clears the global";
    // s is a local sprite, so the level's pointer to it is dropped before going on.
    level.mainCharacter = nullptr;

    Map* board = AddMap("board", kMapStandard, 10, 20);
    AddMap("clouds", kMapWrapping, 0, 0);
    AddMap("sky", kMapMaster, 0, 0);
    Alarm* alarm = AddAlarm(board, "exit");
    Sprite t;
    // Alarms are looked up on the sprite's own map, which is why a map has to be set before
    // AddAlarm can succeed.
    EXPECT_FALSE(t.AddAlarm("exit")) << "no map";
    t.SetMap("sky");
    EXPECT_NE(t.GetMap(), nullptr) << "a master map is accepted";
    t.SetMap("board");
    ASSERT_EQ(t.GetMap(), board);
    EXPECT_TRUE(t.AddAlarm("exit"));
    // Duplicates are not filtered: the second call adds another entry, so alarmCount becomes 2 and
    // both entries name the same alarm.
    EXPECT_TRUE(t.AddAlarm("exit")) << "the same alarm twice";
    EXPECT_FALSE(t.AddAlarm("Exit"));
    EXPECT_EQ(t.alarmCount, 2);
    EXPECT_EQ(t.alarms[1], alarm);
    t.SetMap("clouds");
    EXPECT_EQ(t.GetMap(), board) << "a wrapping map is refused";
    // An unknown map name changes nothing, so the two attachments survive it.
    t.SetMap("nowhere");
    EXPECT_EQ(t.alarmCount, 2);
    // Even setting the map the sprite already has counts as setting a map and empties the list.
    t.SetMap("board");
    EXPECT_EQ(t.alarmCount, 0) << "setting a map drops the alarm attachments";
    EXPECT_TRUE(t.alarms.empty());
}

// SetPriority changes the wanted priority, while the position in the list follows sortedPriority
// until ResortSprite moves the sprite and updates it.
TEST_F(SpriteTest, PrioritiesResortAtTheEndOfTheFrame) {
    Sprite* a = level.Add("a", 4, 1);
    Sprite* b = level.Add("b", 4, 2);
    Sprite* c = level.Add("c", 4, 3);
    // Sets the sort keys to match the order in which the lists already stand, as the re-sort
    // compares against these keys and not against priority.
    for (Sprite* s : {a, b, c}) s->sortedPriority = s->priority;
    a->SetPriority(5);
    // With 5, a passes b at 2 and c at 3, so the list becomes b, c, a.
    ResortSprite(level.lists[4], a, a->GetPriority());
    EXPECT_EQ(level.lists[4].First(), b);
    EXPECT_EQ(b->Next(), c);
    EXPECT_EQ(c->Next(), a);
    EXPECT_EQ(a->sortedPriority, 5u);
    c->SetPriority(0);
    ResortSprite(level.lists[4], c, 0);
    EXPECT_EQ(level.lists[4].First(), c);
    // Equal sorted priority: the re-sorted sprite goes first.
    b->SetPriority(5);
    // b now ties with a at 5 and is placed in front of it, giving c, b, a.
    ResortSprite(level.lists[4], b, 5);
    EXPECT_EQ(c->Next(), b);
    EXPECT_EQ(b->Next(), a);
}

// Fields get distinct, non-default values where possible, so that a swapped or skipped field
// changes either a check below or the bytes of the second save.
TEST_F(SpriteTest, SaveLoadRoundTripWithEveryOptionalPart) {
    Map* board = AddMap("board", kMapStandard, 0, 0);
    AddAlarm(board, "zone");
    Sprite* other = level.Add("other");
    CollisionCircle shape(1, 2, 3, 4, 0);

    Sprite s;
    s.SetName("monster");
    s.GetBehavior().AddFunction(1, 1);
    s.GetBehavior().AddFunction(3, 0);
    s.SetId(12);
    s.SetMap("board");
    // This has to follow SetMap, because the alarm is searched on that map.
    ASSERT_TRUE(s.AddAlarm("zone"));
    s.x = 1.5f;
    s.y = -2.25f;
    s.screenX = 3;
    s.screenY = 4;
    s.spriteData = 7;
    s.animation = 2;
    s.frame = 3;
    s.delay = 1;
    s.requestedAnimation = 2;
    s.previousAnimation = 1;
    s.displayList = 5;
    s.velocityX = 0.5f;
    s.flippedX = 1;
    s.autoFlip = 0;
    s.flipState = 2;
    s.frameMotionSignX = -1;
    s.directionX = 0.6f;
    s.directionY = 0.8f;
    s.speed = 4;
    s.timeOfImpact = 0.25f;
    // The end points (0, 0) and (3, 4) make a segment of length 5, which is checked after loading.
    s.contactSegment = CollisionSegment(0, 0, 3, 4, 9, 1, 2);
    s.trajectory = 1;
    s.gravity = 1.5f;
    s.trajectoryTime = 8;
    s.SetVariableCount(2);
    s.GetVariable(0)->SetInt(100);
    s.GetVariable(1)->SetString("two hundred");
    s.inactive = 1;
    s.friction = 0.1f;
    s.spareWord = 99;
    s.touchedNames = {String("a"), String("bb")};
    s.hitFrameShapes = {&shape};
    s.mapContacts = {&shape};
    s.touchedSprites = {other};
    s.collisionType = 0;
    s.previousFrame = 2;
    s.hotSpotPositioning = 1;
    s.priority = 17;
    s.soundPending = 0;
    s.spareIndex = 4;
    s.moveToActive = 1;
    s.moveToX = 6;
    s.framesOffPath = 3;
    s.collidable = 1;
    // An index of -1 means no pattern, so the loaded movementPattern must be null.
    s.movementPatternIndex = -1;
    s.pattern.vector = 2;
    s.pattern.distance = 1.25f;
    s.pattern.loop = 1;
    s.pattern.originX = 50;
    s.SetUserData(new Variable(10000));
    s.userDataClass = 0;
    s.input.keys[3].down = 1;  // input state is not saved

    // As in a level record, the map (with its alarms) and the other sprite
    // come before the sprite, which then refers back to them.
    auto save = [&](Stream& out, Sprite& sprite) {
        // The order matters: an object already in the stream is written later as a reference, and
        // the reader resolves references against what it has read so far.
        out.WriteObject(board);
        out.WriteObject(other);
        out.WriteObject(&shape);
        sprite.Save(out);
    };
    const auto bytes = WrittenBytes([&](Stream& out) { save(out, s); });
    ASSERT_FALSE(bytes.empty());
    Sprite back;
    auto in = ReaderOver(bytes);
    node *mapRead = nullptr, *otherRead = nullptr, *shapeRead = nullptr;
    // The three shared objects are read in the order they were written, and kOwned hands each to
    // the caller, hence the unique_ptrs below.
    ASSERT_TRUE(in->ReadObject(&mapRead, Stream::kOwned));
    ASSERT_TRUE(in->ReadObject(&otherRead, Stream::kOwned));
    ASSERT_TRUE(in->ReadObject(&shapeRead, Stream::kOwned));
    std::unique_ptr<node> loadedMap(mapRead), loadedOther(otherRead), loadedShape(shapeRead);
    back.Load(*in);
    ASSERT_FALSE(in->Failed());
    // Load has to consume exactly what Save wrote; leftover bytes would shift whatever follows a
    // sprite in a level.
    EXPECT_TRUE(in->AtEnd());

    EXPECT_STREQ(back.GetName(), "monster");
    EXPECT_EQ(back.GetBehavior().GetEntryCount(), 2);
    EXPECT_EQ(back.id, 12u);
    // The same address, not just an equal map: the sprite refers to the object read before it
    // instead of making a second one.
    EXPECT_EQ(back.GetMap(), loadedMap.get());
    ASSERT_EQ(back.alarms.size(), 1u);
    EXPECT_STREQ(back.alarms[0]->GetName(), "zone");
    EXPECT_EQ(back.x, 1.5f);
    EXPECT_EQ(back.y, -2.25f);
    EXPECT_EQ(back.frame, 3);
    EXPECT_EQ(back.displayList, 5);
    EXPECT_EQ(back.flippedX, 1);
    EXPECT_EQ(back.autoFlip, 0);
    EXPECT_EQ(back.timeOfImpact, 0.25f);
    EXPECT_EQ(back.contactSegment.collisionId, 9u);
    EXPECT_EQ(back.contactSegment.lengthX, 5);
    EXPECT_EQ(back.variableCount, 2);
    EXPECT_EQ(back.GetVariable(0)->ToInt(), 100);
    EXPECT_STREQ(back.GetVariable(1)->ValueToText(), "two hundred");
    EXPECT_EQ(back.alarmCount, 1);
    EXPECT_EQ(back.touchedNames.size(), 2u);
    // The contact lists are scratch pointers into shapes nobody saves with
    // the sprite: they come back empty, and nothing is made for them.
    EXPECT_TRUE(back.hitFrameShapes.empty());
    EXPECT_TRUE(back.mapContacts.empty());
    ASSERT_EQ(back.touchedSprites.size(), 1u);
    EXPECT_EQ(back.touchedSprites[0], loadedOther.get());
    EXPECT_EQ(back.pattern.vector, 2);
    EXPECT_EQ(back.pattern.distance, 1.25f);
    EXPECT_EQ(back.pattern.loop, 1);
    EXPECT_EQ(back.pattern.originX, 50);
    ASSERT_NE(back.GetUserData(), nullptr);
    EXPECT_EQ(static_cast<Variable*>(back.GetUserData())->ToInt(), 10000);
    EXPECT_EQ(back.userDataClass, 0);
    EXPECT_EQ(back.input.keys[3].down, 0);
    EXPECT_EQ(back.movementPattern, nullptr);

    // Saving what was loaded gives the same bytes.
    auto* map = static_cast<Map*>(loadedMap.get());
    auto* sprite = static_cast<Sprite*>(loadedOther.get());
    // Repeats the write order of the first save, so that the references get the same numbers and
    // the bytes can be compared directly.
    const auto again = WrittenBytes([&](Stream& out) {
        out.WriteObject(map);
        out.WriteObject(sprite);
        out.WriteObject(loadedShape.get());
        back.Save(out);
    });
    EXPECT_EQ(again, bytes);
    // back is declared before the loaded objects and so is destroyed after them; emptying its
    // lists keeps its destructor from meeting pointers to deleted alarms and sprites.
    back.alarms.clear();
    back.touchedSprites.clear();
}

TEST_F(SpriteTest, ZeroVariablesSaveNoRecordsAndLoadChecksTheDisplayList) {
    Sprite s;
    s.SetName("x");
    const auto bytes = WrittenBytes([&](Stream& out) { s.Save(out); });
    Sprite s2;
    // The same name as s, so that the variable is the one difference in size between the two
    // records.
    s2.SetName("x");
    s2.SetVariableCount(1);
    const auto one = WrittenBytes([&](Stream& out) { s2.Save(out); });
    Variable plain(0);
    const auto record = WrittenBytes([&](Stream& out) { plain.Save(out); });
    EXPECT_EQ(one.size(), bytes.size() + record.size()) << "exactly one variable record more";

    Sprite bad;
    // Saving does not check the range, which lets the test produce a bad record; the check is made
    // while loading.
    bad.SetDisplayList(16);
    const auto badBytes = WrittenBytes([&](Stream& out) { bad.Save(out); });
    Sprite loaded;
    auto in = ReaderOver(badBytes);
    loaded.Load(*in);
    EXPECT_TRUE(in->Failed()) << "a display list outside 0..15 is corrupt data";
}

}  // namespace

namespace {

// An owned part of a saved sprite (its user data) cannot be an object that
// another owner took before in the stream: both would delete it.
TEST_F(SpriteTest, OwnedPartsCannotHaveAnotherOwner) {
    Variable taken(3);
    Sprite s;
    std::vector<unsigned char> bytes = WrittenBytes([&](Stream& out) {
        out.WriteObject(&taken);  // object 1
        s.Save(out);
    });
    // The last item is the user-data reference (u32 0 for none): make it a
    // back-reference to object 1.
    bytes.resize(bytes.size() - 4);
    // A reference is a 32-byte class name, padded with zeros by the array initializer, and then a
    // little-endian object number. The 4 bytes cut off above are thus replaced by 36.
    const char name[32] = "Variable";
    bytes.insert(bytes.end(), name, name + 32);
    const unsigned char one[4] = {1, 0, 0, 0};
    bytes.insert(bytes.end(), one, one + 4);
    auto in = ReaderOver(bytes);
    Variable* first = nullptr;
    ASSERT_TRUE(in->ReadObject(&first, Stream::kOwned));
    // The first read already has an owner here, so a sprite that accepted the reference would
    // delete the same Variable again.
    std::unique_ptr<Variable> owner(first);
    Sprite loaded;
    loaded.Load(*in);
    EXPECT_TRUE(in->Failed());
    // The refused object must not stay attached to the sprite after the failure.
    EXPECT_EQ(loaded.GetUserData(), nullptr);
}

}  // namespace
