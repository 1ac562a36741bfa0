/*
 * Supplies the default behaviour of the level services until another part installs its own hooks.
 * Callers reach them through GetLevelHooks, which follows a single pointer. The default staging
 * methods hand back a state that reads nothing from the stream and applies nothing.
 */
#include "engine/world/LevelHooks.h"

namespace {
class NoState final : public StagedState {
public:
    void Load(Stream&) override {}
    void Apply() override {}
};
LevelHooks defaultHooks;
LevelHooks* installed = &defaultHooks;
}  // namespace

const char* LevelHooks::ClassName(LevelObjectKind kind) {
    switch (kind) {
        case LevelObjectKind::kSprite: return "Sprite";
        case LevelObjectKind::kMap: return "Map";
        case LevelObjectKind::kVariable: return "Variable";
        case LevelObjectKind::kSound: return "Sound";
        case LevelObjectKind::kStreamedSound: return "StreamedSound";
        case LevelObjectKind::kMidiFile: return "MidiFile";
        case LevelObjectKind::kParticleSystem: return "ParticleSystem";
    }
    return "";
}

std::unique_ptr<StagedState> LevelHooks::StageMouse() { return std::make_unique<NoState>(); }
std::unique_ptr<StagedState> LevelHooks::StageCursor() { return std::make_unique<NoState>(); }
std::unique_ptr<StagedState> LevelHooks::StageScreenEffects() { return std::make_unique<NoState>(); }

LevelHooks& GetLevelHooks() { return *installed; }
// Null puts the defaults back, so GetLevelHooks has an object to return at any time.
void SetLevelHooks(LevelHooks* hooks) { installed = hooks ? hooks : &defaultHooks; }
