/*
 * Tracks which level is requested and which is in use, and carries out save, load and input-replay
 * requests for the game object. The request methods set flags and paths; RunPendingRequests does
 * the work later, saving before loading. currentLevel is the requested index, counted from 0,
 * while the global CurrentLevel points at the level in use and follows in SelectRequestedLevel or
 * ReadSave. A replay pairs a start save with recorded input: the save is loaded, the recorded
 * frames are fed in, and EndReplay queues the return save that brings the earlier state back.
 * Loads parse the whole save file before they replace game state.
 */
#include "engine/world/KelGame.h"

#include <cstring>
#include <memory>

#include "engine/core/EngineGlobals.h"
#include "engine/core/EngineMessages.h"
#include "engine/core/ScriptHooks.h"
#include "engine/core/Stream.h"
#include "engine/frame/display/WindowState.h"
#include "engine/frame/input/Keyboard.h"
#include "engine/frame/input/Mouse.h"
#include "engine/platform/FileDialogs.h"
#include "engine/platform/Files.h"
#include "engine/world/LevelHooks.h"

// The constructor leaves this pointer alone; the destructor clears it only if it still points at
// the object going away.
KelGame* TheGame = nullptr;
NodeList& LevelList = *new NodeList();

namespace {

std::string Str(const String& s) { return s.str(); }

// The comparison is exact, case included: "a.sav" ends with ".sav", "a.SAV" does not. A name
// shorter than the extension fails the size test before size() - n could wrap.
bool EndsWith(const std::string& name, const char* ext) {
    const std::size_t n = std::strlen(ext);
    return name.size() >= n && name.compare(name.size() - n, n, ext) == 0;
}

// The size of the game's save block, measured by writing it once in memory.
std::uint32_t GameBlockSize() {
    // The file stores no length for the block, so readers depend on this size to find the level
    // index behind it. SaveGameVariables must therefore write the same number of bytes whatever
    // the state of the game.
    if (!GameCallbacks.SaveGameVariables) return 0;
    auto s = Stream::ToMemory();
    GameCallbacks.SaveGameVariables(*s);
    return static_cast<std::uint32_t>(s->Written().size());
}

// What a save holds after its tag: the game block, the level index and the
// level record.
void WriteState(Stream& s) {
    // The order here is the file format: ParseSave and ReadSaveLevelIndex read the same sequence
    // back. CurrentLevel must not be null; WriteSave and StateHash check that before they call.
    if (GameCallbacks.SaveGameVariables) GameCallbacks.SaveGameVariables(s);
    // Levels are numbered from 1 but saved as an index from 0, so level number 3 is stored as 2.
    s.WriteU32(CurrentLevel->number - 1u);
    CurrentLevel->Save(s);
}

// A save file read and checked, not yet put in place.
struct ParsedSave {
    std::vector<std::uint8_t> gameBlock;
    std::int32_t levelIndex = -1;
    GameNode* level = nullptr;
    std::unique_ptr<LevelRecord> record;
};

// Tags are seven characters without a terminating zero, hence memcmp over 7 bytes. With b given,
// either tag will do, which lets dialog saves and state saves share one reader.
bool ReadTag(Stream& s, const char* a, const char* b = nullptr) {
    char tag[7] = {};
    if (!s.ReadBytes(tag, 7)) return false;
    return std::memcmp(tag, a, 7) == 0 || (b && std::memcmp(tag, b, 7) == 0);
}

// Gives null on the first thing that does not fit. The caller can still back out at that point,
// because CurrentLevel and the history are only changed later, in ReadSave.
std::unique_ptr<ParsedSave> ParseSave(const char* path) {
    auto s = Stream::TryOpen(path, 0);
    if (!s || !ReadTag(*s, kSaveTag, kStateSaveTag)) return nullptr;
    auto parsed = std::make_unique<ParsedSave>();
    parsed->gameBlock.resize(GameBlockSize());
    std::uint32_t index = 0;
    // The upper bound on index keeps the cast to a signed value below from turning negative.
    if (!s->ReadBytes(parsed->gameBlock.data(), static_cast<std::int32_t>(parsed->gameBlock.size())) ||
        !s->ReadU32(&index) || index > 0x7FFFFFFFu)
        return nullptr;
    parsed->levelIndex = static_cast<std::int32_t>(index);
    parsed->level = FindLevelByNumber(parsed->levelIndex);
    if (!parsed->level) return nullptr;
    parsed->record = GameNode::ReadRecord(*s);
    // Bytes left over after the record also refuse the file, since they mean its layout is not the
    // one expected.
    if (!parsed->record || s->Failed() || !s->AtEnd()) return nullptr;
    // With no change pending, the level the record requests is its own: a
    // record of one level labelled as another is refused.
    if (!parsed->record->gameChangePending && parsed->record->gameCurrentLevel != parsed->levelIndex) return nullptr;
    return parsed;
}

}  // namespace

