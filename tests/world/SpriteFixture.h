/*
 * SpriteTest owns the fakes and installs them as the global sprite world, map services and audio
 * services, so engine code that asks for those reaches the test's objects. A test fills the level
 * through Add, AddMap, AddAlarm and Graphics, runs engine code, then reads what the fakes
 * recorded, such as lines, circles, played sounds and removed sprites. The graphics and
 * behaviour-function tables are global too, so the fixture sets them up and clears them around
 * each test.
 */
#pragma once
// A fake level for sprite tests: 16 display lists, real maps with alarms, a
// viewport, a back buffer, recorded debug drawing and played sounds, and a
// small behaviour-function table.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/AudioServices.h"
#include "engine/core/Behavior.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Node.h"
#include "engine/core/Stream.h"
#include "engine/core/Variable.h"
#include "engine/platform/Surface.h"
#include "engine/world/Alarm.h"
#include "engine/world/Map.h"
#include "engine/world/MapServices.h"
#include "engine/world/Sprite.h"
#include "engine/world/SpriteData.h"
#include "engine/world/SpriteWorld.h"

class FakeSoundPlayer : public AudioServices {
public:
    // Records the pointer only; the recorder does not own the sound.
    void PlaySound(node* sound) override { played.push_back(sound); }
    std::vector<node*> played;
};

// The level's maps, for FindMapByName.
class FakeMaps : public MapServices {
public:
    NodeList* LevelMaps() override { return &maps; }
    NodeList maps;
};

class FakeLevel : public SpriteWorld {
public:
    // The index is not checked, so it must lie between 0 and kDisplayListCount - 1. With hasLevel
    // false the result is null.
    NodeList* DisplayList(std::int32_t i) override { return hasLevel ? &lists[i] : nullptr; }
    // Takes over the sprite: one that is refused, for lack of a level or a list number out of
    // range, is deleted here, so the caller must drop its pointer. Ids start at 1 because the
    // counter is raised first. The latest sprite marked as main character wins.
    bool AddSprite(Sprite* s) override {
        if (!hasLevel || s->displayList < 0 || s->displayList >= kDisplayListCount) {
            delete s;
            return false;
        }
        s->SetId(++lastId);
        InsertSpriteByPriority(lists[s->displayList], s);
        if (s->mainCharacter) mainCharacter = s;
        return true;
    }
    void SetMainCharacter(Sprite* s) override { mainCharacter = s; }
    Sprite* GetMainCharacter() override { return mainCharacter; }
    void SpriteRemoved(Sprite* s) override { removed.push_back(s); }

    float ViewportX() override { return viewX; }
    float ViewportY() override { return viewY; }
    std::int32_t ViewWidth() override { return viewWidth; }
    std::int32_t ViewHeight() override { return viewHeight; }
    bool IsInactive() override { return inactive; }
    platform::Surface* BackSurface() override { return back.get(); }
    void DrawLine(float x1, float y1, float x2, float y2, std::uint32_t c) override {
        lines.push_back({x1, y1, x2, y2, c});
    }
    void DrawCircle(float x, float y, float r, std::uint32_t c) override { circles.push_back({x, y, r, c}); }

    // A sprite added like the scene reader does (a copy of a template).
    Sprite* Add(const char* name, std::int32_t list = 0, std::uint32_t priority = 0) {
        Sprite t;
        t.SetName(name);
        t.SetDisplayList(list);
        t.SetPriority(priority);
        auto* s = new Sprite(t);
        // After a refusal s has already been deleted, so null is returned instead.
        return AddSprite(s) ? s : nullptr;
    }

    struct Line {
        float x1, y1, x2, y2;
        std::uint32_t colour;
    };
    struct Circle {
        float x, y, r;
        std::uint32_t colour;
    };

    bool hasLevel = true;
    NodeList lists[kDisplayListCount];
    std::uint32_t lastId = 0;
    Sprite* mainCharacter = nullptr;
    std::vector<Sprite*> removed;
    float viewX = 0, viewY = 0;
    std::int32_t viewWidth = 1024, viewHeight = 768;
    bool inactive = false;
    // Null until a test creates a surface, and BackSurface then returns null as well.
    std::unique_ptr<platform::Surface> back;
    std::vector<Line> lines;
    std::vector<Circle> circles;
};

// Installs a fake level, its maps, a sound recorder, four behaviour functions
// and an empty graphics table.
class SpriteTest : public testing::Test {
protected:
    // The four functions do nothing, which makes indices 0 to 3 valid to call. The last index must
    // stay one below the allocated size.
    SpriteTest() {
        EmptySpriteDataTable();
        BehaviorFunctionTable = AllocateFunctionTable<BehaviorFunction>(4);
        BehaviorFunctionLastIndex = 3;
        for (int i = 0; i < 4; ++i) BehaviorFunctionTable[i] = [](node*) {};
        SetSpriteWorld(&level);
        SetMapServices(&maps);
        SetAudioServices(&sounds);
    }
    // Sprites and maps are cleared while the services are still installed, so code that runs
    // during the clearing still finds the fakes. DummySprite is global, and its map pointer is
    // reset so that it cannot carry one of these maps into the next test.
    ~SpriteTest() override {
        for (auto& l : level.lists) l.Clear();
        maps.maps.Clear();
        DummySprite.map = nullptr;
        SetAudioServices(nullptr);
        SetMapServices(nullptr);
        SetSpriteWorld(nullptr);
        FreeFunctionTable(BehaviorFunctionTable);
        BehaviorFunctionTable = nullptr;
        BehaviorFunctionLastIndex = -1;
        EmptySpriteDataTable();
    }

    Map* AddMap(const char* name, std::uint32_t kind, float wx, float wy) {
        auto* m = new Map();
        m->name = name;
        m->kind = kind;
        m->worldX = wx;
        m->worldY = wy;
        // Inserting before the end appends, so the maps keep the order in which they were added.
        maps.maps.InsertBefore(m, maps.maps.End());
        return m;
    }
    static Alarm* AddAlarm(Map* m, const char* name) {
        auto* a = new Alarm();
        a->SetName(name);
        m->AddAlarm(a);
        return a;
    }

    // Entry e gets one animation per list of (delay) values, frames of w x h
    // with the given plain hot spot.
    static void Graphics(std::int32_t e, const std::vector<std::vector<std::int32_t>>& delays,
                         std::int32_t w = 32, std::int32_t h = 32, float hx = 0, float hy = 0) {
        SpriteData& d = SpriteDataTable[e];
        // The counts are set before indexing, because they create the animations and frames that
        // are filled here. Delays {{5, 5}, {3}} give two animations, the first with two frames and
        // the second with one. Mirrored hot spots are not computed.
        d.SetAnimationCount(static_cast<std::int32_t>(delays.size()));
        for (std::size_t a = 0; a < delays.size(); ++a) {
            d.animations[a]->SetFrameCount(static_cast<std::int32_t>(delays[a].size()));
            for (std::size_t f = 0; f < delays[a].size(); ++f) {
                Frame& fr = *d.animations[a]->frames[f];
                fr.delay = delays[a][f];
                fr.width = w;
                fr.height = h;
                fr.hotSpotX[kHotSpotPlain] = hx;
                fr.hotSpotY[kHotSpotPlain] = hy;
            }
        }
    }

    FakeLevel level;
    FakeMaps maps;
    FakeSoundPlayer sounds;
};
