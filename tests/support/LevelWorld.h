/*
 * Installed owns one adapter of each kind and puts them in the engine's global service slots for
 * as long as it lives. The sprite, map, text and particle adapters look at CurrentLevel when they
 * are called, so a test can change levels without installing again, and with no level they answer
 * null, zero or an empty name. Sounds created by sprites and calls to the audio service go into
 * one log, which keeps their relative order. MasterMapLevel then supplies a small level for these
 * adapters to serve, so it is meant to be called while an Installed exists.
 */
#pragma once
// The services that join sprites, maps, texts and particles to CurrentLevel,
// its display lists, maps, variables and viewport, for tests that run whole
// levels: scene files read into a level, frames run over it. Bitmaps come
// from a table of solid surfaces by name; the back buffer is the display's
// BackSurface; sounds and music are logged.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/AudioServices.h"
#include "engine/core/Variable.h"
#include "engine/frame/display/Display.h"
#include "engine/frame/Frame.h"
#include "engine/platform/Surface.h"
#include "engine/world/BitmapCache.h"
#include "engine/world/GameNode.h"
#include "engine/world/LevelHooks.h"
#include "engine/world/Map.h"
#include "engine/world/MapServices.h"
#include "engine/world/MapWorlds.h"
#include "engine/world/ParticleWorld.h"
#include "engine/world/Sprite.h"
#include "engine/world/SpriteWorld.h"

