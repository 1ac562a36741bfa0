// The frame's sprite steps meet each other through the collision index; with
// the index switched off every step tests every sprite of the display lists.
// A table of movers and obstacles (at rest, fast, diagonal, touching only at
// the last sample, box and shape modes, the own display list, pass-through
// and bouncing sprites, inactive and not collidable ones, the cursor sprite,
// sprites moved, made and removed by behaviours, a crowd) runs a few frames
// both ways: every sprite's touched lists, time of impact, contact surface,
// position and direction agree after every frame. So do the walkers' probes
// made during the walk (which the index serves too): what each finds, in every
// direction, by name and by any sprite, in box and shape mode.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Random.h"
#include "engine/frame/Frame.h"
#include "engine/platform/headless/HeadlessVideo.h"
#include "engine/world/GameNode.h"
#include "engine/world/Map.h"
#include "engine/world/Sprite.h"
#include "engine/world/SpriteCollisionIndex.h"
#include "engine/world/SpriteData.h"
#include "support/LevelWorld.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

// Graphics entries: a 32 x 32 box; the same box with segments all round and
// a circle inside; a tall thin box.
enum Graphic : std::int32_t { kBox = 0, kShapes = 1, kThin = 2 };

struct SpriteSetup {
    std::string name;
    float x = 0, y = 0;
    float dx = 0, dy = 0, speed = 0;
    std::int32_t list = 0;
    std::int32_t graphic = kBox;
    std::uint8_t collisionType = 1;
    std::uint8_t collidable = 1, collidesWithSprites = 1, ownList = 0;
    std::uint8_t passThrough = 0, bounce = 0, inactive = 0;
    std::uint32_t priority = 0;
    // Runs as the sprite's behaviour every frame.
    std::function<void(Sprite&)> behaviour;
};

struct Case {
    const char* what;
    std::vector<SpriteSetup> sprites;
};

std::map<std::string, std::function<void(Sprite&)>> Behaviours;
// What the probes of this frame found.
std::string ProbeLog;

void RunBehaviour(node* owner) {
    auto* s = static_cast<Sprite*>(owner);
    auto it = Behaviours.find(s->GetName());
    if (it != Behaviours.end() && it->second) it->second(*s);
}

void Graphics() {
    EmptySpriteDataTable();
    for (std::int32_t e : {kBox, kShapes, kThin}) {
        SpriteData& d = SpriteDataTable[e];
        d.SetAnimationCount(1);
        d.GetAnimation(0)->SetFrameCount(1);
        Frame& f = *d.GetAnimation(0)->GetFrame(0);
        f.width = e == kThin ? 8 : 32;
        f.height = 32;
        f.delay = 1;
        f.collisionRect[kFlipPlain] = e == kThin ? Rect{0, 0, 8, 32} : Rect{0, 0, 32, 32};
        if (e == kShapes) {
            f.AddSegment(CollisionSegment(0, 0, 32, 0, 0, 0, 0));
            f.AddSegment(CollisionSegment(32, 0, 32, 32, 0, 0, 0));
            f.AddSegment(CollisionSegment(32, 32, 0, 32, 0, 0, 0));
            f.AddSegment(CollisionSegment(0, 32, 0, 0, 0, 0, 0));
            f.AddCircle(CollisionCircle(16, 16, 10, 0, 0));
        }
    }
}

class SpriteCollisionIndexTest : public testing::TestWithParam<Case> {
protected:
    SpriteCollisionIndexTest() : world(kWidth, kHeight) {
        platform::SetVideoDevice(std::make_unique<platform::HeadlessVideo>());
        world.maps.AddBitmap("BOARD", kWidth, kHeight, 0x00203020);
        savedTable = BehaviorFunctionTable;
        savedLast = BehaviorFunctionLastIndex;
        BehaviorFunctionTable = AllocateFunctionTable<BehaviorFunction>(1);
        BehaviorFunctionTable[0] = &RunBehaviour;
        BehaviorFunctionLastIndex = 0;
    }
    ~SpriteCollisionIndexTest() override {
        Clear();
        TheSpriteCollisionIndex().SetEnabled(true);
        Behaviours.clear();
        FreeFunctionTable(BehaviorFunctionTable);
        BehaviorFunctionTable = savedTable;
        BehaviorFunctionLastIndex = savedLast;
        EmptySpriteDataTable();
        platform::SetVideoDevice(nullptr);
    }

