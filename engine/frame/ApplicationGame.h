#pragma once
// What the application frame needs of the game object and its levels. The
// level code implements it (over KelGame, the LevelList and CurrentLevel) and
// registers a factory; the frame calls it in the order of start-up, level
// switch, main loop and shut-down that it owns. Without a registered factory
// the program runs BasicApplicationGame: one empty level that quits on Esc.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ApplicationGame {
public:
    virtual ~ApplicationGame() = default;

    // ---- start-up ----
    // After LoadGameDefinition and the screen effects: CurrentLevel := the
    // level of index 0 (the change to it stays pending).
    virtual void SelectFirstLevel() = 0;
    // Instead of index 0, the level of that name (QUORVEL_LEVEL): current and
    // requested for the first switch. False when no level has the name.
    virtual bool SelectStartLevel(const std::string& /*name*/) { return false; }
    // The levels' names in index order, for the message that refuses a name.
    virtual std::vector<std::string> LevelNames() const { return {}; }

    // ---- the level switch, in the order the frame calls them ----
    // KelGame's change-pending flag.
    virtual bool IsLevelChangePending() const = 0;
    // 1 (not on the first switch): the current level's OnUnload, when it has one.
    virtual void UnloadCurrentLevel() = 0;
    // 3: KelGame::StopRecording.
    virtual void StopRecording() = 0;
    // 4: GameNode::ClearContents of CurrentLevel.
    virtual void ClearCurrentLevel() = 0;
    // 5: the change-pending flag is cleared.
    virtual void ClearLevelChangePending() = 0;
    // 6: the level history of KelGame.
    virtual void UpdateLevelHistory() = 0;
    // 7: CurrentLevel := FindLevelByNumber(GetCurrentLevelIndex()); false when
    // no such level exists (the switch then ends and the old level stays).
    virtual bool SelectRequestedLevel() = 0;
    // 8: KelGame::SetCursorVisible.
    virtual void SetCursorVisible(bool visible) = 0;
    // 9: GameNode::Start of CurrentLevel (OnLoad, OnStart, frame surfaces,
    // the network session dialogs).
    virtual void StartCurrentLevel() = 0;
    // 10: whether CurrentLevel is a network level (others close the session).
    virtual bool IsNetworkLevel() const = 0;
    // 12: RegisterTextsWithMaps for the new level.
    virtual void RegisterTextsWithMaps() = 0;

    // ---- each pass of the main loop ----
    virtual void BeginFrameTime() = 0;
    // One frame (RunFrame): everything from the worker requests to the present.
    virtual void RunFrame() = 0;
    virtual void EndFrameTime() = 0;
    virtual void LimitFrameRate() = 0;

    // ---- what the display and the window need ----
    // Whether a current level exists (focus changes pause its sounds).
    virtual bool HasCurrentLevel() const = 0;
    // Map::ReleaseBitmap / Map::AcquireBitmap of each map of CurrentLevel, in list order.
    virtual void ReleaseMapBitmaps() {}
    virtual void AcquireMapBitmaps() {}
    // The current level's viewport position (DebugDraw); (0, 0) without a level.
    virtual void GetViewportPosition(float* x, float* y) const {
        *x = 0;
        *y = 0;
    }

    // ---- shut-down ----
    // Ends every worker thread (network session, dialogs) and waits for them,
    // before anything they touch goes away.
    virtual void JoinWorkerThreads() {}
    // LevelList is emptied; the object is deleted right after.
    virtual void ClearLevels() {}
    // The definition tables the game-file reader filled (state machines, path
    // state machines, movement patterns, timers); the function tables are
    // freed by the frame itself.
    virtual void FreeDefinitionTables() {}
};

// The level code registers how KelGame is made (start-up step 17).
using ApplicationGameFactory = std::unique_ptr<ApplicationGame> (*)();
void SetApplicationGameFactory(ApplicationGameFactory factory);
ApplicationGameFactory GetApplicationGameFactory();

// The one game object while the application runs; null before and after.
extern ApplicationGame* TheApplicationGame;
