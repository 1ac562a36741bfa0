/*
 * Turns a folder of YAML sources into the game's binary files, and lists such binaries back as
 * text. BuildContent runs the whole chain: the game file first, then bitmaps, sounds and music,
 * then the levels, which are validated against all of those, and last a manifest of what was
 * written. A source that reads or validates with errors is not written out, and its messages end
 * up in *report. The single-file compile functions share LoadGame with the full build, so a game
 * source meets the same checks on either path.
 */
#include "tools/kelc/ContentBuild.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>

#include "tools/formats/GameFileCodec.h"
#include "tools/formats/SceneFileCodec.h"
#include "tools/kelc/ArtSource.h"
#include "tools/kelc/GameSource.h"
#include "tools/kelc/MusicSource.h"
#include "tools/kelc/OutputFile.h"
#include "tools/kelc/SceneSource.h"
#include "tools/kelc/SoundSource.h"

namespace kelc {
namespace fs = std::filesystem;

namespace {

// Reads and validates in three steps, each run only if the one before left no errors, so the
// validators do not work on a half-read game. Messages are appended to *report, and *game is
// assigned even when the result is false.
bool LoadGame(const std::string& source, GameSource* game, std::string* report) {
    Diagnostics diag;
    *game = ReadGameSource(source, diag);
    if (!diag.HasErrors()) ValidateGameFile(game->game, game->tables, diag);
    if (!diag.HasErrors()) ValidateGameRules(*game, diag);
    *report += diag.Text();
    return !diag.HasErrors();
}

// A manifest line, after a comment with the file's size and checksum: the
// manifest then changes whenever a file does, and the pack is remade.
std::string ManifestLine(const std::string& type, const std::string& name, const std::string& path) {
    // The checksum covers the file as it lies on disk, so this must run after the item is written.
    // Each byte is xored in before the multiply, so the result depends on the order of the bytes
    // too. A file that is empty or does not open yields "0 bytes, checksum 2166136261".
    std::ifstream in(path, std::ios::binary);
    std::uint32_t hash = 2166136261u;
    std::size_t size = 0;
    char c;
    while (in.get(c)) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        ++size;
    }
    return "# " + std::to_string(size) + " bytes, checksum " + std::to_string(hash) + "\n" + type + " " + name + " " +
           path + "\n";
}

// Writes each made item (a bitmap, sound or piece) as a file of the folder
// and lists it in the manifest.
template <class Item>
void WriteEach(const std::vector<Item>& items, const fs::path& folder, const char* extension, const char* type,
               bool (*write)(const Item&, const std::string&, std::string*), Diagnostics& diag,
               std::string& manifest) {
    for (const Item& item : items) {
        const std::string path = (folder / (item.name + extension)).string();
        std::string error;
        // A failed write is charged to the item's place in its source and the loop goes on, so one
        // run reports each item that fails. The failed item gets no manifest line.
        if (!write(item, path, &error)) {
            diag.Error(item.at, error);
            continue;
        }
        manifest += ManifestLine(type, item.name, path);
    }
}

}  // namespace

ArtSource ReadAllArt(const std::string& contentDir, Diagnostics& diag) {
    // art.yaml, then every art/*.yaml in name order: the levels' art lives
    // beside the shared recipes, one file per area.
    ArtSource art;
    std::vector<fs::path> sources;
    if (fs::exists(fs::path(contentDir) / "art.yaml")) sources.push_back(fs::path(contentDir) / "art.yaml");
    const fs::path artDir = fs::path(contentDir) / "art";
    if (fs::is_directory(artDir)) {
        std::vector<fs::path> more;
        for (const fs::directory_entry& e : fs::directory_iterator(artDir))
            if (e.path().extension() == ".yaml") more.push_back(e.path());
        // Directory iteration has no fixed order. Sorting keeps the recipes, and with them the
        // manifest lines, in the same order between runs, and settles which of two twins counts as
        // the first.
        std::sort(more.begin(), more.end());
        sources.insert(sources.end(), more.begin(), more.end());
    }
    for (const fs::path& p : sources) {
        ArtSource part = ReadArtSource(p.string(), diag);
        for (BitmapRecipe& b : part.bitmaps) {
            // The search covers the recipes accepted so far, so it finds twins inside one file as
            // well as across files. The first stays and the later one is reported. twin points
            // into art.bitmaps, so it must not be used after a push_back, which can move the
            // elements.
            if (const BitmapRecipe* twin = art.Find(b.name)) {
                diag.Error(b.at, "the bitmap \"" + b.name + "\" is also made at " + twin->at.Text());
                continue;
            }
            art.bitmaps.push_back(std::move(b));
        }
    }
    return art;
}

