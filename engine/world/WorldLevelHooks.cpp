/*
 * Connects the level code with the sprites, maps, display, audio and input it works with. The
 * hooks answer the level's questions about its objects and carry out window, cursor, mouse and
 * effect work; the other two classes answer the sprites and the maps from the current level. These
 * two share the global CurrentLevel and test it on each use, so a level switch needs no new
 * registration. Saved effects load in two phases: the records are first read and checked, then
 * applied.
 */
#include "engine/world/WorldLevelHooks.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/AudioServices.h"
#include "engine/core/EngineMessages.h"
#include "engine/core/Geometry.h"
#include "engine/core/Stream.h"
#include "engine/core/Variable.h"
#include "engine/frame/display/Display.h"
#include "engine/frame/display/WindowState.h"
#include "engine/frame/display/LoadingScreen.h"
#include "engine/frame/input/Mouse.h"
#include "engine/platform/Clock.h"
#include "engine/world/GameNode.h"
#include "engine/world/GammaRamp.h"
#include "engine/world/InputLevelState.h"
#include "engine/world/KelCursor.h"
#include "engine/world/Map.h"
#include "engine/world/MapServices.h"
#include "engine/world/OpenClose.h"
#include "engine/world/RandomDissolve.h"
#include "engine/world/Sprite.h"
#include "engine/world/SpriteData.h"
#include "engine/core/FatalError.h"