    void Build(const Case& c) {
        Clear();
        Graphics();
        level = level_world::MasterMapLevel(kWidth, kHeight, "board", "BOARD");
        Behaviours.clear();
        for (const SpriteSetup& setup : c.sprites) {
            auto* s = new Sprite();
            s->SetName(setup.name.c_str());
            s->SetMap("board");
            s->SetSpriteData(setup.graphic);
            s->SetDisplayList(setup.list);
            s->SetPriority(setup.priority);
            s->SetPosition(setup.x, setup.y);
            s->SetSpeed(setup.speed);
            s->SetDirection(setup.dx, setup.dy, 0);
            s->SetCollisionType(setup.collisionType);
            s->SetCollidable(setup.collidable);
            s->SetCollidesWithSprites(setup.collidesWithSprites);
            s->SetCollidesInOwnDisplayList(setup.ownList);
            s->SetPassThroughSprites(setup.passThrough);
            s->SetBounce(setup.bounce);
            s->SetInactive(setup.inactive);
            if (setup.behaviour) {
                s->GetBehavior().AddFunction(0, 1);
                Behaviours[setup.name] = setup.behaviour;
            }
            ASSERT_TRUE(level->AddSprite(s));
        }
    }
    void Clear() {
        if (!level) return;
        level->ClearContents();
        CurrentLevel = nullptr;
        level.reset();
    }

    // What the collision steps left on every sprite, by list order.
    std::string Record() const {
        std::ostringstream out;
        for (std::int32_t k = 0; k < kDisplayListCount; ++k)
            for (node* n = level->DisplayList(k).First(); n != level->DisplayList(k).End(); n = n->next) {
                const auto& s = *static_cast<const Sprite*>(n);
                out << s.GetName() << " at " << s.x << "," << s.y << " dir " << s.directionX << "," << s.directionY
                    << " toi " << s.timeOfImpact << " contact " << s.contactSegment.normalX << ","
                    << s.contactSegment.normalY << "," << s.contactSegment.directionX << ","
                    << s.contactSegment.directionY << " names";
                for (const String& t : s.touchedNames) out << " " << t.c_str();
                out << " sprites";
                for (const Sprite* t : s.touchedSprites) out << " " << (t ? t->GetName() : "-");
                out << " shapes " << s.spriteContactShapes.size() << "/" << s.hitFrameShapes.size() << "\n";
            }
        out << ProbeLog;
        ProbeLog.clear();
        return out.str();
    }

    std::vector<std::string> Run(const Case& c, bool indexed, int frames) {
        TheSpriteCollisionIndex().SetEnabled(indexed);
        ProbeLog.clear();
        Build(c);
        std::vector<std::string> records;
        for (int f = 0; f < frames; ++f) {
            RunFrame();
            records.push_back(Record());
        }
        return records;
    }

    level_world::Installed world;
    std::unique_ptr<GameNode> level;
    BehaviorFunction* savedTable = nullptr;
    std::int32_t savedLast = -1;
};

TEST_P(SpriteCollisionIndexTest, FramesGiveWhatTestingEveryPairGives) {
    const Case& c = GetParam();
    constexpr int kFrames = 6;
    const std::vector<std::string> exhaustive = Run(c, false, kFrames);
    const std::vector<std::string> indexed = Run(c, true, kFrames);
    ASSERT_EQ(indexed.size(), exhaustive.size());
    for (int f = 0; f < kFrames; ++f) EXPECT_EQ(indexed[f], exhaustive[f]) << c.what << ", frame " << f;
}

