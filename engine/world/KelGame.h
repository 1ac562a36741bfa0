#pragma once
// Floor: engine/world stands on the platform, the core and engine/frame/input
// and engine/frame/display; it reaches the frame above only through hooks the
// frame registers (scripts/check-floors).
// The engine's one game object: which level is current and which requested,
// the levels visited, the save, load and replay requests carried out at the
// start of a frame, the game-level behaviour, the game's user data, input
// recording and replay. Also the level list and its lookups.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behavior.h"
#include "engine/core/Node.h"
#include "engine/core/String.h"
#include "engine/world/GameNode.h"

class KelGame : public node {
public:
    // Level index 0 requested (a change pending, without OnExit).
    KelGame();
    KelGame(const KelGame&) = delete;
    KelGame& operator=(const KelGame&) = delete;
    // Deletes the user data and the two temporary saves.
    ~KelGame() override;

    // ---- level navigation ----
    // An index that names no level changes nothing but previousLevel. The
    // first request of a visit runs the current level's OnExit; later ones
    // only replace the target.
    void RequestLevelChange(std::int32_t index);
    // Unknown (and empty) names are ignored.
    void RequestLevelChangeByName(const char* name);
    std::int32_t GetCurrentLevelIndex() const { return currentLevel; }
    bool IsChangePending() const { return changePending != 0; }
    // The main loop destroys the window at its next pass instead of a frame.
    void RequestQuit();
    // The level part of the main loop's switch, for the application to call
    // while a change is pending and no screen effect runs: OnUnload of the
    // level left (not on the first switch), recording stopped, the level
    // cleared, the history updated, the requested level made current and
    // started. Returns the new current level (null when none has the index).
    GameNode* SwitchLevel();

    // The switch's steps one by one, as the application's main loop runs them.
    void UnloadCurrentLevel();
    void ClearCurrentLevel();
    // The history after a switch (a request for the level already current adds nothing).
    void UpdateHistoryForSwitch();
    // CurrentLevel := the requested level; false (nothing changed) when no
    // level has the index.
    bool SelectRequestedLevel();

    // ---- level history ----
    const std::vector<std::int32_t>& GetHistory() const { return history; }
    std::uint32_t GetHistoryCapacity() const { return historyCapacity; }
    std::int32_t GetHistoryPosition() const { return historyPosition; }

    // ---- cursor and user data ----
    void SetCursorVisible(bool visible);
    bool IsCursorVisible() const { return cursorVisible != 0; }
    void SetUserDataClass(std::int32_t i);

    // ---- requests carried out at the start of the next frame ----
    void RequestSave();                   // F5: the save dialog asks
    void RequestLoad();                   // F6: the load dialog asks
    void SetSaveRequest(const char* path);
    void SetLoadRequest(const char* path);
    void SetReplayFileRequest(const char* name);
    // The frame's step: a pending save, then a pending load.
    void RunPendingRequests();
    void SaveGame();
    void LoadGame();

    // A hash of the state a save would hold (the game block, the level index
    // and the level record).
    std::uint64_t StateHash() const;
    // The state hash at the start of the frame after a recording's last
    // frame, and after a replay's last frame; 0 until there was one.
    std::uint64_t RecordingEndHash() const { return recordingEndHash_; }
    std::uint64_t ReplayEndHash() const { return replayEndHash_; }

    // ---- recording and replay ----
    void StartRecording();
    void StopRecording();
    void ReplayRecording(bool slow);
    void SaveReplayDialog();
    void LoadReplayDialog();
    void StartReplayFromFile(const char* name, bool slow);
    bool RequestReplayFile(const char* name);
    bool SaveReplay(const char* name);
    // The mouse and keyboard polls record and replay through InputHost, which
    // KelGame installs; these two do the same for tools and tests.
    // While recording: one entry per frame into the current level.
    void RecordFrame(const std::vector<std::uint8_t>& keys, std::uint8_t mouseFlags, const MouseMoveRecord& move);
    // The polls while replaying: the next recorded frame, or false when the
    // recording is used up or the abort key is down (the replay then ends and
    // the return save is loaded in the next frame).
    bool TakeReplayFrame(bool abortKeyDown, std::vector<std::uint8_t>* keys, std::uint8_t* mouseFlags,
                         MouseMoveRecord* move);
    void EndReplay();

    // ---- dialogs ----
    void SaveGameFileDialog();
    void LoadGameFileDialog();
    void SaveReplayFileDialog();
    void LoadReplayFileDialog();

    // The two temporary saves in the start-up directory.
    static String StartSavePath();
    static String ReturnSavePath();

    // ---- state ----
    std::uint32_t replayAbortKey = 62;
    std::uint32_t replayFrameRate = 0;
    std::uint8_t cursorVisible = 0;
    std::uint8_t recording = 0;
    std::uint8_t replaying = 0;
    std::uint8_t loadPending = 0;
    std::uint8_t savePending = 0;
    std::uint8_t replayFilePending = 0;
    std::uint8_t slowReplay = 0;
    String loadPath;
    String savePath;
    String replayFilePath;
    std::int32_t userDataClass = -1;
    std::int32_t currentLevel = 0;
    std::int32_t previousLevel = -1;
    std::uint8_t changePending = 1;
    Behavior behavior;

private:
    void AppendHistory(std::int32_t index);
    void DropHistoryAfterPosition();
    // Writes a save file (tag, game block, level index, level record) to a
    // temporary file and puts it in place; false (nothing replaced) on failure.
    bool WriteSave(const char* path, const char* tag);
    // Reads and checks a whole save file, then puts it in place. False (and
    // nothing changed) when it cannot be opened, has another tag or does not
    // fit; the caller reports.
    bool ReadSave(const char* path, bool deleteCursor);
    void ShowError(int messageSlot);

    std::vector<std::int32_t> history;
    std::uint32_t historyCapacity = 10;
    std::int32_t historyPosition = -1;
    bool switchedOnce = false;
    std::size_t replayPosition = 0;
    bool wasRecording_ = false;
    std::uint64_t recordingEndHash_ = 0;
    std::uint64_t replayEndHash_ = 0;
};

extern KelGame* TheGame;
// Every level of the game file, for the whole run. It is never destroyed at
// exit (the shut-down empties it), so no level outlives the pools its
// objects come from.
extern NodeList& LevelList;

GameNode* FindLevelByName(const char* name);
GameNode* FindLevelByNumber(std::int32_t index);
// At the front of LevelList unless a level with the same number is there
// (then false: the level is neither added nor deleted).
bool AddLevel(GameNode* level);

// Save-file tags.
constexpr char kSaveTag[] = "KEL_SAV";
constexpr char kStateSaveTag[] = "KEL_SAR";
constexpr char kReplayTag[] = "KEL_REP";

// The replay file: its tag and the recording. Read fails (false, `out`
// untouched) on a wrong tag, counts the data cannot hold, bytes after the
// recording, or sections that do not hold the same number of frames.
bool WriteReplayFile(const char* path, const InputRecording& recording);
bool ReadReplayFile(const char* path, InputRecording* out);
// The level index a save file holds, after checking its envelope; -1 when the
// file cannot be read or has no save tag.
std::int32_t ReadSaveLevelIndex(const char* path);