namespace level_world {

// Points into the current level itself, so fetch it anew for each use; a kept pointer would still
// refer to the earlier level after a switch.
inline ViewPort* View() { return CurrentLevel ? &CurrentLevel->viewPort : nullptr; }

// The casts are unchecked: the sprite queries must be given a Sprite and MapPriority a Map.
// Nothing here tests the node's real type.
class Hooks : public LevelHooks {
public:
    std::int32_t SpriteDisplayList(const node* s) override { return static_cast<const Sprite*>(s)->displayList; }
    std::uint32_t SpritePriority(const node* s) override { return static_cast<const Sprite*>(s)->priority; }
    bool SpriteIsMainCharacter(const node* s) override { return static_cast<const Sprite*>(s)->mainCharacter != 0; }
    std::int32_t MapPriority(const node* m) override {
        return static_cast<std::int32_t>(static_cast<const Map*>(m)->priority);
    }
    // The kind decides which cast is valid. Objects of other kinds are left without an id.
    void SetObjectId(LevelObjectKind kind, node* object, std::uint32_t id) override {
        if (kind == LevelObjectKind::kSprite) static_cast<Sprite*>(object)->SetId(id);
        if (kind == LevelObjectKind::kMap) static_cast<Map*>(object)->SetId(id);
    }
};

class Sprites : public SpriteWorld {
public:
    Stream* SceneStream() override { return SceneFileStream; }
    const char* SceneFileName(GameNode* level) override { return level ? level->sceneFileName.c_str() : ""; }
    // CreateSound(level, "a", "b.wav", 1, 50) logs "sound a b.wav 1 50". std::to_string makes the
    // 8-bit loop value print as digits, not as a character.
    void CreateSound(GameNode*, const char* name, const char* file, std::uint8_t loop, std::uint32_t pct) override {
        log.push_back("sound " + std::string(name) + " " + file + " " + std::to_string(loop) + " " +
                      std::to_string(pct));
    }
    NodeList* DisplayList(std::int32_t i) override { return CurrentLevel ? &CurrentLevel->DisplayList(i) : nullptr; }
    // Without a current level the sprite is deleted here, so after that false the caller's pointer
    // is dead. Otherwise the level's own AddSprite decides the result.
    bool AddSprite(Sprite* s) override {
        if (!CurrentLevel) {
            delete s;
            return false;
        }
        return CurrentLevel->AddSprite(s);
    }
    void SetMainCharacter(Sprite* s) override { MainCharacter = s; }
    Sprite* GetMainCharacter() override { return static_cast<Sprite*>(MainCharacter); }
    ViewPort* GetViewPort() override { return View(); }
    float ViewportX() override { return View() ? View()->GetX() : 0; }
    float ViewportY() override { return View() ? View()->GetY() : 0; }
    // The view size is a float in the level; the cast drops any fraction, so 63.9 is reported as
    // 63.
    std::int32_t ViewWidth() override { return View() ? static_cast<std::int32_t>(View()->GetViewWidth()) : 0; }
    std::int32_t ViewHeight() override { return View() ? static_cast<std::int32_t>(View()->GetViewHeight()) : 0; }
    void SpriteRemoved(Sprite* s) override { FrameSpriteRemoved(s); }
    std::vector<std::string> log;
};

class Maps : public MapServices {
public:
    float ViewX() const override { return View() ? View()->GetX() : 0; }
    float ViewY() const override { return View() ? View()->GetY() : 0; }
    float ViewWidth() const override { return View() ? View()->GetViewWidth() : 0; }
    float ViewHeight() const override { return View() ? View()->GetViewHeight() : 0; }
    float WorldWidth() const override { return CurrentLevel ? static_cast<float>(CurrentLevel->worldWidth) : 0; }
    float WorldHeight() const override { return CurrentLevel ? static_cast<float>(CurrentLevel->worldHeight) : 0; }
    NodeList* LevelMaps() override { return CurrentLevel ? &CurrentLevel->maps : nullptr; }
    // The table is searched by name alone, ignoring the folder. Each hit returns a new Surface
    // made from the entry, and the colour key is set on that one, so one bitmap can be loaded with
    // different keys.
    std::unique_ptr<platform::Surface> LoadBitmapSurface(const String& folder, const String& name,
                                                         std::uint32_t key) override {
        auto it = bitmaps.find(name.str());
        // Bitmaps the table lacks are loaded as the display loads them.
        if (it == bitmaps.end()) return MapServices::LoadBitmapSurface(folder, name, key);
        auto s = std::make_unique<platform::Surface>(it->second);
        s->SetColorKey(platform::PixelFromColorref(key));
        return s;
    }
    bool BitmapFileExists(const String&, const String&) override { return false; }
    // A bitmap of one colour (COLORREF) with an optional inner square of another.
    void AddBitmap(const std::string& name, int w, int h, std::uint32_t colour, std::uint32_t inner = 0xFFFFFFFF) {
        platform::Surface s(w, h);
        s.Fill(platform::PixelFromColorref(colour));
        // The sentinel cannot clash with white, which is 0x00FFFFFF as a COLORREF. A 32 by 16
        // bitmap gets the inner rectangle 8, 4, 24, 12. Division is whole, so a side shorter than
        // 4 has no margin and the inner colour spans it completely.
        if (inner != 0xFFFFFFFF) s.FillRect(Rect{w / 4, h / 4, w - w / 4, h - h / 4}, platform::PixelFromColorref(inner));
        // A second bitmap of the same name replaces the first in the table.
        bitmaps[name] = s;
    }
    std::map<std::string, platform::Surface> bitmaps;
};

class Texts : public MapTextWorld {
public:
    NodeList* LevelVariables() override { return CurrentLevel ? &CurrentLevel->variables : nullptr; }
    float ViewportX() override { return View() ? View()->GetX() : 0; }
    float ViewportY() override { return View() ? View()->GetY() : 0; }
    // The leading :: is needed in this class, because its own BackSurface method hides the global
    // of that name.
    std::int32_t ScreenWidth() override { return ::BackSurface ? ::BackSurface->Width() : 0; }
    std::int32_t ScreenHeight() override { return ::BackSurface ? ::BackSurface->Height() : 0; }
    platform::Surface* BackSurface() override { return ::BackSurface; }
    void DrawWorldLine(float x0, float y0, float x1, float y1, platform::Colorref c) override {
        if (!::BackSurface) return;
        // The view position is subtracted before truncating. With the view at 90.75, a point at
        // 100.5 lands on 9; truncating both first would give 10.
        const float vx = ViewportX(), vy = ViewportY();
        ::BackSurface->DrawLine(TruncateToInt(x0 - vx), TruncateToInt(y0 - vy), TruncateToInt(x1 - vx),
                                TruncateToInt(y1 - vy), platform::PixelFromColorref(c));
    }
};

class Particles : public ParticleWorld {
public:
    NodeList* CurrentParticleSystems() override { return CurrentLevel ? &CurrentLevel->particleSystems : nullptr; }
    float ViewportX() override { return View() ? View()->GetX() : 0; }
    float ViewportY() override { return View() ? View()->GetY() : 0; }
    // Nothing is really locked: this reports the buffer's size, or false when there is none.
    // PutPixel does not test for a missing buffer, so it may only follow a true result.
    bool LockPixels(std::int32_t* w, std::int32_t* h) override {
        if (!BackSurface) return false;
        *w = BackSurface->Width();
        *h = BackSurface->Height();
        return true;
    }
    void PutPixel(std::int32_t x, std::int32_t y, platform::Colorref c) override {
        // Points outside the buffer are dropped, since Row is indexed directly. On a 64 by 48
        // buffer the last pixel drawn is 63, 47.
        if (x >= 0 && y >= 0 && x < BackSurface->Width() && y < BackSurface->Height())
            BackSurface->Row(y)[x] = platform::PixelFromColorref(c);
    }
};

// Borrows the log it is given, which must outlive it. The creating calls return true, so callers
// carry on as if the sound had loaded.
class Sounds : public AudioServices {
public:
    explicit Sounds(std::vector<std::string>& log) : log_(log) {}
    bool CreateStreamedSound(const char* name, const char* file, std::uint8_t loop) override {
        log_.push_back("streamed " + std::string(name) + " " + file + " " + std::to_string(loop));
        return true;
    }
    bool CreateMidiFile(const char* name, const char* file, std::uint8_t flag) override {
        log_.push_back("midi " + std::string(name) + " " + file + " " + std::to_string(flag));
        return true;
    }
    void PlayStreamedSound(const char* name) override { log_.push_back("play streamed " + std::string(name)); }
    void PlayMidiFile(const char* name) override { log_.push_back("play midi " + std::string(name)); }
    // The flag reads backwards from the method's name: true logs "resume" and false logs "pause".
    bool PauseAllSounds(bool resume) override {
        log_.push_back(resume ? "resume" : "pause");
        return true;
    }

private:
    std::vector<std::string>& log_;
};

// Installs all of the above for its lifetime, with a back buffer of the given size.
class Installed {
public:
    Installed(int width = 64, int height = 48) : sounds(sprites.log), back(width, height, platform::Surface::RowsApart{}) {
        // Cleared here and again at the end, so that bitmaps cached under the same names in
        // another test are not used in place of this table's.
        BitmapCache::Clear();
        SetLevelHooks(&hooks);
        SetSpriteWorld(&sprites);
        SetMapServices(&maps);
        // Must be read before the next line replaces it, or the destructor would put back this
        // object's own text world.
        previousTexts = &GetTextWorld();
        SetTextWorld(&texts);
        SetParticleWorld(&particles);
        SetAudioServices(&sounds);
        savedBack = BackSurface;
        BackSurface = &back;
    }
    ~Installed() {
        // Runs before the members are destroyed, so the globals let go of them while they still
        // exist. Just the back surface and the text world return to their former values; the other
        // slots become null, so lifetimes of two instances should not overlap.
        BackSurface = savedBack;
        SetAudioServices(nullptr);
        SetParticleWorld(nullptr);
        // The world installed before (the engine's, at start-up) comes back.
        SetTextWorld(previousTexts);
        SetMapServices(nullptr);
        SetSpriteWorld(nullptr);
        SetLevelHooks(nullptr);
        BitmapCache::Clear();
    }
    TextWorld* previousTexts = nullptr;
    Hooks hooks;
    Sprites sprites;
    Maps maps;
    Texts texts;
    Particles particles;
    // Must stay declared after sprites: members are built in declaration order, and this one binds
    // a reference to sprites.log.
    Sounds sounds;
    platform::Surface back;
    platform::Surface* savedBack = nullptr;
};

// A level of one master map over the bitmap (a bitmap of the Installed
// world's table), the size of its view, made the current level.
inline std::unique_ptr<GameNode> MasterMapLevel(int width, int height, const char* mapName, const char* bitmap) {
    auto level = std::make_unique<GameNode>();
    // Set before the map is made, because the map services answer from CurrentLevel. It is a bare
    // pointer; the returned unique_ptr owns the level, so the caller must keep that for as long as
    // the level is in use.
    CurrentLevel = level.get();
    level->SetWorldWidth(width);
    level->SetWorldHeight(height);
    level->viewPort.SetViewWidth(width);
    level->viewPort.SetViewHeight(height);
    level->AddMap(new Map(mapName, bitmap, kMapMaster, 0, 0, 0, 0, 0, 0, 0, 0));
    return level;
}

}  // namespace level_world
