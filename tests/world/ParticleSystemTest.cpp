/*
 * Runs particle systems frame by frame against a faked level and checks ageing, movement, colours,
 * drawing, collisions and save records. The fake world installs itself as the global particle
 * world, so the engine code asks it for maps, grid cells, view position and pixels. Two entries of
 * the behaviour function table forward to replaceable functions, which lets a test supply its own
 * init and update code. Constructing a system runs the init code for its particles, and
 * UpdateParticleSystems then moves, ages and draws the systems on the map it is given. The last
 * test uses real maps in place of the faked ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Stream.h"
#include "engine/world/ParticleSystem.h"
#include "engine/world/ParticleWorld.h"

namespace {

// A level with maps, a grid of shapes per map and a small back buffer.
class FakeWorld : public ParticleWorld {
public:
    // Stands in for a level map. The engine sees just the address of object, and Find turns that
    // address back into this record. The default grid covers 256 by 256 in cells of 64, which
    // makes 256 / 64 + 1 = 5 columns and rows.
    struct Map {
        std::string name;
        ParticleMapKind kind = ParticleMapKind::Standard;
        float worldX = 0, worldY = 0;
        ParticleMapGrid grid{256, 256, 64, 5, 5};
        std::map<std::pair<int, int>, std::vector<ParticleShape>> cells;
        node object;
    };

    // The world registers itself for its own lifetime, so two of them must not overlap: the
    // destructor sets the global world to none, not to an earlier one.
    FakeWorld() : screen(16, 12) { SetParticleWorld(this); }
    ~FakeWorld() override { SetParticleWorld(nullptr); }

    Map& AddMap(const std::string& name, ParticleMapKind kind = ParticleMapKind::Standard, float wx = 0,
                float wy = 0) {
        // Records live on the heap, so the returned reference and the address of object stay valid
        // when the vector grows.
        auto m = std::make_unique<Map>();
        m->name = name;
        m->kind = kind;
        m->worldX = wx;
        m->worldY = wy;
        maps.push_back(std::move(m));
        return *maps.back();
    }
    // Compares addresses, not names. The overrides below use the result directly, so they must be
    // given nodes that came from this world.
    const Map* Find(const node* n) const {
        for (const auto& m : maps)
            if (&m->object == n) return m.get();
        return nullptr;
    }

    NodeList* CurrentParticleSystems() override { return &systems; }
    node* FindMapByName(const char* name) override {
        for (auto& m : maps)
            if (m->name == name) return &m->object;
        return nullptr;
    }
    ParticleMapKind MapKind(const node* map) override { return Find(map)->kind; }
    float MapWorldX(const node* map) override { return Find(map)->worldX; }
    float MapWorldY(const node* map) override { return Find(map)->worldY; }
    bool MapGrid(const node* map, ParticleMapGrid* grid) override {
        *grid = Find(map)->grid;
        return true;
    }
    void ForEachShapeInCell(const node* map, std::int32_t c, std::int32_t r,
                            const ParticleShapeVisitor& visit) override {
        // The visit is noted before the cell is looked up, so cells without shapes appear in the
        // record too. A visitor that returns true ends the walk through that cell.
        visitedCells.emplace_back(c, r);
        const auto& cells = Find(map)->cells;
        auto it = cells.find({c, r});
        if (it == cells.end()) return;
        for (const ParticleShape& s : it->second)
            if (visit(s)) return;
    }
    bool ReadMapReference(Stream& stream, node** map) override {
        // Maps are saved here as their index + 1 (0 for none).
        std::uint32_t i = 0;
        *map = nullptr;
        if (!stream.ReadU32(&i)) return false;
        // An index equal to the number of maps is still valid, as it names the last one. Anything
        // above marks the stream as failed, and the map stays null.
        if (i > maps.size()) {
            stream.MarkFailed();
            return false;
        }
        if (i) *map = &maps[i - 1]->object;
        return true;
    }
    float ViewportX() override { return viewX; }
    float ViewportY() override { return viewY; }
    bool LockPixels(std::int32_t* w, std::int32_t* h) override {
        ++locks;
        *w = screen.Width();
        *h = screen.Height();
        return true;
    }
    void PutPixel(std::int32_t x, std::int32_t y, platform::Colorref c) override {
        // Clipping is the caller's duty: a pixel outside the screen fails the test here instead of
        // being dropped quietly.
        ASSERT_TRUE(x >= 0 && y >= 0 && x < screen.Width() && y < screen.Height());
        screen.SetPixel(x, y, platform::PixelFromColorref(c));
    }

    // The screen as text: '.' for black, else the letter of a known colour.
    std::string Picture() const {
        // A row is 16 letters and a line break, so the pixel (x, y) is at index y * 17 + x. A
        // colour outside the known ones shows as a question mark.
        std::string out;
        for (int y = 0; y < screen.Height(); ++y) {
            for (int x = 0; x < screen.Width(); ++x) {
                const platform::Colorref c = platform::ColorrefFromPixel(screen.PixelAt(x, y));
                char ch = '?';
                if (c == 0) ch = '.';
                else if (c == 0x0000FF) ch = 'A';
                else if (c == 0x00FF00) ch = 'B';
                else if (c == 0xFF0000) ch = 'C';
                out += ch;
            }
            out += '\n';
        }
        return out;
    }

    NodeList systems;
    std::vector<std::unique_ptr<Map>> maps;
    platform::Surface screen;
    float viewX = 0, viewY = 0;
    int locks = 0;
    std::vector<std::pair<int, int>> visitedCells;
};

// The game's two particle functions, as table entries 0 and 1.
std::function<void(Particle&)> initFn;
std::function<void(Particle&)> updateFn;
// The table takes plain function pointers, which a lambda with captures cannot become. These two
// entries have fixed addresses and call whatever function is set at that moment, or none.
void InitEntry(node* owner) {
    if (initFn) initFn(*ParticleFromOwner(owner));
}
void UpdateEntry(node* owner) {
    if (updateFn) updateFn(*ParticleFromOwner(owner));
}

// Sets up a table of four entries with the first two filled, leaving 2 and 3 as valid but empty
// slots. The init and update functions are global, so they are reset around each test; their
// lambdas may refer to locals of a test that has ended.
class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        BehaviorFunctionTable = AllocateFunctionTable<BehaviorFunction>(4);
        BehaviorFunctionTable[0] = &InitEntry;
        BehaviorFunctionTable[1] = &UpdateEntry;
        BehaviorFunctionLastIndex = 3;
        initFn = nullptr;
        updateFn = nullptr;
    }
    void TearDown() override {
        // Systems go first, while the function table they were made with still exists.
        world.systems.Clear();
        FreeFunctionTable(BehaviorFunctionTable);
        BehaviorFunctionTable = nullptr;
        BehaviorFunctionLastIndex = -1;
        initFn = nullptr;
        updateFn = nullptr;
    }
    // A system made with the given init, on map "m", added to the level.
    ParticleSystem* Make(std::uint32_t n, std::function<void(Particle&)> init) {
        // Has to be set before the constructor call, which already runs init for the new
        // particles. The name and map are set later, so init code sees neither of them.
        initFn = std::move(init);
        auto* s = new ParticleSystem(n, 0, 1);
        s->SetName("ps");
        s->SetMap("m");
        world.systems.PushFront(s);
        return s;
    }
    // Clears the screen first, so the picture shows this one frame. Systems on maps other than "m"
    // are left out of the update.
    void Frame() {
        world.screen.Fill(0);
        UpdateParticleSystems(world.systems, &map->object);
    }

    FakeWorld world;
    // Depends on world being declared above it, since members are initialised in the order of
    // their declaration.
    FakeWorld::Map* map = &world.AddMap("m");
};

// Index 3 is inside the table but empty and 77 is beyond its end; both resolve to null. Without an
// update function UpdateAndDraw leaves the system active.
TEST_F(ParticleTest, ConstructionResolvesFunctionsAndRunsInitForEachParticle) {
    int calls = 0;
    ParticleSystem* s = Make(3, [&](Particle& p) {
        EXPECT_NE(p.owner, nullptr);
        ++calls;
    });
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(s->count, 3u);
    EXPECT_EQ(s->initFunction, &InitEntry);
    ParticleSystem outside(2, 3, 77);  // an unfilled slot and an index past the table
    EXPECT_EQ(outside.initFunction, nullptr);
    EXPECT_EQ(outside.updateFunction, nullptr);
    outside.UpdateAndDraw();
    EXPECT_TRUE(outside.IsActive()) << "a system without an update function never runs";
}

// A default life of 0 means the particles are dead at once. The first frame still calls update for
// the three, draws nothing and makes the system inactive. The system stays in the list until the
// second frame, which removes it without further updates.
TEST_F(ParticleTest, ParticlesOfLifeZeroEndTheSystemInItsFirstFrame) {
    int updates = 0;
    updateFn = [&](Particle&) { ++updates; };
    ParticleSystem* s = Make(3, [](Particle&) {});
    Frame();
    EXPECT_FALSE(s->IsActive());
    EXPECT_EQ(updates, 3) << "the update function sees dead particles too";
    EXPECT_EQ(world.Picture().find_first_not_of(".\n"), std::string::npos);
    EXPECT_EQ(world.systems.GetCount(), 1u);
    Frame();
    EXPECT_EQ(world.systems.GetCount(), 0u);
    EXPECT_EQ(updates, 3);
}

// A life set below the age a particle already has still ends it.
TEST_F(ParticleTest, ALifeShortenedBelowTheAgeEndsTheParticle) {
    // After 25 frames the age is past the new life of 20. The end of life must therefore be tested
    // as age at or above life; a test for equality would let this particle live on.
    updateFn = [](Particle&) {};
    ParticleSystem* s = Make(1, [](Particle& p) { p.SetLife(30); });
    for (int i = 0; i < 25; ++i) Frame();
    s->particles[0].SetLife(20);
    EXPECT_TRUE(s->particles[0].IsDead());
    Frame();
    EXPECT_FALSE(s->IsActive());
}

// Frames 1 to 3 count the delay down to 2, 1 and 0 while the age stays 0 and nothing is drawn.
// Frame 4 is the first one drawn, with age 1 and x still 0, and frame 5 brings x to 2. The move
// thus starts from the first visible frame.
TEST_F(ParticleTest, DelayedParticlesWaitUndrawnThenStartAgeing) {
    updateFn = [](Particle&) {};
    ParticleSystem* s = Make(1, [](Particle& p) {
        p.SetLife(10);
        p.SetColors(0x0000FF, 0x0000FF);
        p.SetSpeed(2);
        p.SetDelay(3);
    });
    s->SetPosition(4, 4);
    for (int f = 1; f <= 5; ++f) {
        Frame();
        const Particle& p = s->particles[0];
        const bool drawn = world.Picture().find('A') != std::string::npos;
        if (f <= 3) {
            EXPECT_EQ(p.age, 0u);
            EXPECT_EQ(p.delay, static_cast<std::uint32_t>(3 - f));
            EXPECT_FALSE(drawn) << f;
        } else {
            EXPECT_EQ(p.age, static_cast<std::uint32_t>(f - 3));
            EXPECT_FLOAT_EQ(p.x, 2.0f * (f - 4));
            EXPECT_TRUE(drawn) << f;
        }
    }
}

// A particle's own y grows upwards, so gravity makes it negative: -0.5 * 0.5 * t * t gives 0,
// -0.25, -1 and -2.25 for t from 0 to 3. The screen grows downwards, which is why the box top is
// the system's y minus the particle's.
TEST_F(ParticleTest, GravityPullsAParticleDownTheScreen) {
    updateFn = [](Particle&) {};
    ParticleSystem* s = Make(1, [](Particle& p) {
        p.SetLife(100);
        p.SetAngle(0);
        p.SetSpeed(0);
    });
    s->SetGravity(0.5f);
    const float expected[] = {0, -0.25f, -1, -2.25f};
    for (float e : expected) {
        Frame();
        EXPECT_FLOAT_EQ(s->particles[0].y, e);
        EXPECT_FLOAT_EQ(s->particles[0].boxTop, s->y - e);
    }
    EXPECT_FLOAT_EQ(s->particles[0].directionY, -1.0f);
}

// A colour has red in its lowest byte and blue in its third. Blue goes from 0 to 255 in 10 steps
// of 25.5 and is cut to a whole number for drawing, so frame 3 shows 76 for 76.5.
TEST_F(ParticleTest, ColoursStepOverTheLifeAndClampToTheByteRange) {
    updateFn = [](Particle&) {};
    ParticleSystem* s = Make(1, [](Particle& p) {
        p.SetLife(10);
        p.SetColors(0x00FFFF, 0xFFFFFF);  // (255, 255, 0) to (255, 255, 255)
    });
    s->SetPosition(3, 3);
    EXPECT_FLOAT_EQ(s->particles[0].blueStep, 25.5f);
    const std::uint32_t blues[] = {25, 51, 76, 102, 127, 153, 178, 204, 229};
    for (std::uint32_t b : blues) {
        Frame();
        EXPECT_EQ(world.screen.PixelAt(3, 3), platform::PixelFromColorref(0x00FFFF | (b << 16)));
    }
    Frame();  // blue reaches 255 as the life ends: no longer drawn
    EXPECT_EQ(world.screen.PixelAt(3, 3), 0u);

    // Steps that overshoot hold at 0 and 255.
    Particle p;
    p.SetLife(2);
    p.SetColors(0x000010, 0x0000F0);
    p.redStep = 300;
    p.greenStep = -50;
    // The particle is pushed in by hand, so the count and the owner, which the constructor would
    // have filled in, must be set here as well. UpdateAndDraw is called directly because
    // UpdateParticleSystems passes over a system without a map.
    ParticleSystem one(0, -1, 1);
    one.particles.push_back(p);
    one.count = 1;
    one.particles[0].owner = &one;
    // Red goes from 16 to 316 and is held at 255; green goes from 0 to -50 and is held at 0. The
    // stored green is held as well, not just the colour drawn.
    one.UpdateAndDraw();
    EXPECT_EQ(one.particles[0].colour & 0xFF, 0xFFu);
    EXPECT_EQ((one.particles[0].colour >> 8) & 0xFF, 0u);
    EXPECT_FLOAT_EQ(one.particles[0].green, 0.0f);
}

// A copy takes over the hidden state, and a hidden system is not updated. Once the copy is shown,
// one frame gives two updates, one per particle, while the template's particles keep age 0.
TEST_F(ParticleTest, SpawnedCopiesOfAHiddenTemplateStayHiddenUntilShown) {
    int updates = 0;
    updateFn = [&](Particle&) { ++updates; };
    ParticleSystem* tmpl = Make(2, [](Particle& p) { p.SetLife(5); });
    tmpl->SetHidden(1);
    // The copy is at the front of the level's list while its init runs, so a
    // lookup by the template's name finds the copy (newest first).
    ParticleSystem* seenInInit = nullptr;
    initFn = [&](Particle&) { seenInInit = FindParticleSystem("ps"); };
    ParticleSystem* copy = tmpl->Spawn();
    EXPECT_EQ(seenInInit, copy);
    EXPECT_EQ(FindParticleSystem("ps"), copy);
    EXPECT_EQ(ParticleSystemRef("ps").Get(), copy);
    // An unknown name yields the shared default object instead of null, so a reference can be used
    // without a check.
    EXPECT_EQ(ParticleSystemRef("none").Get(), &ParticleSystemRef::DefaultObject());
    EXPECT_TRUE(copy->IsHidden());
    // The particles are copied with the system, so their owner has to be changed to the copy. Left
    // alone, their functions would work on the template.
    EXPECT_EQ(copy->particles[1].owner, copy);
    Frame();
    EXPECT_EQ(updates, 0);
    copy->SetHidden(0);
    Frame();
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(tmpl->particles[0].age, 0u) << "the template never runs";
}

// The system on the wrapping map is skipped even when that very map is being updated, and the one
// without a map is skipped even when the update is called with null. The last Frame passes "m",
// which neither system is on.
TEST_F(ParticleTest, SystemsOnWrappingMapsOrNoMapNeverRun) {
    int updates = 0;
    updateFn = [&](Particle&) { ++updates; };
    world.AddMap("wrap", ParticleMapKind::Wrapping);
    ParticleSystem* s = Make(1, [](Particle& p) { p.SetLife(5); });
    s->SetMap("wrap");
    UpdateParticleSystems(world.systems, world.FindMapByName("wrap"));
    auto* loose = new ParticleSystem(1, 0, 1);
    world.systems.PushFront(loose);
    UpdateParticleSystems(world.systems, nullptr);
    Frame();
    EXPECT_EQ(updates, 0);
}

// Positions are relative to the map, so changing maps recomputes them to keep the place in the
// world: world x 10 on a map at 100 becomes -90. An unknown map name changes nothing.
TEST_F(ParticleTest, MapsKeepTheWorldPositionAndDrawOffsetsOnlyForStandardMaps) {
    world.AddMap("far", ParticleMapKind::Standard, 100, 50);
    world.AddMap("master", ParticleMapKind::Master, 7, 7);
    ParticleSystem* s = Make(1, [](Particle& p) { p.SetLife(5); });
    s->SetPosition(10, 20);
    s->SetMap("far");
    EXPECT_FLOAT_EQ(s->x, -90);
    EXPECT_FLOAT_EQ(s->GetWorldY(), 20);
    s->SetMap("nowhere");
    EXPECT_EQ(s->GetMap(), world.FindMapByName("far"));
    s->SetWorldX(105);
    EXPECT_FLOAT_EQ(s->x, 5);

    updateFn = [](Particle&) {};
    s->SetMap("master");
    s->SetPosition(2, 3);
    s->particles[0].SetColors(0xFF0000, 0xFF0000);
    world.screen.Fill(0);
    UpdateParticleSystems(world.systems, world.FindMapByName("master"));
    // The master map claims a position of (7, 7), but the particle at (2, 3) is drawn at exactly
    // that pixel.
    EXPECT_EQ(world.Picture().find('C'), static_cast<std::size_t>(3 * 17 + 2)) << "no offset on a master map";
}

// Three particles over five frames on a standard map at (10, 0) seen from a
// viewport at (4, 0): one runs off the right and bottom edges, one rises
// under gravity, one waits a frame and runs off the left edge.
TEST_F(ParticleTest, GoldenThreeParticlesOverFiveFramesWithClipping) {
    world.AddMap("board", ParticleMapKind::Standard, 10, 0);
    world.viewX = 4;
    // Init runs for the particles in order, so this counter gives each one its own role.
    int index = 0;
    updateFn = [](Particle&) {};
    ParticleSystem* s = Make(3, [&](Particle& p) {
        p.SetLife(10);
        switch (index++) {
            case 0:
                p.SetColors(0x0000FF, 0x0000FF);
                p.SetSize(2);
                p.SetAngle(0);
                p.SetSpeed(3);
                break;
            case 1:
                p.SetColors(0x00FF00, 0x00FF00);
                p.SetAngle(90);
                p.SetSpeed(2);
                break;
            default:
                p.SetColors(0xFF0000, 0xFF0000);
                p.SetSize(3);
                p.SetAngle(0);
                p.SetSpeed(-4);
                p.SetDelay(1);
                break;
        }
    });
    s->SetMap("board");
    // On screen the system's origin is x = 0 + 10 - 4 = 6 and y = 8. Particle A moves 3 per frame,
    // so in frame 4 its left column is 6 + 9 = 15 and the second one is cut off at the edge. C
    // waits one frame, then starts at column 6 and moves 4 to the left, which leaves just column 0
    // of its three columns in frame 4.
    s->SetPosition(0, 8);
    s->SetGravity(0.5f);
    // Where boxes overlap, the later particle is on top: in frame 1 the B pixel covers a corner of
    // A. Gravity adds 0.25 * t * t to the screen y, so B, rising 2 per frame, slows down and
    // stands in row 4 in both frames 4 and 5.
    const char* frames[5] = {
        "................\n"
        "................\n"
        "................\n"
        "................\n"
        "................\n"
        "................\n"
        "................\n"
        "................\n"
        "......BA........\n"
        "......AA........\n"
        "................\n"
        "................\n",

        "................\n"
        "................\n"
        "................\n"
        "................\n"
        "................\n"
        "................\n"
        "......B.........\n"
        "................\n"
        "......CCCAA.....\n"
        "......CCCAA.....\n"
        "......CCC.......\n"
        "................\n",

        "................\n"
        "................\n"
        "................\n"
        "................\n"
        "................\n"
        "......B.........\n"
        "................\n"
        "................\n"
        "..CCC...........\n"
        "..CCC.......AA..\n"
        "..CCC.......AA..\n"
        "................\n",

        "................\n"
        "................\n"
        "................\n"
        "................\n"
        "......B.........\n"
        "................\n"
        "................\n"
        "................\n"
        "................\n"
        "C...............\n"
        "C..............A\n"
        "C..............A\n",

        "................\n"
        "................\n"
        "................\n"
        "................\n"
        "......B.........\n"
        "................\n"
        "................\n"
        "................\n"
        "................\n"
        "................\n"
        "................\n"
        "................\n",
    };
    for (int f = 0; f < 5; ++f) {
        world.screen.Fill(0);
        UpdateParticleSystems(world.systems, world.FindMapByName("board"));
        EXPECT_EQ(world.Picture(), frames[f]) << "frame " << (f + 1);
    }
    EXPECT_EQ(world.locks, 5) << "one lock of the back buffer per system and frame";
}

// A particle flying right into a wall: the test looks ahead along this
// frame's move from where the particle now is; without bounces it stops at
// the sample that touches the wall (a segment) or the one before (a circle).
TEST_F(ParticleTest, CollisionsStopParticlesAtTheWall) {
    struct Case {
        bool circle;
        float expectX;
    };
    const Case cases[] = {{false, 15.0f}, {true, 14.0f}};
    for (const Case& c : cases) {
        // Both cases share one world, so the system and the shape of the case before must go;
        // otherwise the segment would still stop the particle meant for the circle.
        world.systems.Clear();
        map->cells.clear();
        ParticleShape shape;
        if (c.circle) {
            shape.isCircle = true;
            shape.centreX = 22;  // left edge of the circle at x = 17
            shape.centreY = 10.5f;
            shape.radius = 5;
        } else {
            // The particle flies right, against the wall's normal, which points left.
            shape.x1 = shape.x2 = 17;  // a wall facing left
            shape.y1 = 0;
            shape.y2 = 40;
            shape.normalX = -1;
        }
        map->cells[{0, 0}].push_back(shape);
        updateFn = [](Particle&) {};
        ParticleSystem* s = Make(1, [](Particle& p) {
            p.SetLife(50);
            p.SetAngle(0);
            p.SetSpeed(4);
            p.SetCollidesWithMap(1);
            p.SetSize(2);
        });
        s->SetPosition(0, 10);  // map y 10 (the particle's y is 0)
        // x: 0, 4, 8, 12; from 12 the move of 4 (box 12..14) is sampled at
        // quarters: the sample at 0.75 (box 15..17) touches x = 17.
        for (int f = 0; f < 3; ++f) Frame();
        EXPECT_EQ(s->particles[0].stopped, 0);
        Frame();
        const Particle& p = s->particles[0];
        EXPECT_FLOAT_EQ(p.x, c.expectX) << (c.circle ? "circle" : "segment");
        EXPECT_EQ(p.stopped, 1);
        EXPECT_FLOAT_EQ(p.speed, 0);
        // The start point moves to where the particle stopped, and with a speed of 0 later frames
        // compute the same place again.
        EXPECT_FLOAT_EQ(p.startX, c.expectX);
        for (int f = 0; f < 3; ++f) Frame();
        EXPECT_FLOAT_EQ(s->particles[0].x, c.expectX) << "it stays";
    }
    // The cells visited are the box's, one wider where the grid allows.
    world.visitedCells.clear();
    // A stopped particle still looks up its cells. Its box lies in cell (0, 0); one cell more on
    // each side would start at -1, so the range is cut to columns and rows 0 to 1, visited column
    // by column.
    Frame();
    EXPECT_EQ(world.visitedCells, (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
}

// The particle starts above the map and heads down at 45 degrees, moving about 2.8 pixels down per
// frame, so it meets the floor at y 30 well within the limit of 20 frames. Reflection turns the
// angle from -45 to 45 degrees, and the bounce loss of 1 takes the speed from 4 to 3.
TEST_F(ParticleTest, BouncesReflectOffAFloorAndLoseSpeed) {
    ParticleShape floor;
    floor.x1 = 0;
    floor.x2 = 200;
    floor.y1 = floor.y2 = 30;
    floor.normalY = -1;  // facing up
    // The floor spans several cells and must be in each column it crosses, as the lookup sees just
    // the cells near the particle.
    for (int c = 0; c < 5; ++c) map->cells[{c, 0}].push_back(floor);
    updateFn = [](Particle&) {};
    ParticleSystem* s = Make(1, [](Particle& p) {
        p.SetLife(100);
        p.SetAngle(-45);
        p.SetSpeed(4);
        p.SetCollidesWithMap(1);
        p.SetBounces(1);
        p.SetBounceLoss(1);
    });
    s->SetPosition(10, -10);
    bool bounced = false;
    for (int f = 0; f < 20 && !bounced; ++f) {
        Frame();
        const Particle& p = s->particles[0];
        ASSERT_FALSE(std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.angle));
        // The sine is negative on the way down, so the first positive value marks the frame of the
        // bounce.
        if (p.sinAngle > 0) bounced = true;
    }
    ASSERT_TRUE(bounced);
    const Particle& p = s->particles[0];
    // SetAngle takes degrees but the field holds radians, hence the factor.
    EXPECT_NEAR(p.angle, 45 * 0.017452778f, 1e-3);
    EXPECT_NEAR(p.speed, 3.0f, 1e-4);
    // The clock of the path starts again at the bounce, so it reads 1 here and not the number of
    // frames flown.
    EXPECT_FLOAT_EQ(p.time, 1.0f);
    EXPECT_LE(p.boxBottom, 30.0f + 4);
}

// Pins down the byte layout of a saved system, then loads the bytes back and loads damaged
// versions. The layout is a particle count, records of 172 bytes, the map reference, the name with
// its length, and the system's own fields. Adding a field or reordering them breaks the size and
// offset checks.
TEST_F(ParticleTest, SaveRecordsAreWrittenFieldByFieldAndLoadBounded) {
    updateFn = [](Particle&) {};
    ParticleSystem* s = Make(2, [](Particle& p) {
        p.SetLife(9);
        p.SetColors(0x123456, 0x654321);
        p.SetAngle(30);
        p.SetSpeed(1.5f);
        p.SetDelay(2);
    });
    s->SetGravity(0.25f);
    s->SetFrozen(1);
    s->SetPosition(5, 6);
    s->particles[1].bounces = 1;
    // With no map the reference is written as zeros, which leaves room for putting in an index
    // below.
    s->SetMapObject(nullptr);
    const std::string path = ::testing::TempDir() + "particles.bin";
    {
        Stream w(path.c_str(), 1);
        s->Save(w);
        ASSERT_TRUE(w.Close());
    }
    Stream in(path.c_str(), 0);
    ASSERT_EQ(in.Size(), 4u + 2 * 172 + 4 + (4 + 2) + 12 + 2 + 4 + 1 + 8);
    // The owner and the bytes without meaning are zeros.
    std::vector<std::uint8_t> bytes(in.Size());
    in.ReadBytes(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    for (int off : {0, 1, 2, 3, 129, 130, 131, 151, 160, 171}) EXPECT_EQ(bytes[4 + off], 0) << off;
    // This is byte 149 of the second record, after the leading count and the first record; it
    // holds the bounces value set above.
    EXPECT_EQ(bytes[4 + 172 + 149], 1);

    // The map reference goes through the world's reader, which in this
    // world takes an index: "map 1".
    bytes[4 + 2 * 172] = 1;
    auto back = std::make_unique<ParticleSystem>();
    auto mem = Stream::FromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    back->Load(*mem);
    EXPECT_EQ(back->GetMap(), &map->object);
    EXPECT_FALSE(mem->Failed());
    ASSERT_EQ(back->particles.size(), 2u);
    // Owner pointers are saved as zeros, so Load has to set them to the new system. The update
    // function is likewise found again through its table index.
    EXPECT_EQ(back->particles[0].owner, back.get());
    EXPECT_EQ(back->particles[1].bounces, 1);
    EXPECT_FLOAT_EQ(back->particles[0].speed, 1.5f);
    EXPECT_EQ(back->particles[0].endColour, 0x654321u);
    EXPECT_EQ(back->name.str(), "ps");
    EXPECT_FLOAT_EQ(back->gravity, 0.25f);
    EXPECT_EQ(back->frozen, 1);
    EXPECT_EQ(back->updateFunction, &UpdateEntry);
    EXPECT_EQ(back->count, 2u);

    // A count that the data cannot hold fails the load and leaves nothing, as
    // does a system count that disagrees with the records.
    std::vector<std::uint8_t> huge = bytes;
    // Sets the highest byte of the leading count, which becomes 0x7F000002 records. Load must
    // refuse this before reserving room for them.
    huge[3] = 0x7F;
    auto bad = Stream::FromMemory(huge.data(), static_cast<std::uint32_t>(huge.size()));
    ParticleSystem b2;
    b2.Load(*bad);
    EXPECT_TRUE(bad->Failed());
    EXPECT_TRUE(b2.particles.empty());

    std::vector<std::uint8_t> miscount = bytes;
    // The system's own count is followed by 1 + 8 bytes and is 4 bytes long itself, so it begins
    // 13 before the end. It now says 9 while the data holds two records.
    const std::size_t countAt = bytes.size() - 13;
    miscount[countAt] = 9;
    auto mc = Stream::FromMemory(miscount.data(), static_cast<std::uint32_t>(miscount.size()));
    ParticleSystem b3;
    b3.Load(*mc);
    EXPECT_TRUE(mc->Failed());
    EXPECT_TRUE(b3.particles.empty());
}

// A box of 0xFFFFFFFF pixels starting at -100 covers the screen completely, so the picture is
// nothing but A. The box has to be cut to the screen before its pixels are walked, and its far
// edge must not overflow. The second particle brings NaN and huge values into the position and the
// grid lookup, which must still come to an end.
TEST_F(ParticleTest, HugeSizesAndWildPositionsFromASaveDrawOnlyOnTheScreen) {
    updateFn = [](Particle&) {};
    ParticleSystem* s = Make(2, [](Particle& p) {
        p.SetLife(1000);
        p.SetColors(0x0000FF, 0x0000FF);
    });
    s->particles[0].size = 0xFFFFFFFFu;
    s->particles[0].startX = -100;
    s->particles[1].startX = NAN;
    s->particles[1].startY = 1e30f;
    s->particles[1].collidesWithMap = 1;
    s->particles[1].velocityX = 1e38f;
    Frame();
    EXPECT_EQ(world.Picture().find_first_not_of("A\n"), std::string::npos) << world.Picture();
}

}  // namespace

// The default world reaches the level's real maps: lookup by name, world
// position, the grid and its shapes, and map references in saves.
#include "engine/world/Map.h"
#include "tests/world/FakeMapServices.h"

namespace {

// Overrides nothing but the list of systems, so lookups of maps, grids and shapes go to the base
// class and from there to the real maps.
class LevelOnly : public ParticleWorld {
public:
    LevelOnly() { SetParticleWorld(this); }
    ~LevelOnly() override { SetParticleWorld(nullptr); }
    NodeList* CurrentParticleSystems() override { return &systems; }
    NodeList systems;
};

TEST(ParticleMapTest, RealMapsStopParticlesAndTravelInSaves) {
    FakeMapServices env;
    env.AddBitmap("WALLS", 256, 256);
    env.worldWidth = 4000;
    auto* map = new Map("walls", "WALLS", kMapStandard, 0, 1000, 0, 0, 0, 0, 640, 480);
    map->SetCellSize(64);
    map->AddCollisionSegment(CollisionSegment(17, 0, 17, 40, 1, 0, 0));  // facing left
    env.maps.PushFront(map);
    LevelOnly level;
    BehaviorFunctionTable = AllocateFunctionTable<BehaviorFunction>(2);
    // A system needs an update function to run at all. The forwarded function is empty in this
    // test, so the entry does nothing. Init index -1 means none, and the particle is therefore set
    // up by hand below.
    BehaviorFunctionTable[1] = &UpdateEntry;
    BehaviorFunctionLastIndex = 1;

    auto* s = new ParticleSystem(1, -1, 1);
    level.systems.PushFront(s);
    s->SetPosition(5, 10);
    s->SetMap("walls");
    EXPECT_EQ(s->GetMap(), map);
    EXPECT_FLOAT_EQ(s->x, -995);
    EXPECT_FLOAT_EQ(s->GetWorldX(), 5);
    // From here the position is relative to the map at world x 1000. The flight is the one of the
    // faked segment case: x 0, 4, 8, 12, and then a stop at 15, where the box of 2 touches the
    // wall at 17.
    s->SetPosition(0, 10);
    Particle& p = s->particles[0];
    p.SetLife(50);
    p.SetSpeed(4);
    p.SetCollidesWithMap(1);
    p.SetSize(2);
    for (int f = 0; f < 4; ++f) UpdateParticleSystems(level.systems, map);
    EXPECT_FLOAT_EQ(s->particles[0].x, 15.0f);
    EXPECT_EQ(s->particles[0].stopped, 1);

    // Saved with the level's maps, the reference comes back as the same map;
    // a reference to an object that is not a map fails the load.
    const std::string path = ::testing::TempDir() + "particles_map.bin";
    {
        Stream w(path.c_str(), 1);
        // The list is written before the system that refers to one of its maps, and loading
        // follows the same order, so the reference resolves to the map just loaded.
        env.maps.Save(w);
        s->Save(w);
        ASSERT_TRUE(w.Close());
    }
    Stream in(path.c_str(), 0);
    NodeList maps;
    LoadListOf<Map>(maps, in);
    ParticleSystem back;
    back.Load(in);
    ASSERT_FALSE(in.Failed());
    EXPECT_EQ(back.GetMap(), maps.First());

    {
        Stream w(path.c_str(), 1);
        NodeList decoys;
        auto* decoy = new ParticleSystem(0, -1, -1);
        decoys.PushFront(decoy);
        decoys.Save(w);
        ParticleSystem other(0, -1, -1);
        other.SetMapObject(decoy);  // a system where a map should be
        other.Save(w);
        ASSERT_TRUE(w.Close());
    }
    Stream bad(path.c_str(), 0);
    NodeList decoys;
    LoadListOf<ParticleSystem>(decoys, bad);
    ParticleSystem rejected;
    // The reference leads to an object that does exist in the file but is a particle system. Load
    // checks the type, fails the stream and leaves the map null.
    rejected.Load(bad);
    EXPECT_TRUE(bad.Failed());
    EXPECT_EQ(rejected.GetMap(), nullptr);
    {
        Stream w(path.c_str(), 1);
        ParticleSystem dangling(0, -1, -1);
        dangling.SetMapObject(map);  // a map that no list of the file holds
        dangling.Save(w);
        ASSERT_TRUE(w.Close());
    }
    Stream lone(path.c_str(), 0);
    ParticleSystem orphan;
    // Here the load itself succeeds, so Failed is not enough to catch this case; the caller has to
    // ask for EveryObjectOwned after reading.
    orphan.Load(lone);
    EXPECT_FALSE(lone.Failed());
    EXPECT_FALSE(lone.EveryObjectOwned()) << "a map only this record holds has no owner: the record is refused";

    // The systems are destroyed before the table is freed, and the globals are reset so that later
    // tests do not find a freed table.
    level.systems.Clear();
    FreeFunctionTable(BehaviorFunctionTable);
    BehaviorFunctionTable = nullptr;
    BehaviorFunctionLastIndex = -1;
}

}  // namespace