namespace {

// Backs the pointer that WindowTitle returns, which therefore holds only until the title is set
// again.
String windowTitle;

// Replays bytes already checked into the real object's Load.
void LoadFromBytes(node& target, const std::vector<std::uint8_t>& bytes) {
    auto s = Stream::FromMemory(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    target.Load(*s);
}

// The bytes between two positions of a stream (the record an object read).
std::vector<std::uint8_t> BytesRead(Stream& s, std::uint32_t from) {
    // The stream stands at the record's end. It goes back to copy the bytes and then returns to
    // that end, where the next record starts. A position not beyond from gives an empty vector.
    const std::uint32_t to = s.Tell();
    std::vector<std::uint8_t> bytes(to > from ? to - from : 0);
    s.Seek(from);
    s.ReadBytes(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    s.Seek(to);
    return bytes;
}

// Each effect's record is read once into a scratch object (which checks it)
// and replayed into the real effect when the whole level record is good.
class EffectsState final : public StagedState {
public:
    // The records follow each other without a tag in between, so this order must match
    // SaveScreenEffects.
    void Load(Stream& s) override {
        Stage<GammaRamp>(s, gamma);
        Stage<OpenClose>(s, openClose);
        Stage<RandomDissolve>(s, dissolve);
    }
    void Apply() override {
        // An effect that does not exist is skipped; its record was still read, to reach the next
        // one.
        if (TheGammaRamp) LoadFromBytes(*TheGammaRamp, gamma);
        if (TheOpenClose) LoadFromBytes(*TheOpenClose, openClose);
        if (TheRandomDissolve) LoadFromBytes(*TheRandomDissolve, dissolve);
    }
    template <class T>
    static void Stage(Stream& s, std::vector<std::uint8_t>& bytes) {
        // After a failure the remaining stages do nothing and the stream keeps its failed state
        // for the caller to see.
        if (s.Failed()) return;
        const std::uint32_t from = s.Tell();
        T scratch;
        scratch.Load(s);
        // If the record starts at 100 and the scratch object stops reading at 140, bytes receives
        // those 40 bytes. On a failed read it stays empty.
        if (!s.Failed()) bytes = BytesRead(s, from);
    }
    std::vector<std::uint8_t> gamma, openClose, dissolve;
};

}  // namespace

WorldLevelHooks::WorldLevelHooks() = default;
WorldLevelHooks::~WorldLevelHooks() = default;

// A null pointer or a node of another class gives -1, which is no display list.
std::int32_t WorldLevelHooks::SpriteDisplayList(const node* sprite) {
    auto* s = dynamic_cast<const Sprite*>(sprite);
    return s ? s->GetDisplayList() : -1;
}
std::uint32_t WorldLevelHooks::SpritePriority(const node* sprite) {
    auto* s = dynamic_cast<const Sprite*>(sprite);
    return s ? s->GetPriority() : 0;
}
bool WorldLevelHooks::SpriteIsMainCharacter(const node* sprite) {
    auto* s = dynamic_cast<const Sprite*>(sprite);
    return s && s->IsMainCharacter();
}
std::int32_t WorldLevelHooks::MapPriority(const node* map) {
    auto* m = dynamic_cast<const Map*>(map);
    return m ? static_cast<std::int32_t>(m->GetPriority()) : 0;
}
// The id is set only when the kind and the object's real class agree; other kinds and mismatches
// are left unchanged.
void WorldLevelHooks::SetObjectId(LevelObjectKind kind, node* object, std::uint32_t id) {
    if (kind == LevelObjectKind::kSprite)
        if (auto* s = dynamic_cast<Sprite*>(object)) s->SetId(id);
    if (kind == LevelObjectKind::kMap)
        if (auto* m = dynamic_cast<Map*>(object)) m->SetId(id);
}

node* WorldLevelHooks::CreateFpsVariable() {
    auto* v = new Variable();
    // Every level switch and load makes one: its font is built twice, not at
    // every setting. The text is laid out in the first font, as it always was.
    v->SetColorAndFontName(0x0000F500u, "Impact");  // red 0, green 245, blue 0
    v->SetName("FPS");
    v->SetString("FPS = ");
    v->SetDisplayEnabled(0);
    v->SetFontSize(0, 6, 10.0f);
    // Centres a frame 100 wide at the top of the screen: a width of 1024 gives half = 512 and
    // edges at 462 and 562.
    const auto half = static_cast<std::int32_t>(ScreenWidth / 2);
    v->SetFrame(half - 50, 0, half + 50, 40);
    v->SetCharSpacing(2);
    v->SetDisplayType(0);
    return v;
}

// Recognises the text by its name, so this must stay the name that CreateFpsVariable sets.
bool WorldLevelHooks::IsFrameRateText(const node* variable) {
    auto* v = dynamic_cast<const Variable*>(variable);
    return v && std::strcmp(v->GetName(), "FPS") == 0;
}

// The leading :: picks the global function; without it the method would call itself without end.
// The same holds for the two below and for ShowCursorSprite.
void WorldLevelHooks::UpdatePalette() { ::UpdatePalette(); }
void WorldLevelHooks::LoadAllFrameSurfaces() { ::LoadAllFrameSurfaces(); }
void WorldLevelHooks::ReleaseAllFrameSurfaces() { ::ReleaseAllFrameSurfaces(); }
// Requires each main character's collision box to lie wholly inside the scrolling box, both in
// world coordinates. Sprites without a frame have no box to test and are passed over.
void WorldLevelHooks::CheckMainCharacters(GameNode& level) {
    const ViewRect b = level.viewPort.GetWorldScrollBox();
    const Rect box{static_cast<std::int32_t>(b.left), static_cast<std::int32_t>(b.top),
                   static_cast<std::int32_t>(b.right), static_cast<std::int32_t>(b.bottom)};
    for (int k = 0; k < GameNode::kDisplayListCount; ++k) {
        NodeList& list = level.DisplayList(k);
        for (node* n = list.First(); n != list.End(); n = n->next) {
            auto* s = dynamic_cast<Sprite*>(n);
            if (!s || !s->IsMainCharacter()) continue;
            const Frame* f = s->CurrentFrame();
            if (!f) continue;
            // The rectangle is relative to the sprite and depends on its flip, so it is shifted by
            // the position below.
            Rect r = f->collisionRect[FlipIndexOf(s->IsFlippedX(), s->IsFlippedY())];
            // A position no integer holds is outside any box.
            const bool placeable = std::fabs(s->x) < 1.0e9f && std::fabs(s->y) < 1.0e9f;
            // Casting a float beyond the range of an int is undefined, so such a position is
            // replaced by 0 and reported through placeable instead. A NaN fails both comparisons
            // and takes the same way.
            const auto dx = placeable ? static_cast<std::int32_t>(s->x) : 0;
            const auto dy = placeable ? static_cast<std::int32_t>(s->y) : 0;
            r = Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
            // No overlap leaves an empty intersection, as the system call does.
            Rect inside;
            if (!IntersectRects(&inside, r, box)) inside = Rect{};
            // A box lies inside exactly when the intersection equals it. With r from 600 to 660
            // and a scrolling box ending at 640 the intersection ends at 640, not 660, and the
            // error is raised.
            if (!placeable || inside.left != r.left || inside.top != r.top || inside.right != r.right ||
                inside.bottom != r.bottom)
                FatalError("%s", EngineMessage(kMsgMainCharacterOutsideBox));
        }
    }
}

bool WorldLevelHooks::IsWindowed() { return Windowed != 0; }

void WorldLevelHooks::SetWindowed(bool windowed) {
    // ToggleFullscreen only flips the mode, so asking for the present one must stop here.
    if (windowed == (Windowed != 0)) return;
    ToggleFullscreen();
    platform::GetClock().Sleep(1000);
    Audio().RestartStoppedMidiFiles();
}

const char* WorldLevelHooks::WindowTitle() { return windowTitle.c_str(); }

void WorldLevelHooks::SetWindowTitle(const char* title) {
    // A null title counts as an empty one.
    windowTitle = title ? title : "";
    SetMainWindowTitle(windowTitle.c_str());
}

void WorldLevelHooks::OpenLoadingScreen() {
    // A second call keeps the screen that is already open; closing destroys it, and closing twice
    // does no harm.
    if (!loading_) loading_ = std::make_unique<LoadingScreen>();
}
void WorldLevelHooks::CloseLoadingScreen() { loading_.reset(); }

void WorldLevelHooks::SaveMouse(Stream& stream) { SaveMouseRecord(stream); }
std::unique_ptr<StagedState> WorldLevelHooks::StageMouse() { return StageMouseRecord(); }
bool WorldLevelHooks::HasCursor() { return LevelHasCursor(); }
void WorldLevelHooks::SaveCursor(Stream& stream) { SaveCursorRecord(stream); }
std::unique_ptr<StagedState> WorldLevelHooks::StageCursor() { return StageCursorRecord(); }
void WorldLevelHooks::DeleteCursor() { DeleteLevelCursor(); }
void WorldLevelHooks::ShowCursorSprite(bool visible) { ::ShowCursorSprite(visible); }

void WorldLevelHooks::SaveScreenEffects(Stream& stream) {
    // A missing effect is saved as a freshly built one, so the level record holds all three
    // records that loading expects.
    if (TheGammaRamp) TheGammaRamp->Save(stream); else GammaRamp().Save(stream);
    if (TheOpenClose) TheOpenClose->Save(stream); else OpenClose().Save(stream);
    if (TheRandomDissolve) TheRandomDissolve->Save(stream); else RandomDissolve().Save(stream);
}

std::unique_ptr<StagedState> WorldLevelHooks::StageScreenEffects() { return std::make_unique<EffectsState>(); }

// ---- the sprites' world over the current level ----

Stream* LevelSpriteWorld::SceneStream() { return SceneFileStream; }
// The returned pointer belongs to the level's own string and must not be used after the level is
// gone.
const char* LevelSpriteWorld::SceneFileName(GameNode* level) { return level ? level->sceneFileName.c_str() : ""; }

void LevelSpriteWorld::CreateSound(GameNode* level, const char* name, const char* fileName, std::uint8_t loop,
                                   std::uint32_t restartPercentage) {
    Audio().CreateSound(level, name, fileName, loop, restartPercentage);
}

NodeList* LevelSpriteWorld::DisplayList(std::int32_t index) {
    // The bounds are checked here because the index comes from the sprites' side; callers have to
    // expect null.
    if (!CurrentLevel || index < 0 || index >= GameNode::kDisplayListCount) return nullptr;
    return &CurrentLevel->DisplayList(index);
}

bool LevelSpriteWorld::AddSprite(Sprite* sprite) {
    // The call takes the sprite over: after false the pointer is dead and must not be touched.
    if (!CurrentLevel) {
        delete sprite;
        return false;
    }
    return CurrentLevel->AddSprite(sprite);
}

void LevelSpriteWorld::SetMainCharacter(Sprite* sprite) { MainCharacter = sprite; }
// Gives null when there is no main character or when it is not a Sprite.
Sprite* LevelSpriteWorld::GetMainCharacter() { return dynamic_cast<Sprite*>(MainCharacter); }
float LevelSpriteWorld::ViewportX() { return CurrentLevel ? CurrentLevel->viewPort.GetX() : 0.0f; }
float LevelSpriteWorld::ViewportY() { return CurrentLevel ? CurrentLevel->viewPort.GetY() : 0.0f; }
ViewPort* LevelSpriteWorld::GetViewPort() { return CurrentLevel ? &CurrentLevel->viewPort : nullptr; }
std::int32_t LevelSpriteWorld::ViewWidth() {
    // Without a level the base class answers with its fixed default size.
    return CurrentLevel ? TruncateToInt(CurrentLevel->viewPort.GetViewWidth()) : SpriteWorld::ViewWidth();
}
std::int32_t LevelSpriteWorld::ViewHeight() {
    return CurrentLevel ? TruncateToInt(CurrentLevel->viewPort.GetViewHeight()) : SpriteWorld::ViewHeight();
}
namespace {
// There is room for one listener: setting another replaces it, and null turns the notice off.
SpriteRemovedListener spriteRemovedListener = nullptr;
}  // namespace

void SetSpriteRemovedListener(SpriteRemovedListener listener) { spriteRemovedListener = listener; }

void LevelSpriteWorld::SpriteRemoved(Sprite* sprite) {
    if (spriteRemovedListener) spriteRemovedListener(sprite);
}

// ---- the maps' services over the current level ----

float CurrentLevelMapServices::ViewX() const { return CurrentLevel ? CurrentLevel->viewPort.GetX() : MapServices::ViewX(); }
float CurrentLevelMapServices::ViewY() const { return CurrentLevel ? CurrentLevel->viewPort.GetY() : MapServices::ViewY(); }
float CurrentLevelMapServices::ViewWidth() const {
    return CurrentLevel ? CurrentLevel->viewPort.GetViewWidth() : MapServices::ViewWidth();
}
float CurrentLevelMapServices::ViewHeight() const {
    return CurrentLevel ? CurrentLevel->viewPort.GetViewHeight() : MapServices::ViewHeight();
}
float CurrentLevelMapServices::ScrollDeltaX() const {
    // GetScrollDelta writes both values, so the unused one needs a place too. The zeros mean no
    // scrolling when there is no level.
    float dx = 0, dy = 0;
    if (CurrentLevel) CurrentLevel->viewPort.GetScrollDelta(&dx, &dy);
    return dx;
}
float CurrentLevelMapServices::ScrollDeltaY() const {
    float dx = 0, dy = 0;
    if (CurrentLevel) CurrentLevel->viewPort.GetScrollDelta(&dx, &dy);
    return dy;
}
float CurrentLevelMapServices::WorldWidth() const {
    // Taken from the level's own size, not from the viewport's copy of it.
    return CurrentLevel ? static_cast<float>(CurrentLevel->worldWidth) : MapServices::WorldWidth();
}
float CurrentLevelMapServices::WorldHeight() const {
    return CurrentLevel ? static_cast<float>(CurrentLevel->worldHeight) : MapServices::WorldHeight();
}
// The list stays the level's property; null means that there is no level, not that it has no maps.
NodeList* CurrentLevelMapServices::LevelMaps() { return CurrentLevel ? &CurrentLevel->maps : nullptr; }