// Reads only as far as the index: the game block goes into a scratch buffer and the level record
// is not looked at, so a result of 0 or more does not prove that the save will load.
std::int32_t ReadSaveLevelIndex(const char* path) {
    auto s = Stream::TryOpen(path, 0);
    if (!s || !ReadTag(*s, kSaveTag, kStateSaveTag)) return -1;
    std::vector<std::uint8_t> block(GameBlockSize());
    std::uint32_t index = 0;
    if (!s->ReadBytes(block.data(), static_cast<std::int32_t>(block.size())) || !s->ReadU32(&index) ||
        index > 0x7FFFFFFFu)
        return -1;
    return static_cast<std::int32_t>(index);
}

// ---- level list ----

GameNode* FindLevelByName(const char* name) {
    if (!name || !*name) return nullptr;
    for (node* n = LevelList.First(); n != LevelList.End(); n = n->next) {
        auto* level = static_cast<GameNode*>(n);
        if (level->name.Equals(name)) return level;
    }
    return nullptr;
}

GameNode* FindLevelByNumber(std::int32_t index) {
    // The highest usable index is 0x7FFFFFFE, which stands for level number 0x7FFFFFFF.
    if (index < 0 || index == 0x7FFFFFFF) return nullptr;
    for (node* n = LevelList.First(); n != LevelList.End(); n = n->next) {
        auto* level = static_cast<GameNode*>(n);
        if (level->number == static_cast<std::uint32_t>(index) + 1) return level;
    }
    return nullptr;
}

bool AddLevel(GameNode* level) {
    // A level whose next is set counts as already linked; pushing it again would break the list it
    // is in.
    if (!level || level->next) return false;
    // Numbers outside this range skip the duplicate test, and FindLevelByNumber cannot reach them
    // either.
    if (level->number >= 1 && level->number <= 0x7FFFFFFFu &&
        FindLevelByNumber(static_cast<std::int32_t>(level->number - 1)))
        return false;
    LevelList.PushFront(level);
    return true;
}

// ---- the game object ----

KelGame::KelGame() {
    history.reserve(historyCapacity);
    SetFrameRateSource(&CurrentLevelFrameRate);
}

KelGame::~KelGame() {
    platform::RemoveFile(Str(StartSavePath()));
    platform::RemoveFile(Str(ReturnSavePath()));
    if (TheGame == this) TheGame = nullptr;
}

String KelGame::StartSavePath() { return StartupDirectory + "\\gamesavestartrecording.sat"; }
String KelGame::ReturnSavePath() { return StartupDirectory + "\\gamesavewhenreplay.sat"; }

void KelGame::RequestLevelChange(std::int32_t index) {
    // Set even when the index turns out to be unknown. UpdateHistoryForSwitch later compares it
    // with currentLevel to decide whether the switch is a new visit.
    previousLevel = currentLevel;
    if (!FindLevelByNumber(index)) return;
    currentLevel = index;
    changePending = 1;
    // Runs after the new target is stored, so exit code that looks at the game already sees the
    // request. CurrentLevel is still the level being left.
    if (CurrentLevel) CurrentLevel->RunOnExit();
}

void KelGame::RequestLevelChangeByName(const char* name) {
    GameNode* level = FindLevelByName(name);
    if (level && level->number >= 1 && level->number <= 0x7FFFFFFFu)
        RequestLevelChange(static_cast<std::int32_t>(level->number - 1));
}

// The main loop ends the program at its next pass.
void KelGame::RequestQuit() { RequestApplicationQuit(); }

