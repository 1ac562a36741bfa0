#pragma once
// What levels and the game object reach of the sprites, maps, texts, sounds,
// particle systems, viewport, mouse, cursor, screen effects, display and
// window: one narrow service that those parts install. Until they do, the
// defaults answer: objects carry no id, priority 0 and display list 0, no
// cursor, no FPS text, and the global state blocks of a level record are
// empty (written and read as nothing).
#include <cstdint>
#include <memory>

class node;
class NodeList;
class Stream;
class GameNode;

// A piece of global state that a level record carries (the mouse, the
// viewport, the cursor, the screen effects). A load reads it into a staged
// copy; Apply makes it current only once the whole record has been read.
class StagedState {
public:
    virtual ~StagedState() = default;
    // Reads the record into the staged copy; a record that does not fit fails
    // the stream.
    virtual void Load(Stream& stream) = 0;
    virtual void Apply() = 0;
};

// The kinds of objects that a level keeps in its lists.
enum class LevelObjectKind { kSprite, kMap, kVariable, kSound, kStreamedSound, kMidiFile, kParticleSystem };

class LevelHooks {
public:
    virtual ~LevelHooks() = default;

    // ---- the objects in the level's lists ----
    // The registered class name of each kind: a loaded list accepts only these.
    virtual const char* ClassName(LevelObjectKind kind);
    // Sprite fields the level sorts by: display list, priority (unsigned
    // order), whether it is a main character.
    virtual std::int32_t SpriteDisplayList(const node* /*sprite*/) { return 0; }
    virtual std::uint32_t SpritePriority(const node* /*sprite*/) { return 0; }
    virtual bool SpriteIsMainCharacter(const node* /*sprite*/) { return false; }
    // A map's priority (signed order).
    virtual std::int32_t MapPriority(const node* /*map*/) { return 0; }
    // Gives an object the id its level counter assigned.
    virtual void SetObjectId(LevelObjectKind /*kind*/, node* /*object*/, std::uint32_t /*id*/) {}

    // ---- texts ----
    // A new "FPS" text for the level (null: none).
    virtual node* CreateFpsVariable() { return nullptr; }
    // Whether a level text is the level's frame-rate text ("FPS"): a level
    // record must hold as many of them as a fresh level, and a load takes the
    // record's in place of the fresh one.
    virtual bool IsFrameRateText(const node* /*variable*/) { return false; }

    // ---- graphics and display ----
    virtual void UpdatePalette() {}
    virtual void LoadAllFrameSurfaces() {}
    virtual void ReleaseAllFrameSurfaces() {}
    // Checks every main character against the viewport's scrolling box (a
    // failure is fatal there).
    virtual void CheckMainCharacters(GameNode& /*level*/) {}
    virtual bool IsWindowed() { return false; }
    // Switches between window and full screen (the load of a save made in the
    // other mode); restarts the MIDI pieces that should play.
    virtual void SetWindowed(bool /*windowed*/) {}
    virtual const char* WindowTitle() { return ""; }
    virtual void SetWindowTitle(const char* /*title*/) {}
    virtual void OpenLoadingScreen() {}
    virtual void CloseLoadingScreen() {}

    // ---- global state in the level record ----
    virtual void SaveMouse(Stream& /*stream*/) {}
    virtual std::unique_ptr<StagedState> StageMouse();
    virtual bool HasCursor() { return false; }
    virtual void SaveCursor(Stream& /*stream*/) {}
    // A new cursor read from the record, applied as the level's cursor.
    virtual std::unique_ptr<StagedState> StageCursor();
    virtual void DeleteCursor() {}
    // The cursor sprite follows the cursor's visibility.
    virtual void ShowCursorSprite(bool /*visible*/) {}
    virtual void SaveScreenEffects(Stream& /*stream*/) {}
    virtual std::unique_ptr<StagedState> StageScreenEffects();

    // ---- level start ----
    // After the callbacks and the main-character check: network levels open
    // their session; others may close it.
    virtual void AfterLevelStart(GameNode& /*level*/) {}
};

// The installed hooks (never null). Not owned.
LevelHooks& GetLevelHooks();
void SetLevelHooks(LevelHooks* hooks);
