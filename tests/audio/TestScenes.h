#pragma once
// Levels of the tests' own: a scene source compiled as the content build
// compiles a level's, against the game file and the built art, sounds and
// music (and MIDI resources the test adds), into the bytes of a scene file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "tools/formats/SceneFileCodec.h"
#include "tools/kelc/ArtSource.h"
#include "tools/kelc/ContentBuild.h"
#include "tools/kelc/GameSource.h"
#include "tools/kelc/MusicSource.h"
#include "tools/kelc/SceneSource.h"
#include "tools/kelc/SoundSource.h"

namespace audio_test {

struct BuiltSources {
    kelc::GameSource game;
    kelc::ArtSource art;
    kelc::SoundSource sounds;
    kelc::MusicSource music;
};

inline const BuiltSources& Sources() {
    static const BuiltSources sources = [] {
        const std::string content = std::string(QUORVEL_SOURCE_DIR) + "/content";
        kelc::Diagnostics diag;
        BuiltSources s;
        s.game = kelc::ReadGameSource(content + "/game.yaml", diag);
        s.art = kelc::ReadAllArt(content, diag);
        s.sounds = kelc::ReadSoundSource(content + "/sounds.yaml", diag);
        s.music = kelc::ReadMusicSource(content + "/music.yaml", diag);
        return s;
    }();
    return sources;
}

// The scene file of the source; extraMusic names "midi" resources the test
// registers itself. An empty result (with the faults reported) when it does
// not compile.
inline std::vector<std::uint8_t> CompileScene(const std::string& source,
                                              const std::vector<std::string>& extraMusic = {}) {
    TempDir dir;
    {
        std::ofstream out(dir / "level.yaml");
        out << source;
    }
    kelc::Diagnostics diag;
    kelc::SceneSource scene = kelc::ReadSceneSource(dir / "level.yaml", diag);
    kelc::MusicSource music = Sources().music;
    for (const std::string& name : extraMusic) music.pieces.push_back(kelc::MusicPiece{name, 120, {}, {}});
    if (!diag.HasErrors())
        kelc::ValidateSceneFile(scene, kelc::SceneContext{&Sources().game, &Sources().art, &Sources().sounds, &music},
                                diag);
    std::string error;
    if (diag.HasErrors() || !kelc::WriteSceneFile(scene.scene, dir / "level.bin", &error)) {
        ADD_FAILURE() << diag.Text() << error;
        return {};
    }
    std::ifstream in(dir / "level.bin", std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The page the tests' levels are drawn on, and its sounds' header.
inline const char* kPageHeader = R"(
header:
  world: [640, 480]
  scroll_box: [0, 0, 640, 480]
  view: [1024, 768]
)";

}  // namespace audio_test