void KelGame::DropHistoryAfterPosition() {
    // Keeps the entries up to and including the position: with {0, 2, 5} and position 1, keep is 2
    // and the 5 goes. At position -1 nothing is kept.
    const auto keep = static_cast<std::size_t>(historyPosition + 1 > 0 ? historyPosition + 1 : 0);
    if (history.size() > keep) history.resize(keep);
}

void KelGame::AppendHistory(std::int32_t index) {
    // Capacity grows in steps of 10, from 10 to 20 and so on, and is reserved before the push. The
    // position then moves to the new entry, so callers drop the entries after the old position
    // first.
    if (history.size() == historyCapacity) {
        historyCapacity += 10;
        history.reserve(historyCapacity);
    }
    history.push_back(index);
    ++historyPosition;
}

void KelGame::UnloadCurrentLevel() {
    // OnUnload is skipped on the first switch, when no level has been left yet.
    if (switchedOnce && CurrentLevel) CurrentLevel->RunOnUnload();
    switchedOnce = true;
}

void KelGame::ClearCurrentLevel() {
    if (CurrentLevel) CurrentLevel->ClearContents();
}

void KelGame::UpdateHistoryForSwitch() {
    DropHistoryAfterPosition();
    // A new game starts with previousLevel -1 and currentLevel 0, so the first switch records
    // level 0 and moves the position from -1 to 0.
    if (currentLevel != previousLevel) AppendHistory(currentLevel);
}

bool KelGame::SelectRequestedLevel() {
    GameNode* level = FindLevelByNumber(currentLevel);
    if (!level) return false;
    CurrentLevel = level;
    return true;
}

GameNode* KelGame::SwitchLevel() {
    // OnUnload has to come before the clearing, or it would find the level's contents gone.
    UnloadCurrentLevel();
    StopRecording();
    ClearCurrentLevel();
    // Reset before Start runs, so a level change requested by the new level's own start code stays
    // pending for the next switch.
    changePending = 0;
    UpdateHistoryForSwitch();
    // CurrentLevel keeps pointing at the level left, which has been cleared by now and is not
    // started again.
    if (!SelectRequestedLevel()) return CurrentLevel;
    // Hidden before Start, so start code that shows the cursor has the last word.
    SetCursorVisible(false);
    CurrentLevel->Start();
    return CurrentLevel;
}

void KelGame::SetCursorVisible(bool visible) {
    cursorVisible = visible ? 1 : 0;
    GetLevelHooks().ShowCursorSprite(visible);
}

void KelGame::SetUserDataClass(std::int32_t i) {
    // An index outside 0 to UserDataClassLastIndex leaves both the stored class and the user data
    // as they are.
    if (i < 0 || i > UserDataClassLastIndex) return;
    userDataClass = i;
    SetUserData(CloneUserData(i));
}

// ---- requests ----

void KelGame::RequestSave() {
    recording = 0;
    // No path is set here: SaveGame takes an empty savePath as the order to ask with a dialog.
    savePending = 1;
}

void KelGame::RequestLoad() {
    recording = 0;
    loadPending = 1;
}

void KelGame::SetSaveRequest(const char* path) {
    recording = 0;
    savePending = 1;
    // A null path leaves the one already stored in place, and a second request before the next
    // frame replaces the first.
    if (path) savePath = path;
}

void KelGame::SetLoadRequest(const char* path) {
    recording = 0;
    loadPending = 1;
    if (path) loadPath = path;
}

void KelGame::SetReplayFileRequest(const char* name) {
    if (name && *name) replayFilePath = name;
    replayFilePending = 1;
}

void KelGame::RunPendingRequests() {
    // Before anything of this frame: the state the frames recorded or
    // replayed led to, for comparing a replay with its recording.
    if (wasRecording_ && !recording) recordingEndHash_ = StateHash();
    if (replaying && CurrentLevel && TheKeyboard &&
        TheKeyboard->replayFrame >= CurrentLevel->recording.KeyFrameCount())
        replayEndHash_ = StateHash();
    // Saving must come first. ReplayRecording queues the return save and the load of the start
    // save together; the other way round, the return save would hold the start state instead of
    // the one to come back to.
    if (savePending) SaveGame();
    if (loadPending) LoadGame();
    // Taken after the save, which may have switched recording off because the start save failed.
    // Such a recording then leaves no end hash.
    wasRecording_ = recording != 0;
}

