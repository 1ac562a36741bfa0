#pragma once
// The application's view of the game object and its levels, over KelGame,
// LevelList and CurrentLevel. InstallLevelApplicationGame registers it as the
// game the application makes at start-up.
#include <memory>

#include "engine/frame/ApplicationGame.h"

class LevelApplicationGame final : public ApplicationGame {
public:
    // Installs the level services over the engine's classes and creates
    // TheGame (level index 0 requested).
    LevelApplicationGame();
    // Deletes TheGame; the levels are gone by then (ClearLevels).
    ~LevelApplicationGame() override;

    void SelectFirstLevel() override;
    bool SelectStartLevel(const std::string& name) override;
    std::vector<std::string> LevelNames() const override;
    bool IsLevelChangePending() const override;
    void UnloadCurrentLevel() override;
    void StopRecording() override;
    void ClearCurrentLevel() override;
    void ClearLevelChangePending() override;
    void UpdateLevelHistory() override;
    bool SelectRequestedLevel() override;
    void SetCursorVisible(bool visible) override;
    void StartCurrentLevel() override;
    bool IsNetworkLevel() const override;
    // Each map of the new level gets its texts, in the level's list order.
    void RegisterTextsWithMaps() override;
    void BeginFrameTime() override;
    // The frame in its fixed order.
    void RunFrame() override;
    void EndFrameTime() override;
    void LimitFrameRate() override;
    bool HasCurrentLevel() const override;
    void ReleaseMapBitmaps() override;
    void AcquireMapBitmaps() override;
    void GetViewportPosition(float* x, float* y) const override;
    void ClearLevels() override;
    void FreeDefinitionTables() override;
};

std::unique_ptr<ApplicationGame> CreateLevelApplicationGame();
void InstallLevelApplicationGame();