// Sprites at rest stand in list 1, moving ones in list 0, so that each
// meets the other kind (a step leaves out its own list).
SpriteSetup At(const char* name, float x, float y) {
    SpriteSetup s;
    s.name = name;
    s.x = x;
    s.y = y;
    s.list = 1;
    return s;
}
SpriteSetup Moving(const char* name, float x, float y, float dx, float dy, float speed) {
    SpriteSetup s = At(name, x, y);
    s.list = 0;
    s.dx = dx;
    s.dy = dy;
    s.speed = speed;
    return s;
}
SpriteSetup InList(SpriteSetup s, std::int32_t list) {
    s.list = list;
    return s;
}
SpriteSetup Shaped(SpriteSetup s) {
    s.graphic = kShapes;
    s.collisionType = 0;
    return s;
}

// Sprites spread over the board in every list, moving every way, in both
// modes, some passing through or bouncing; one is the cursor sprite.
std::vector<SpriteSetup> Crowd() {
    std::vector<SpriteSetup> crowd;
    Random r;
    r.SetSeed(11);
    for (int i = 0; i < 70; ++i) {
        SpriteSetup s = Moving(("crowd" + std::to_string(i)).c_str(), static_cast<float>(r.NextInt(kWidth - 40)),
                              static_cast<float>(r.NextInt(kHeight - 40)), static_cast<float>(r.NextInt(21) - 10),
                              static_cast<float>(r.NextInt(21) - 10), static_cast<float>(r.NextInt(12)));
        s.list = i % kDisplayListCount;
        if (i % 3 == 0) s = Shaped(s);
        s.graphic = i % 5 == 0 ? kThin : s.graphic;
        s.passThrough = i % 7 == 0;
        s.bounce = i % 4 == 0;
        s.ownList = i % 6 == 0;
        s.priority = static_cast<std::uint32_t>(r.NextInt(4));
        crowd.push_back(s);
    }
    SpriteSetup cursor = At("cursor", 300, 200);
    cursor.priority = kCursorSpritePriority;
    crowd.push_back(cursor);
    crowd[5].collidable = 0;
    crowd[6].inactive = 1;
    crowd[7].collidesWithSprites = 0;
    return crowd;
}

// A sprite whose behaviour, early in the walk, moves others next to one that
// steps later, changes their flags, makes a sprite and removes one.
std::vector<SpriteSetup> MovedByOthers() {
    // The sprites moved step before the behaviour does, the one they are
    // moved to after it: only what the setters tell the index can be known.
    std::vector<SpriteSetup> s = {InList(Moving("target", 400, 300, 0, 1, 1), 5), InList(At("runner", 20, 20), 0),
                                 InList(At("far", 600, 20), 0), InList(At("ghost", 100, 300), 0),
                                 InList(At("doomed", 405, 305), 2)};
    SpriteSetup mover = At("mover", 200, 400);
    mover.list = 0;
    mover.priority = 1;
    mover.collidable = 0;
    int frame = 0;
    mover.behaviour = [frame](Sprite&) mutable {
        ++frame;
        if (frame == 1) SpriteRef("runner")->SetPosition(395, 290);
        if (frame == 2) {
            SpriteRef("ghost")->SetCollidable(0);
            SpriteRef("far")->SetWorldX(410);
            SpriteRef("far")->SetWorldY(310);
        }
        if (frame == 3) {
            SpriteRef("ghost")->SetCollidable(1);
            SpriteRef("ghost")->SetPosition(420, 320);
            SpriteRef("doomed")->MarkForDeletion();
            if (Sprite* copy = SpriteRef("far")->Spawn()) copy->SetPosition(380, 330);
        }
        if (frame == 4) SpriteRef("runner")->SetInactive(1);
        if (frame == 5) {
            SpriteRef("runner")->SetInactive(0);
            SpriteRef("runner")->SetSpriteData(kThin);
        }
    };
    s.push_back(mover);
    return s;
}