std::uint64_t KelGame::StateHash() const {
    // Zero stands for no level.
    if (!CurrentLevel) return 0;
    auto s = Stream::ToMemory();
    WriteState(*s);
    // FNV-1a over the bytes a save would hold after its tag.
    std::uint64_t h = 14695981039346656037ull;
    for (std::uint8_t b : s->Written()) h = (h ^ b) * 1099511628211ull;
    return h;
}

void KelGame::ShowError(int messageSlot) { platform::GetFileDialogs().ShowError("Error", EngineMessage(messageSlot)); }

bool KelGame::WriteSave(const char* path, const char* tag) {
    if (!CurrentLevel || !path || !*path) return false;
    // A save to "a.sav" is built as "a.sav.tmp" and renamed once complete, so a failure midway
    // leaves an earlier "a.sav" readable.
    const String temporary = String(path) + ".tmp";
    auto s = Stream::TryOpen(temporary.c_str(), 1);
    if (!s) return false;
    s->WriteBytes(tag, 7);
    WriteState(*s);
    // The results of the writes are not looked at one by one; what Close returns decides whether
    // the file counts as written.
    const bool written = s->Close();
    if (!written || !platform::RenameFile(Str(temporary), path)) {
        platform::RemoveFile(Str(temporary));
        return false;
    }
    return true;
}

// Goes from what can still fail to what cannot be undone: parse the file, hand over the game
// block, then clear the old level and adopt the record. deleteCursor is true for a load from the
// dialog and false for a load from a stored path.
bool KelGame::ReadSave(const char* path, bool deleteCursor) {
    std::unique_ptr<ParsedSave> parsed = ParseSave(path);
    if (!parsed) return false;
    if (GameCallbacks.LoadGameVariables) {
        auto block = Stream::FromMemory(parsed->gameBlock.data(), static_cast<std::uint32_t>(parsed->gameBlock.size()));
        GameCallbacks.LoadGameVariables(*block);
        // The game refuses a block it cannot use (it then changes nothing):
        // the load fails before anything of the level is touched.
        if (block->Failed()) return false;
    }
    // The requested index before the load. Loading a save of that same level adds no history
    // entry, though entries after the position are dropped either way.
    const std::int32_t before = currentLevel;
    if (CurrentLevel) CurrentLevel->ClearContents();
    if (deleteCursor) GetLevelHooks().DeleteCursor();
    DropHistoryAfterPosition();
    if (parsed->levelIndex != before) AppendHistory(parsed->levelIndex);
    CurrentLevel = parsed->level;
    SetCursorVisible(false);
    CurrentLevel->Adopt(*parsed->record);
    return true;
}

namespace {
// While a file dialog is up the game's devices let go of the mouse and the
// keyboard; afterwards they take them again with every record cleared, so no
// key or button of the dialog reaches the game.
struct DialogInputGuard {
    DialogInputGuard() {
        if (TheMouse) TheMouse->Unacquire();
        if (TheKeyboard) TheKeyboard->Unacquire();
    }
    ~DialogInputGuard() {
        if (TheMouse) {
            TheMouse->Acquire();
            TheMouse->ClearButtons();
        }
        if (TheKeyboard) {
            TheKeyboard->Acquire();
            TheKeyboard->Clear();
        }
    }
};
}  // namespace

void KelGame::SaveGame() {
    if (savePath.IsEmpty()) {
        // Lives until the end of this branch, so the devices are taken back only after the dialog
        // and its error message are closed.
        DialogInputGuard input;
        SaveGameFileDialog();
    } else if (!WriteSave(savePath.c_str(), kStateSaveTag)) {
        ShowError(kMsgErrorSavingFile);
        // A state save that the recording or the replay depends on failed:
        // neither may go on from a missing or stale state.
        if (savePath == StartSavePath()) recording = 0;
        if (savePath == ReturnSavePath() && replaying) {
            replaying = 0;
            replayFilePending = 0;
            replayFilePath.Clear();
            slowReplay = 0;
            // RunPendingRequests tests loadPending right after this save. Clearing it here keeps
            // the start save from being loaded when there is no return save to come back to.
            loadPending = 0;
            loadPath.Clear();
        }
    }
    // Cleared on failure too, so a failed save is reported once and not tried again every frame.
    savePending = 0;
    savePath.Clear();
}

