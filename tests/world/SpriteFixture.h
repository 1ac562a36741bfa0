#pragma once
// A fake level for sprite tests: 16 display lists, named maps with alarms, a
// viewport, a back buffer, recorded debug drawing and played sounds; and
// small stand-ins for the behaviour, variable and user-data classes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioServices.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Node.h"
#include "engine/core/Stream.h"
#include "engine/platform/Surface.h"
#include "engine/world/Sprite.h"
#include "engine/world/SpriteData.h"
#include "engine/world/SpriteWorld.h"

// A behaviour stand-in: one saved number.
class TestBehavior : public node {
    KEL_DECLARE_CLASS(TestBehavior)
public:
    void Save(Stream& s) const override { s.WriteU32(value); }
    void Load(Stream& s) override { s.ReadU32(&value); }
    std::uint32_t value = 0;
};

// A local-variable stand-in: one saved number.
class TestVariable : public node {
    KEL_DECLARE_CLASS(TestVariable)
public:
    void Save(Stream& s) const override { s.WriteU32(value); }
    void Load(Stream& s) override { s.ReadU32(&value); }
    node* Clone() const override { return new TestVariable(*this); }
    std::uint32_t value = 0;
};

// A saved object standing in for maps, alarms, traversers and user data.
class TestThing : public node {
    KEL_DECLARE_CLASS(TestThing)
public:
    void Save(Stream& s) const override { s.WriteU32(value); }
    void Load(Stream& s) override { s.ReadU32(&value); }
    node* Clone() const override { return new TestThing(*this); }
    std::uint32_t value = 0;
};

struct FakeMap {
    std::string name;
    std::int32_t kind = 1;
    float worldX = 0, worldY = 0;
    TestThing node;  // what the map is saved as
    std::vector<std::pair<std::string, ::node*>> alarms;
};

class FakeSoundPlayer : public AudioServices {
public:
    void PlaySound(node* sound) override { played.push_back(sound); }
    std::vector<node*> played;
};

class FakeLevel : public SpriteWorld {
public:
    NodeList* DisplayList(std::int32_t i) override { return hasLevel ? &lists[i] : nullptr; }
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

    Map* FindMapByName(const char* name) override {
        for (auto& m : maps)
            if (m->name == name) return AsMap(m.get());
        return nullptr;
    }
    std::int32_t MapKind(const Map* m) override { return Of(m)->kind; }
    float MapPositionX(const Map* m) override { return Of(m)->worldX; }
    float MapPositionY(const Map* m) override { return Of(m)->worldY; }
    float MapWorldX(const Map* m) override { return Of(m)->kind == 1 ? Of(m)->worldX : 0; }
    float MapWorldY(const Map* m) override { return Of(m)->kind == 1 ? Of(m)->worldY : 0; }
    node* FindAlarm(Map* m, const char* name) override {
        for (auto& [n, a] : Of(m)->alarms)
            if (n == name) return a;
        return nullptr;
    }
    Map* GetDummyMap() override { return AsMap(&dummyMap); }
    node* MapAsNode(Map* m) override { return &Of(m)->node; }
    Map* NodeAsMap(node* n) override {
        for (auto& m : maps)
            if (&m->node == n) return AsMap(m.get());
        loadedMapNodes.push_back(n);
        return nullptr;
    }
    const char* MapClassName() override { return "TestThing"; }
    const char* AlarmClassName() override { return "TestThing"; }
    const char* PathTraverserClassName() override { return "TestThing"; }

    node* MakeBehavior() override { return new TestBehavior(); }
    node* MakeVariable() override { return new TestVariable(); }
    void AssignBehavior(node& to, const node& from) override {
        static_cast<TestBehavior&>(to).value = static_cast<const TestBehavior&>(from).value;
    }
    void AssignVariable(node& to, const node& from) override {
        static_cast<TestVariable&>(to).value = static_cast<const TestVariable&>(from).value;
    }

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
    bool HasMouse() override { return hasMouse; }
    std::int32_t MouseWorldX() override { return 321; }
    std::int32_t MouseWorldY() override { return 123; }

    FakeMap* AddMap(const std::string& name, std::int32_t kind, float wx, float wy) {
        maps.push_back(std::make_unique<FakeMap>());
        maps.back()->name = name;
        maps.back()->kind = kind;
        maps.back()->worldX = wx;
        maps.back()->worldY = wy;
        return maps.back().get();
    }
    static Map* AsMap(FakeMap* m) { return reinterpret_cast<Map*>(m); }
    static FakeMap* Of(const Map* m) { return reinterpret_cast<FakeMap*>(const_cast<Map*>(m)); }

    // A sprite added like the scene reader does (a copy of a template).
    Sprite* Add(const char* name, std::int32_t list = 0, std::uint32_t priority = 0) {
        Sprite t;
        t.SetName(name);
        t.SetDisplayList(list);
        t.SetPriority(priority);
        auto* s = new Sprite(t);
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
    std::vector<std::unique_ptr<FakeMap>> maps;
    FakeMap dummyMap;
    std::vector<node*> loadedMapNodes;
    float viewX = 0, viewY = 0;
    std::int32_t viewWidth = 1024, viewHeight = 768;
    bool inactive = false;
    std::unique_ptr<platform::Surface> back;
    std::vector<Line> lines;
    std::vector<Circle> circles;
    bool hasMouse = false;
};

// Installs a fake level, a sound recorder and an empty graphics table.
class SpriteTest : public testing::Test {
protected:
    SpriteTest() {
        EmptySpriteDataTable();
        SetSpriteWorld(&level);
        SetAudioServices(&sounds);
    }
    ~SpriteTest() override {
        for (auto& l : level.lists) l.Clear();
        DummySprite.map = nullptr;
        SetAudioServices(nullptr);
        SetSpriteWorld(nullptr);
        EmptySpriteDataTable();
    }

    // Entry e gets one animation per list of (delay) values, frames of w x h
    // with the given plain hot spot.
    static void Graphics(std::int32_t e, const std::vector<std::vector<std::int32_t>>& delays,
                         std::int32_t w = 32, std::int32_t h = 32, float hx = 0, float hy = 0) {
        SpriteData& d = SpriteDataTable[e];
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
    FakeSoundPlayer sounds;
};
