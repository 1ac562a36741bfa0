#pragma once
#include "engine/world/MapServices.h"
// The level's services answered by the engine's own classes: sprites, maps
// and texts in the level's lists, the "FPS" text, the display, the window,
// the mouse, the cursor and the screen effects in the level record; and the
// sprites' world over the current level. The application's game installs
// both while it runs.
#include <memory>

#include "engine/world/LevelHooks.h"
#include "engine/world/MapWorlds.h"
#include "engine/world/SpriteWorld.h"

class LoadingScreen;

class WorldLevelHooks final : public LevelHooks {
public:
    WorldLevelHooks();
    ~WorldLevelHooks() override;

    std::int32_t SpriteDisplayList(const node* sprite) override;
    std::uint32_t SpritePriority(const node* sprite) override;
    bool SpriteIsMainCharacter(const node* sprite) override;
    std::int32_t MapPriority(const node* map) override;
    void SetObjectId(LevelObjectKind kind, node* object, std::uint32_t id) override;

    node* CreateFpsVariable() override;
    bool IsFrameRateText(const node* variable) override;

    void UpdatePalette() override;
    void LoadAllFrameSurfaces() override;
    void ReleaseAllFrameSurfaces() override;
    // Every main character's frame rectangle must lie inside the viewport's
    // scrolling box (a fatal error otherwise).
    void CheckMainCharacters(GameNode& level) override;
    bool IsWindowed() override;
    void SetWindowed(bool windowed) override;
    const char* WindowTitle() override;
    void SetWindowTitle(const char* title) override;
    void OpenLoadingScreen() override;
    void CloseLoadingScreen() override;

    void SaveMouse(Stream& stream) override;
    std::unique_ptr<StagedState> StageMouse() override;
    bool HasCursor() override;
    void SaveCursor(Stream& stream) override;
    std::unique_ptr<StagedState> StageCursor() override;
    void DeleteCursor() override;
    void ShowCursorSprite(bool visible) override;
    void SaveScreenEffects(Stream& stream) override;
    std::unique_ptr<StagedState> StageScreenEffects() override;

private:
    std::unique_ptr<LoadingScreen> loading_;
};

class LevelSpriteWorld final : public SpriteWorld {
public:
    Stream* SceneStream() override;
    const char* SceneFileName(GameNode* level) override;
    // The level's sounds are the audio service's.
    void CreateSound(GameNode* level, const char* name, const char* fileName, std::uint8_t loop,
                     std::uint32_t restartPercentage) override;
    NodeList* DisplayList(std::int32_t index) override;
    bool AddSprite(Sprite* sprite) override;
    void SetMainCharacter(Sprite* sprite) override;
    Sprite* GetMainCharacter() override;
    float ViewportX() override;
    float ViewportY() override;
    ViewPort* GetViewPort() override;
    std::int32_t ViewWidth() override;
    std::int32_t ViewHeight() override;
    // The frame's walk and re-sort queue let go of a sprite being destroyed.
    void SpriteRemoved(Sprite* sprite) override;
};

// The maps' services over the current level: its viewport, world size and map list.
class CurrentLevelMapServices final : public MapServices {
public:
    float ViewX() const override;
    float ViewY() const override;
    float ViewWidth() const override;
    float ViewHeight() const override;
    float ScrollDeltaX() const override;
    float ScrollDeltaY() const override;
    float WorldWidth() const override;
    float WorldHeight() const override;
    NodeList* LevelMaps() override;
};

// The frame walks the display lists while sprites are destroyed: it registers
// to hear of every sprite the level destroys, so its walk lets go of it.
using SpriteRemovedListener = void (*)(const Sprite* sprite);
void SetSpriteRemovedListener(SpriteRemovedListener listener);