// A walker's look around: every direction, near and far, for any sprite and
// for rocks only.
void LookAround(Sprite& s) {
    for (std::uint32_t direction = 0; direction < 4; ++direction)
        for (std::uint32_t distance : {2u, 24u})
            for (const char* name : {static_cast<const char*>(nullptr), "rock"}) {
                const Sprite* found = s.RayTestSprites(direction, distance, name);
                ProbeLog += std::string(s.GetName()) + " looks " + std::to_string(direction) + "/" +
                            std::to_string(distance) + (name ? " for rocks" : "") + ": " +
                            (found ? found->GetName() : "-") + "\n";
            }
}

// Walkers among rocks (some with shapes, some without), drifters that are
// not collidable, an inactive sprite and the cursor sprite; a keeper moves
// rocks and drifters with the setters, hides and shows one, and changes
// another's picture, early in the walk. Behind the keeper a queue of walkers
// closes up, each looking at the one that stepped just before it, and the
// keeper moves the queue's first walker; it also moves a post (which stands
// and looks around in a later list) and looks around for it, before a
// passer goes by the post.
std::vector<SpriteSetup> Walkers() {
    std::vector<SpriteSetup> s;
    Random r;
    r.SetSeed(5);
    for (int i = 0; i < 24; ++i) {
        SpriteSetup rock = At("rock", static_cast<float>(40 + r.NextInt(kWidth - 80)),
                              static_cast<float>(40 + r.NextInt(kHeight - 80)));
        rock.list = 1 + i % 7;
        if (i % 3 == 0) rock = Shaped(rock);
        s.push_back(rock);
    }
    for (int i = 0; i < 10; ++i) {
        SpriteSetup walker = Moving(("walker" + std::to_string(i)).c_str(), static_cast<float>(r.NextInt(kWidth - 40)),
                                    static_cast<float>(r.NextInt(kHeight - 40)), static_cast<float>(r.NextInt(3) - 1),
                                    static_cast<float>(r.NextInt(3) - 1), static_cast<float>(1 + r.NextInt(6)));
        walker.list = i % 4 == 0 ? 9 : 0;
        if (i % 2 == 1) walker = Shaped(walker);
        walker.behaviour = LookAround;
        s.push_back(walker);
    }
    for (int i = 0; i < 4; ++i) {
        SpriteSetup drifter = Moving(("drifter" + std::to_string(i)).c_str(), static_cast<float>(100 + 120 * i), 240, 0,
                                     i % 2 ? 1.0f : -1.0f, 5);
        drifter.collidable = 0;
        drifter.list = 3;
        s.push_back(drifter);
    }
    SpriteSetup asleep = At("asleep", 320, 200);
    asleep.inactive = 1;
    s.push_back(asleep);
    SpriteSetup cursor = At("cursor", 330, 210);
    cursor.priority = kCursorSpritePriority;
    s.push_back(cursor);
    SpriteSetup keeper = At("keeper", 5, 5);
    keeper.list = 0;
    keeper.priority = 1;
    keeper.collidable = 0;
    int frame = 0;
    keeper.behaviour = [frame](Sprite&) mutable {
        ++frame;
        SpriteRef("drifter1")->SetPosition(static_cast<float>(100 + 37 * frame), static_cast<float>(60 + 29 * frame));
        SpriteRef("rock")->SetPosition(static_cast<float>(300 + 11 * frame), 150);
        if (frame == 2) SpriteRef("asleep")->SetInactive(0);
        if (frame == 4) SpriteRef("asleep")->SetInactive(1);
        if (frame == 3) SpriteRef("drifter2")->SetSpriteData(kThin);
        SpriteRef("queue0")->SetPosition(static_cast<float>(40 + 9 * frame), 400);
        SpriteRef("post")->SetPosition(static_cast<float>(300 + 3 * frame), 330);
        LookAround(*SpriteRef("post"));
    };
    s.push_back(keeper);
    SpriteSetup post = At("post", 300, 330);
    post.list = 6;
    post.behaviour = LookAround;
    s.push_back(post);
    s.push_back(InList(Moving("passer", 290, 366, 0, -1, 3), 5));
    for (int i = 0; i < 8; ++i) {
        SpriteSetup walker = Moving(("queue" + std::to_string(i)).c_str(), static_cast<float>(60 + 36 * i), 400, 1, 0,
                                    static_cast<float>(1 + (7 - i) % 4));
        walker.list = 0;
        walker.behaviour = LookAround;
        s.push_back(walker);
    }
    return s;
}

