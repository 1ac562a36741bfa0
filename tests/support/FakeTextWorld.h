/*
 * Each fake installs itself as the engine's global service when built and takes itself out when
 * destroyed, so it has to stay alive while engine code runs. Tests set the public fields as the
 * engine's input and read back what the calls left there: lines drawn, texts on a map, plays of a
 * sound. A map travels through the interface as an opaque Map pointer that is really a FakeMap
 * under a cast.
 */
#pragma once
// A world for text tests: a level Variable list, maps, a viewport, an optional
// back buffer, recorded debug lines, sprites' hot points and scripted input;
// and an audio service with named sounds that counts plays.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/AudioServices.h"
#include "engine/core/Node.h"
#include "engine/core/TextWorld.h"
#include "engine/core/Variable.h"
#include "engine/platform/Clock.h"

// AsMap only relabels the address: the result is good for handing back to the world's own methods,
// which cast it to FakeMap again, and not for reading as a Map.
struct FakeMap {
    std::string name;
    std::int32_t width = 0, height = 0;
    float worldX = 0, worldY = 0;
    std::int32_t viewportX = 0, viewportY = 0;
    float parallaxX = 0.5f, parallaxY = 0.5f;
    std::vector<Variable*> texts;
    Map* AsMap() { return reinterpret_cast<Map*>(this); }
};

struct WorldLine {
    float x0, y0, x1, y1;
    platform::Colorref colour;
    bool operator==(const WorldLine&) const = default;
};

class FakeTextWorld : public TextWorld {
public:
    // The old world is taken in the initializer list, before the body replaces it.
    FakeTextWorld() : previous_(GetTextWorld()) {
        SetTextWorld(this);
        platform::SetClock(&clock);
    }
    // The world installed before (the engine's, at start-up) comes back.
    ~FakeTextWorld() override {
        SetTextWorld(&previous_);
        // The clock is cleared while the member still exists; a clock set earlier is not restored.
        platform::SetClock(nullptr);
    }

    FakeMap& AddMap(const std::string& name, std::int32_t w, std::int32_t h) {
        // Each map has its own allocation, so the returned reference and its Map pointer stay
        // valid as more maps are added.
        maps.push_back(std::make_unique<FakeMap>());
        maps.back()->name = name;
        maps.back()->width = w;
        maps.back()->height = h;
        return *maps.back();
    }
    void UseBackSurface(std::int32_t w = 320, std::int32_t h = 240) { surface = std::make_unique<platform::Surface>(w, h); }

    NodeList* LevelVariables() override { return hasLevel ? &variables : nullptr; }
    Map* FindMapByName(const char* name) override {
        // The name has to be non-null; of several maps with one name the first added wins.
        for (auto& m : maps)
            if (m->name == name) return m->AsMap();
        return nullptr;
    }
    static FakeMap* Of(const Map* m) { return reinterpret_cast<FakeMap*>(const_cast<Map*>(m)); }
    const char* MapName(const Map* m) override { return Of(m)->name.c_str(); }
    std::int32_t MapWidth(const Map* m) override { return Of(m)->width; }
    std::int32_t MapHeight(const Map* m) override { return Of(m)->height; }
    float MapWorldX(const Map* m) override { return Of(m)->worldX; }
    float MapWorldY(const Map* m) override { return Of(m)->worldY; }
    std::int32_t MapViewportX(const Map* m) override { return Of(m)->viewportX; }
    std::int32_t MapViewportY(const Map* m) override { return Of(m)->viewportY; }
    void SetMapParallax(Map* m, float x, float y) override {
        Of(m)->parallaxX = x;
        Of(m)->parallaxY = y;
    }
    void AddMapText(Map* m, Variable* v) override { Of(m)->texts.push_back(v); }
    void ResetMapTextLists() override {
        for (auto& m : maps) m->texts.clear();
    }
    float ViewportX() override { return viewportX; }
    float ViewportY() override { return viewportY; }
    Rect ViewRect() override { return viewRect; }
    std::int32_t ScreenWidth() override { return 1024; }
    std::int32_t ScreenHeight() override { return 768; }
    platform::Surface* BackSurface() override { return surface.get(); }
    void DrawWorldLine(float x0, float y0, float x1, float y1, platform::Colorref c) override {
        lines.push_back(WorldLine{x0, y0, x1, y1, c});
    }
    bool SpriteHotPoint(const Sprite* s, std::int32_t hotPoint, float* x, float* y) override {
        auto it = hotPoints.find({s, hotPoint});
        // A missing pair leaves x and y as the caller set them. The sprite serves only as a key
        // and is not read.
        if (it == hotPoints.end()) return false;
        *x = it->second.first;
        *y = it->second.second;
        return true;
    }
    bool IsCursorVisible() override { return cursorVisible; }
    float MouseWorldX() override { return mouseX; }
    float MouseWorldY() override { return mouseY; }
    bool IsMouseButtonDown(std::int32_t) override { return buttonDown; }
    bool WasMouseButtonPressed(std::int32_t) override { return buttonPressed; }
    // Keys held and keys just pressed are separate sets that nothing here empties: a test clears
    // keysPressed itself to end a press.
    bool IsKeyDown(std::uint8_t k) override { return keysDown.count(k) != 0; }
    bool WasKeyPressed(std::uint8_t k) override { return keysPressed.count(k) != 0; }