void KelGame::LoadGame() {
    if (loadPath.IsEmpty()) {
        {
            DialogInputGuard input;
            LoadGameFileDialog();
        }
        loadPending = 0;
        loadPath.Clear();
        return;
    }
    InputRecording replay;
    bool replayOk = true;
    // The replay is read into a local first. If it is bad, ReadSave is never called and the
    // running level stays as it is.
    if (replayFilePending) replayOk = ReadReplayFile(replayFilePath.c_str(), &replay);
    const bool loaded = replayOk && ReadSave(loadPath.c_str(), false);
    if (!loaded) {
        ShowError(kMsgErrorLoadingReplay);
        // Nothing changed; a replay that depended on this load stops here
        // rather than running on frames of another state.
        if (replaying && !(loadPath == ReturnSavePath())) {
            replaying = 0;
            // A replayFrameRate of 0 means that no rate has been stored yet.
            if (CurrentLevel && replayFrameRate) CurrentLevel->SetFrameRate(replayFrameRate);
        }
        replayFilePending = 0;
        replayFilePath.Clear();
        slowReplay = 0;
        loadPending = 0;
        loadPath.Clear();
        return;
    }
    loadPending = 0;
    loadPath.Clear();
    // TakeReplayFrame counts with replayPosition, while the keyboard and mouse keep counters of
    // their own; all of them must start at 0 to stay in step.
    replayPosition = 0;
    // A replay starts from its first recorded frame.
    if (TheKeyboard) TheKeyboard->replayFrame = 0;
    if (TheMouse) TheMouse->replayFrame = 0;
    if (replayFilePending) {
        // Handed over only now, because ReadSave has just made the saved level current and the
        // frames belong to that one.
        CurrentLevel->recording = std::move(replay);
        replayFilePath.Clear();
        replayFilePending = 0;
    }
    if (slowReplay) {
        // A slow replay runs at a quarter of the nominal rate but not below 15: 100 gives 25,
        // while 40 gives 10 and is raised to 15.
        const std::uint32_t slow = CurrentLevel->nominalFrameRate / 4;
        CurrentLevel->SetFrameRate(slow < 15 ? 15 : slow);
        slowReplay = 0;
    }
}

// ---- dialogs ----

namespace {
platform::FileDialogRequest DialogRequest(bool save, const char* filter, const char* pattern, const char* ext) {
    platform::FileDialogRequest r;
    r.save = save;
    r.filterName = filter;
    r.pattern = pattern;
    r.defaultExtension = ext;
    r.initialDirectory = platform::CurrentDirectory().value_or("");
    // A file to load has to be there already; a file to save need not exist yet.
    r.mustExist = !save;
    return r;
}
}  // namespace

void KelGame::SaveGameFileDialog() {
    std::string name;
    // A false return from Ask ends the method without an error message. The name check comes
    // before WriteSave, so a wrong extension writes nothing.
    if (!platform::GetFileDialogs().Ask(DialogRequest(true, "Saved Files (*.sav)", "*.sav", "sav"), &name)) return;
    if (!EndsWith(name, ".sav") || !WriteSave(name.c_str(), kSaveTag)) ShowError(kMsgErrorSavingFile);
}

void KelGame::LoadGameFileDialog() {
    std::string name;
    if (!platform::GetFileDialogs().Ask(DialogRequest(false, "Load Files (*.sav)", "*.sav", "sav"), &name)) return;
    // Loads at once instead of queueing a request; LoadGame calls this from within the frame's
    // pending step.
    if (!EndsWith(name, ".sav") || !ReadSave(name.c_str(), true)) ShowError(kMsgErrorLoadingFile);
}

void KelGame::SaveReplayFileDialog() {
    std::string name;
    if (!platform::GetFileDialogs().Ask(DialogRequest(true, "Saved Replays (*.rep)", "*.rep", "rep"), &name)) return;
    if (!EndsWith(name, ".rep")) return ShowError(kMsgErrorSavingReplay);
    SaveReplay(name.c_str());
}