const Case kCases[] = {
    {"two at rest, overlapping", {At("a", 100, 100), InList(At("b", 120, 110), 4)}},
    {"two at rest, apart, and one at rest beside a mover", {At("a", 100, 100), At("b", 300, 100), Moving("m", 500, 100, -1, 0, 3)}},
    {"a fast mover in box mode meets a sprite far ahead", {Moving("fast", 20, 200, 1, 0, 40), At("wall", 150, 200)}},
    {"a diagonal mover", {Moving("diag", 50, 50, 1, 1, 9), At("corner", 110, 110), At("off", 200, 60)}},
    {"touching only at the last sample of a slow sweep",
     {Moving("slow", 100, 100, 1, 0, 1), At("edge", 134.5f, 100)}},
    {"touching only at the last sample at speed four", {Moving("four", 100, 100, 1, 0, 4), At("edge", 137.9f, 100)}},
    {"shape mode against shapes, at rest and moving",
     {Shaped(Moving("s1", 100, 100, 1, 0.2f, 6)), Shaped(At("s2", 150, 105)), Shaped(Moving("s3", 300, 300, -1, -1, 5)),
      Shaped(At("s4", 260, 265))}},
    {"box mode against a sprite in shape mode", {Moving("box", 100, 100, 0, 1, 8), Shaped(At("shape", 100, 150))}},
    {"the own display list, left out and taken",
     [] {
         std::vector<SpriteSetup> s = {InList(Moving("a", 100, 100, 1, 0, 5), 2), InList(At("b", 120, 100), 2),
                                      InList(Moving("c", 300, 100, 1, 0, 5), 3), InList(At("d", 320, 100), 3)};
         s[2].ownList = 1;
         return s;
     }()},
    {"pass-through and bouncing sprites",
     [] {
         std::vector<SpriteSetup> s = {Shaped(Moving("pusher", 100, 100, 1, 0, 6)), Shaped(At("bouncer", 140, 100)),
                                      Moving("ghost", 300, 100, 1, 0, 6), At("solid", 330, 100)};
         s[1].bounce = 1;
         s[2].passThrough = 1;
         return s;
     }()},
    {"inactive, not collidable and not colliding sprites",
     [] {
         std::vector<SpriteSetup> s = {Moving("m", 100, 100, 1, 0, 4), At("asleep", 120, 100), At("loose", 110, 100),
                                      At("blind", 115, 105), At("plain", 125, 95)};
         s[1].inactive = 1;
         s[2].collidable = 0;
         s[3].collidesWithSprites = 0;
         return s;
     }()},
    {"the cursor sprite meets others only in its own step",
     [] {
         std::vector<SpriteSetup> s = {At("cursor", 100, 100), Moving("m", 90, 100, 1, 0, 3)};
         s[0].priority = kCursorSpritePriority;
         return s;
     }()},
    {"sprites moved, made and removed by another's behaviour", MovedByOthers()},
    {"a crowd over every list", Crowd()},
    {"walkers probing among rocks, drifters, the inactive and the cursor sprite", Walkers()},
};

INSTANTIATE_TEST_SUITE_P(Cases, SpriteCollisionIndexTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