    platform::FakeClock clock{0, 1234567};
    bool hasLevel = true;
    NodeList variables;
    std::vector<std::unique_ptr<FakeMap>> maps;
    float viewportX = 0, viewportY = 0;
    Rect viewRect{0, 0, 1024, 768};
    std::unique_ptr<platform::Surface> surface;
    std::vector<WorldLine> lines;
    std::map<std::pair<const Sprite*, std::int32_t>, std::pair<float, float>> hotPoints;
    bool cursorVisible = true;
    // Starts left of and above the default view, so a test has to move the mouse to point at
    // something inside it.
    float mouseX = -100, mouseY = -100;
    bool buttonDown = false, buttonPressed = false;
    std::set<std::uint8_t> keysDown, keysPressed;

private:
    TextWorld& previous_;
};

// Has no content: a sound is known by its address alone, and FakeAudio keeps the name beside it.
class FakeSound : public node {};

class FakeAudio : public AudioServices {
public:
    FakeAudio() { SetAudioServices(this); }
    ~FakeAudio() override { SetAudioServices(nullptr); }
    FakeSound* Add(const std::string& name) {
        sounds.push_back({name, std::make_unique<FakeSound>()});
        return sounds.back().second.get();
    }
    node* FindSoundByName(const char* name) override {
        for (auto& [n, s] : sounds)
            if (name && n == name) return s.get();
        return nullptr;
    }
    // A null sound is counted as well, under the null key, so TotalPlays includes it.
    void PlaySound(node* sound) override { ++plays[sound]; }
    const char* SoundName(const node* sound) override {
        for (auto& [n, s] : sounds)
            if (s.get() == sound) return n.c_str();
        return "";
    }
    int TotalPlays() const {
        int n = 0;
        for (auto& [s, c] : plays) n += c;
        return n;
    }
    std::vector<std::pair<std::string, std::unique_ptr<FakeSound>>> sounds;
    std::map<const node*, int> plays;
};

// Every character 8 pixels wide and 10 high: layouts that can be worked out by hand.
inline void UseFixedMetrics(Variable& v, std::int32_t width = 8, std::int32_t height = 10) {
    for (auto& e : v.charExtents) e = platform::TextSize{width, height};
}

// A text of the given type in a frame, with fixed metrics and a value.
inline void MakeText(Variable& v, std::uint32_t type, Rect frame, const char* value) {
    v.SetDisplayType(type);
    v.SetFrame(frame.left, frame.top, frame.right, frame.bottom);
    UseFixedMetrics(v);
    // Null leaves the variable's value as it was; otherwise the string goes in last, after type,
    // frame and metrics.
    if (value) v.SetString(value);
}
