#pragma once
// One level of the game. Its identity (number, name, callbacks, scene-file
// name) comes from the game file and stays for the whole run in LevelList; its
// contents (maps, sprites in 16 display lists, texts, sounds, particle
// systems, the level behaviour, the recorded input) are built from its scene
// file when it starts and cleared when it is left.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Behavior.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/FunctionTypes.h"
#include "engine/core/Node.h"
#include "engine/core/String.h"
#include "engine/frame/input/InputRecording.h"
#include "engine/world/ViewPort.h"

struct LevelRecord;

class GameNode : public node {
    KEL_DECLARE_CLASS(GameNode)

public:
    static constexpr int kDisplayListCount = 16;
    enum Counter { kSpriteIds, kMapIds, kVariableIds, kSoundIds, kStreamedSoundIds, kMidiIds, kParticleSystems };

    GameNode();
    // A level to read a record into, without the frame-rate text a fresh
    // level makes (the record brings its own).
    struct ForRecord {};
    explicit GameNode(ForRecord);
    GameNode(const GameNode&) = delete;
    GameNode& operator=(const GameNode&) = delete;
    ~GameNode() override;

    // The level record (this must be CurrentLevel: the record carries the
    // game object's and the process's state too). Load reads the whole record
    // into new objects first and changes this level only when it is good; a
    // bad record fails the stream and changes nothing.
    void Save(Stream& stream) const override;
    void Load(Stream& stream) override;
    // The two halves of Load: read and check, then put in place.
    static std::unique_ptr<LevelRecord> ReadRecord(Stream& stream);
    void Adopt(LevelRecord& record);

    // ---- adders: the level takes ownership ----
    // Refused (the sprite deleted, false) outside display lists 0..15.
    bool AddSprite(node* sprite);
    void AddMap(node* map);
    void AddVariable(node* variable);
    void AddSound(node* sound);
    void AddStreamedSound(node* sound);
    void AddMidiFile(node* midi);
    void AddParticleSystem(node* system);
    void CreateFpsVariable();

    // ---- lifecycle ----
    // Opens the scene file, runs OnLoad and OnStart, loads the frame
    // surfaces, closes the scene file, checks the main characters.
    void Start();
    // Empties the level: everything but identity, callbacks, network settings,
    // recording, cursor and user data.
    void ClearContents();
    void RunOnExit();
    void RunOnUnload();

    // ---- frame timing ----
    void BeginFrameTime();
    void EndFrameTime();
    // Busy-waits for the rest of the frame period.
    void LimitFrameRate();
    // n >= 1 (0 is taken as 1).
    void SetFrameRate(std::uint32_t n);

    // ---- accessors ----
    void SetWorldWidth(std::uint32_t w);
    void SetWorldHeight(std::uint32_t h);
    std::uint32_t GetWorldWidth() const { return worldWidth; }
    std::uint32_t GetWorldHeight() const { return worldHeight; }
    void SetAssetPath(const char* text) { assetPath = text; }
    void SetShowViewPortBox(bool on) { showViewPortBox = on ? 1 : 0; }
    bool GetShowViewPortBox() const { return showViewPortBox != 0; }
    void SetEscapeQuits(bool on) { escapeQuits = on ? 1 : 0; }
    bool GetEscapeQuits() const { return escapeQuits != 0; }
    void SetUserDataClass(std::int32_t i);
    std::uint32_t GetNominalFrameRate() const { return nominalFrameRate; }
    std::uint32_t GetFramePeriod() const { return framePeriod; }
    std::uint32_t GetFrameRate() const { return frameRate; }
    NodeList& DisplayList(std::int32_t k) { return displayLists[static_cast<std::size_t>(k)]; }
    bool IsEmpty() const;

    // ---- identity (game file) ----
    std::uint32_t number = 0;
    String name;
    String sceneFileName;
    LevelCallback onLoad = nullptr, onStart = nullptr, onExit = nullptr, onUnload = nullptr;

    // ---- contents ----
    std::uint32_t worldWidth = 640, worldHeight = 480;
    std::uint32_t frameEndTime = 0, frameStartTime = 0;
    std::uint8_t showViewPortBox = 0;
    std::uint8_t escapeQuits = 0;
    String assetPath;
    std::int32_t userDataClass = -1;
    Behavior behavior;
    std::array<std::uint32_t, 7> counters{};
    NodeList maps;
    std::array<NodeList, kDisplayListCount> displayLists;
    NodeList variables, sounds, streamedSounds, midiFiles, particleSystems;
    // The visible window onto the world.
    ViewPort viewPort;
    std::uint8_t exitCalled = 0;
    std::uint32_t frameRate = 60, nominalFrameRate = 60, elapsed = 0, framePeriod = 16;
    InputRecording recording;

    // ---- network settings (scene file) ----
    std::uint32_t port = 1111;
    std::int32_t failureLevel = 0;
    std::uint8_t networkLevel = 0;
    std::uint32_t requiredPlayers = 0, maxPlayers = 0;
    std::array<std::uint8_t, 16> applicationId{};

private:
    friend struct LevelRecord;
};

// What GameNode::ReadRecord read: the level's new contents in a level object
// of their own, and the state of the game object and the process that the
// record carries, all applied by GameNode::Adopt.
struct LevelRecord {
    LevelRecord();
    ~LevelRecord();
    std::unique_ptr<GameNode> contents;
    node* mainCharacter = nullptr;  // one of contents' sprites, or null
    NodeList variables;             // the loaded texts (contents keeps its own "FPS" text)
    std::unique_ptr<class StagedState> mouse, cursor, screenEffects;
    bool hasCursor = false;
    bool cursorVisible = false;
    std::int32_t gameCurrentLevel = 0;
    bool gameChangePending = false;
    std::unique_ptr<class Random> randomA, randomB, randomText;
    Behavior gameBehavior;
    bool windowed = false;
    String windowTitle;
    std::int32_t gameUserDataClass = -1;
    std::unique_ptr<node> gameUserData;
    std::int32_t levelUserDataClass = -1;
    std::unique_ptr<node> levelUserData;
};

extern GameNode* CurrentLevel;
// The sprite the viewport follows (none: null).
extern node* MainCharacter;
// The stream on the scene file, open only while a level starts or loads.
extern Stream* SceneFileStream;

// The current level's nominal frame rate for the scripting timers.
std::uint32_t CurrentLevelFrameRate();
