#pragma once
// The readable source of a level's scene file (content/levels/<Level>.yaml)
// and the checks that hold it to the game file, the bitmaps and the sounds.
//
// Repetition: any record of a list may carry "for: {R: 1..8, C: 1..14}"
// (nested in the order written), which repeats it with those variables in
// force; numeric fields may then be formulas ("59 + 64 * (C - 1)") and texts
// interpolations ("sphere_tower_placement_{R}{C:02}"). A record may also
// "use: NAME" one of the file's templates, whose fields its own override.
#include <string>

#include "tools/formats/SceneFile.h"
#include "tools/kelc/Diagnostics.h"

namespace kelc {

struct GameSource;
struct ArtSource;
struct MusicSource;
struct SoundSource;

struct SceneSource {
    SceneFile scene;
    std::string file;
};

SceneSource ReadSceneSource(const std::string& path, Diagnostics& diagnostics);

// What a scene is checked against; art and sounds may be null (not checked).
struct SceneContext {
    const GameSource* game = nullptr;
    const ArtSource* art = nullptr;
    const SoundSource* sounds = nullptr;
    const MusicSource* music = nullptr;
};

// Checks: behaviour, machine, timer and particle function indices inside
// their tables; selector and flag bytes 0 or 1; sprite-data entries 0 to 999,
// each once, entry 0 present when there are sprites; every sprite's entry,
// animation and frame present; loop frames within their animations; frame
// sizes at least 1 and within their bitmaps, collision rectangles within their
// frames; display lists 0 to 15; the maps that sprites, texts and particle
// systems name exist; names distinct; map, text and effect kinds known;
// every text's frame tall enough for one line of its font (TextFrames.h); the
// sprites' local variables and the positions the game moves them to held to
// the game's rules (GameRuleChecks.h).
void ValidateSceneFile(const SceneSource& scene, const SceneContext& context, Diagnostics& diagnostics);

}  // namespace kelc