std::string SceneResourceName(const std::string& levelName) {
    std::string name = levelName;
    // The unsigned char parameter matters: std::toupper is undefined for negative values other
    // than EOF, and a plain char outside ASCII can be negative.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    return name;
}

bool CompileGameFile(const std::string& source, const std::string& out, std::string* report) {
    GameSource game;
    if (!LoadGame(source, &game, report)) return false;
    std::string error;
    if (!WriteGameFile(game.game, out, &error)) {
        *report += out + ": " + error + "\n";
        return false;
    }
    return true;
}

bool CompileSceneFile(const std::string& gameSource, const std::string& source, const std::string& out,
                      std::string* report) {
    GameSource game;
    if (!LoadGame(gameSource, &game, report)) return false;
    Diagnostics diag;
    SceneSource scene = ReadSceneSource(source, diag);
    if (!diag.HasErrors()) ValidateSceneFile(scene, SceneContext{&game, nullptr, nullptr}, diag);
    *report += diag.Text();
    if (diag.HasErrors()) return false;
    std::string error;
    if (!WriteSceneFile(scene.scene, out, &error)) {
        *report += out + ": " + error + "\n";
        return false;
    }
    return true;
}

// A bad game source or a failed write of KELGAME ends the build at once, since the levels depend
// on the game. Later faults are gathered instead, so one run covers art, sounds, music and levels;
// the result is then false.
bool BuildContent(const std::string& contentDir, const std::string& outDir, std::string* report) {
    std::error_code ec;
    fs::create_directories(fs::path(outDir) / "scenes", ec);
    fs::create_directories(fs::path(outDir) / "bitmaps", ec);
    fs::create_directories(fs::path(outDir) / "sounds", ec);
    fs::create_directories(fs::path(outDir) / "music", ec);
    std::string manifest = "# Made by kelc from " + contentDir + ": TYPE NAME PATH\n";
    bool ok = true;

    GameSource game;
    const std::string gameSource = (fs::path(contentDir) / "game.yaml").string();
    if (!LoadGame(gameSource, &game, report)) return false;
    const std::string gameOut = (fs::path(outDir) / "KELGAME").string();
    std::string error;
    if (!WriteGameFile(game.game, gameOut, &error)) {
        *report += gameOut + ": " + error + "\n";
        return false;
    }
    manifest += ManifestLine("RCDATA", "KELGAME", gameOut);

    // Art, sounds and music first: the levels check their frames against the
    // bitmaps and their sounds against what is made.
    Diagnostics diag;
    // One diag serves art, sounds and music, so an error in an earlier kind also keeps the later
    // kinds from being written, though they are still read and their messages collected.
    ArtSource art = ReadAllArt(contentDir, diag);
    if (!diag.HasErrors())
        WriteEach(art.bitmaps, fs::path(outDir) / "bitmaps", ".bmp", "BITMAP", &WriteBitmapFile, diag, manifest);
    SoundSource sounds;
    const fs::path soundSource = fs::path(contentDir) / "sounds.yaml";
    if (fs::exists(soundSource)) {
        sounds = ReadSoundSource(soundSource.string(), diag);
        if (!diag.HasErrors())
            WriteEach(sounds.sounds, fs::path(outDir) / "sounds", ".wav", "WAVE", &WriteWaveFile, diag, manifest);
    }
    MusicSource music;
    const fs::path musicSource = fs::path(contentDir) / "music.yaml";
    if (fs::exists(musicSource)) {
        music = ReadMusicSource(musicSource.string(), diag);
        if (!diag.HasErrors())
            WriteEach(music.pieces, fs::path(outDir) / "music", ".mid", "midi", &WriteMidiFile, diag, manifest);
    }

    // Every level of the game file whose source exists becomes a scene file.
    std::map<std::string, std::string> levelSources;
    std::string levels;  // the levels' faults
    const fs::path levelsDir = fs::path(contentDir) / "levels";
    if (fs::is_directory(levelsDir)) {
        // The map is keyed by stem, so the levels are compiled in sorted order whatever order the
        // directory yields, and the manifest lines stay stable.
        for (const fs::directory_entry& e : fs::directory_iterator(levelsDir))
            if (e.path().extension() == ".yaml") levelSources[e.path().stem().string()] = e.path().string();
    }
    for (const auto& [stem, path] : levelSources) {
        // A level source is tied to its record by file name: levels/Foo.yaml needs a record whose
        // scene is "Foo", and becomes scenes/FOO. A record without a source is passed over
        // silently.
        auto level = std::find_if(game.game.levels.begin(), game.game.levels.end(),
                                  [&](const LevelRecord& l) { return l.scene == stem; });
        if (level == game.game.levels.end()) {
            diag.Error(SourcePlace{path, 0}, "no level of the game file has the scene file \"" + stem + "\"");
            continue;
        }
        // Each level is checked on its own, so one build reports the faults
        // of every level.
        Diagnostics levelDiag;
        SceneSource scene = ReadSceneSource(path, levelDiag);
        if (!levelDiag.HasErrors())
            ValidateSceneFile(scene, SceneContext{&game, &art, &sounds, &music}, levelDiag);
        // A faulty level gets no manifest line. Its text is kept apart from diag so that it
        // follows the general messages in the report, and a non-empty levels string later fails
        // the build.
        if (levelDiag.HasErrors()) {
            levels += levelDiag.Text();
            continue;
        }
        const std::string resource = SceneResourceName(level->scene);
        const std::string out = (fs::path(outDir) / "scenes" / resource).string();
        if (!WriteSceneFile(scene.scene, out, &error)) {
            diag.Error(SourcePlace{path, 0}, error);
            continue;
        }
        manifest += ManifestLine("RCDATA", resource, out);
    }
    *report += diag.Text() + levels;
    if (diag.HasErrors() || !levels.empty()) ok = false;

    // The manifest comes last and only after a build with no faults, so a failed build leaves an
    // earlier manifest as it was, even if some outputs were already rewritten.
    if (ok && !WriteFileIfChanged((fs::path(outDir) / "content.manifest").string(),
                                  std::vector<std::uint8_t>(manifest.begin(), manifest.end()), nullptr)) {
        *report += outDir + "/content.manifest: cannot write\n";
        ok = false;
    }
    return ok;
}