void KelGame::LoadReplayFileDialog() {
    std::string name;
    if (!platform::GetFileDialogs().Ask(DialogRequest(false, "Load Replays (*.rep)", "*.rep", "rep"), &name)) return;
    if (!EndsWith(name, ".rep")) return ShowError(kMsgErrorLoadingReplay);
    // This only queues the replay. The files are read into the game by LoadGame once
    // RunPendingRequests reaches the request.
    StartReplayFromFile(name.c_str(), false);
}

void KelGame::SaveReplayDialog() {
    recording = 0;
    DialogInputGuard input;
    SaveReplayFileDialog();
}

void KelGame::LoadReplayDialog() {
    recording = 0;
    DialogInputGuard input;
    LoadReplayFileDialog();
}

// ---- recording and replay ----

void KelGame::StartRecording() {
    // During a replay the level's recording is being read, so it must not be cleared and refilled.
    if (replaying || !CurrentLevel) return;
    // The start save is written at the next RunPendingRequests and is the state a replay of these
    // frames begins from.
    SetSaveRequest(StartSavePath().c_str());
    CurrentLevel->recording.Clear();
    // Must follow SetSaveRequest, which switches recording off.
    recording = 1;
}

void KelGame::StopRecording() { recording = 0; }

void KelGame::ReplayRecording(bool slow) {
    // A replay in progress keeps the return save it began with.
    if (replaying || !CurrentLevel || CurrentLevel->recording.KeyFrameCount() == 0) return;
    // Both requests run in the same RunPendingRequests call: the present state goes to the return
    // save, then the start save is loaded.
    SetSaveRequest(ReturnSavePath().c_str());
    SetLoadRequest(StartSavePath().c_str());
    recording = 0;
    replaying = 1;
    // Remembered so that EndReplay can undo the slower rate LoadGame may set.
    replayFrameRate = CurrentLevel->nominalFrameRate;
    if (slow) slowReplay = 1;
}

void KelGame::StartReplayFromFile(const char* name, bool slow) {
    if (replaying || !CurrentLevel) return;
    // Done first, so a refused file leaves replaying off and queues no return save. On success it
    // has queued the companion save and the replay file.
    if (!RequestReplayFile(name)) return;
    SetSaveRequest(ReturnSavePath().c_str());
    recording = 0;
    replaying = 1;
    replayFrameRate = CurrentLevel->nominalFrameRate;
    if (slow) slowReplay = 1;
}

namespace {
String CompanionName(const char* name) {
    String companion;
    const std::size_t n = std::strlen(name);
    // Cuts the last four characters, whatever they are: "demo.rep" has 8, keeps 4 and becomes
    // "demo.sar". A name of fewer than four characters leaves just ".sar".
    companion.AssignN(name, static_cast<std::uint32_t>(n >= 4 ? n - 4 : 0));
    companion += ".sar";
    return companion;
}
}  // namespace

bool KelGame::RequestReplayFile(const char* name) {
    recording = 0;
    if (!name || !*name) return false;
    const String companion = CompanionName(name);
    // Both files are checked whole before the companion replaces the start
    // save; the recording belongs to a level, and it must be this one.
    InputRecording check;
    // The recording read here serves only as a check and is dropped; LoadGame reads the file again
    // when the request is carried out.
    const std::unique_ptr<ParsedSave> parsed = ReadReplayFile(name, &check) ? ParseSave(companion.c_str()) : nullptr;
    // Level number 3 must match index 2. The subtraction is done in 64 bits so that a number of 0
    // gives -1 instead of wrapping. The companion becomes the start save because ReplayRecording
    // and SaveReplay both work from that file.
    if (!parsed || !CurrentLevel || parsed->levelIndex != static_cast<std::int64_t>(CurrentLevel->number) - 1 ||
        !platform::CopyFile(Str(companion), Str(StartSavePath()))) {
        ShowError(kMsgErrorLoadingReplay);
        return false;
    }
    SetLoadRequest(companion.c_str());
    SetReplayFileRequest(name);
    return true;
}

