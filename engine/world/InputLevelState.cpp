#include "engine/world/InputLevelState.h"

#include "engine/core/Stream.h"
#include "engine/frame/input/Mouse.h"
#include "engine/world/CursorWorld.h"
#include "engine/world/KelCursor.h"
#include "engine/world/KelGame.h"
#include "engine/world/Sprite.h"

namespace {
class MouseStage final : public StagedState {
public:
    void Load(Stream& stream) override { record_.Read(stream); }
    void Apply() override {
        if (TheMouse) TheMouse->SetRecord(record_);
    }

private:
    MouseRecord record_;
};

class CursorStage final : public StagedState {
public:
    void Load(Stream& stream) override {
        cursor_ = std::make_unique<KelCursor>();
        if (!cursor_->ReadRecord(stream)) cursor_.reset();
    }
    void Apply() override {
        if (!cursor_) return;
        DeleteLevelCursor();
        // Its sprite is one of the loaded level's, found when the cursor is
        // shown or hidden; only the built-in graphics are made again (the
        // level was cleared before the load).
        BuildBuiltInCursorGraphics();
        TheCursor = cursor_.release();
    }

private:
    std::unique_ptr<KelCursor> cursor_;
};
}  // namespace

void SaveMouseRecord(Stream& stream) {
    if (TheMouse)
        TheMouse->SaveState(stream);
    else
        MouseRecord{}.Write(stream);
}

std::unique_ptr<StagedState> StageMouseRecord() { return std::make_unique<MouseStage>(); }

bool LevelHasCursor() { return TheCursor != nullptr; }

void SaveCursorRecord(Stream& stream) {
    if (TheCursor) TheCursor->Save(stream);
}

std::unique_ptr<StagedState> StageCursorRecord() { return std::make_unique<CursorStage>(); }

void DeleteLevelCursor() {
    delete TheCursor;  // its sprite belongs to the level and stays
    TheCursor = nullptr;
}

void ShowCursorSprite(bool visible) {
    Sprite* s = FindSpriteByName(kCursorSpriteKey);
    if (s) s->SetInactive(visible ? 0 : 1);
    if (TheCursor) TheCursor->sprite = s;
    if (TheCursor && TheMouse)
        TheMouse->SetLocation(static_cast<std::int32_t>(TheCursor->x), static_cast<std::int32_t>(TheCursor->y));
}

void RunCursorBehavior() {
    if (TheCursor && TheGame && TheGame->IsCursorVisible()) TheCursor->behavior.Run(TheCursor);
}