// Sets *report rather than appending to it as the compile functions do, so text already there is
// lost.
bool ListGameFile(const std::vector<std::uint8_t>& bytes, std::string* report) {
    GameFile game;
    std::string error;
    if (!DecodeGameFile(bytes.data(), bytes.size(), &game, &error)) {
        *report = "not a game file: " + error + "\n";
        return false;
    }
    GameFileCounts c = CountGameFile(game);
    *report = DescribeGameFile(game) + std::to_string(bytes.size()) + " bytes: " + std::to_string(c.timers) +
              " timers, " + std::to_string(c.stateMachines) + " state machines (" + std::to_string(c.states) +
              " states, " + std::to_string(c.transitions) + " transitions, " + std::to_string(c.unconditional) +
              " unconditional), " + std::to_string(c.pathStateMachines) + " path state machines, " +
              std::to_string(c.movementPatterns) + " movement patterns, " + std::to_string(c.gameBehaviors) +
              " game behaviours, " + std::to_string(c.levels) + " levels\n";
    return true;
}

bool ListSceneFile(const std::vector<std::uint8_t>& bytes, std::string* report) {
    SceneFile scene;
    std::string error;
    if (!DecodeSceneFile(bytes.data(), bytes.size(), &scene, &error)) {
        *report = "not a scene file: " + error + "\n";
        return false;
    }
    *report = DescribeSceneFile(scene) + std::to_string(bytes.size()) + " bytes\n";
    return true;
}

}  // namespace kelc