bool KelGame::SaveReplay(const char* name) {
    if (!CurrentLevel || CurrentLevel->recording.KeyFrameCount() == 0 || !name) return false;
    recording = 0;
    // The frames belong to this level; the start save must be this level's too.
    if (ReadSaveLevelIndex(StartSavePath().c_str()) != static_cast<std::int64_t>(CurrentLevel->number) - 1) {
        ShowError(kMsgErrorSavingReplay);
        return false;
    }
    // Both files are written whole beside their places before either takes
    // its place, so a full disk leaves the old pair as it was.
    const std::string replay = name, companion = Str(CompanionName(name));
    const std::string replayTemporary = replay + ".new", companionTemporary = companion + ".new";
    // The && chain stops at the first failure, so neither rename is tried until both new files
    // exist. WriteReplayFile adds a stage of its own: "demo.rep" passes through "demo.rep.new.tmp"
    // and "demo.rep.new".
    const bool written = platform::CopyFile(Str(StartSavePath()), companionTemporary) &&
                         WriteReplayFile(replayTemporary.c_str(), CurrentLevel->recording) &&
                         platform::RenameFile(companionTemporary, companion) &&
                         platform::RenameFile(replayTemporary, replay);
    if (!written) {
        platform::RemoveFile(companionTemporary);
        platform::RemoveFile(replayTemporary);
        ShowError(kMsgErrorSavingReplay);
    }
    return written;
}

void KelGame::RecordFrame(const std::vector<std::uint8_t>& keys, std::uint8_t mouseFlags,
                          const MouseMoveRecord& move) {
    if (!recording || !CurrentLevel) return;
    // Keys and mouse are appended together, which keeps the sections equally long; ReadReplayFile
    // refuses a file where they differ.
    CurrentLevel->recording.AppendKeys(keys);
    CurrentLevel->recording.AppendMouse(mouseFlags, move);
}

bool KelGame::TakeReplayFrame(bool abortKeyDown, std::vector<std::uint8_t>* keys, std::uint8_t* mouseFlags,
                              MouseMoveRecord* move) {
    if (!replaying || !CurrentLevel) return false;
    const InputRecording& r = CurrentLevel->recording;
    // With three recorded frames, positions 0, 1 and 2 are handed out and the fourth call ends the
    // replay. Testing both counts keeps the lookups below within every section.
    if (abortKeyDown || replayPosition >= r.KeyFrameCount() || replayPosition >= r.MouseFrameCount()) {
        EndReplay();
        return false;
    }
    const auto i = static_cast<std::uint32_t>(replayPosition);
    // Each output may be null if the caller does not want it; the position advances all the same.
    if (keys) *keys = r.KeyFrame(i);
    if (mouseFlags) *mouseFlags = r.MouseFlags(i);
    if (move) *move = r.MouseMove(i);
    ++replayPosition;
    return true;
}

void KelGame::EndReplay() {
    // The rate goes back on the level current now, before the return save is loaded.
    if (CurrentLevel && replayFrameRate) CurrentLevel->SetFrameRate(replayFrameRate);
    replaying = 0;
    // Only queued here: the state from before the replay returns at the next RunPendingRequests.
    SetLoadRequest(ReturnSavePath().c_str());
}

// ---- replay file ----

bool WriteReplayFile(const char* path, const InputRecording& r) {
    const String temporary = String(path) + ".tmp";
    auto s = Stream::TryOpen(temporary.c_str(), 1);
    if (!s) return false;
    s->WriteBytes(kReplayTag, 7);
    r.WriteReplay(*s);
    // As in WriteSave, the rename waits for a good Close, so a reader never finds a half-written
    // file under the final name.
    const bool written = s->Close();
    if (!written || !platform::RenameFile(Str(temporary), path)) {
        platform::RemoveFile(Str(temporary));
        return false;
    }
    return true;
}

bool ReadReplayFile(const char* path, InputRecording* out) {
    // A null path is treated like a file that cannot be opened.
    auto s = path ? Stream::TryOpen(path, 0) : nullptr;
    if (!s || !ReadTag(*s, kReplayTag)) return false;
    InputRecording r;
    if (!r.ReadReplay(*s) || !s->AtEnd()) return false;
    // Each replayed frame takes one entry of every section: they must agree.
    const std::size_t frames = r.Keys().size();
    if (r.MouseFlagsArray().size() != frames || r.MouseMoves().size() != frames) return false;
    *out = std::move(r);
    return true;
}
