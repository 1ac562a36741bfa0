#pragma once
// The compiler's jobs, each reporting its messages into *report.
#include <cstdint>
#include <string>
#include <vector>

namespace kelc {

struct ArtSource;
class Diagnostics;

// Everything under contentDir: game.yaml into KELGAME, levels/<Level>.yaml
// into scenes/<LEVEL>, art.yaml and art/*.yaml into bitmaps/<NAME>.bmp, sounds.yaml into
// sounds/<NAME>.wav, music.yaml into music/<NAME>.mid; then outDir/content.manifest lists each output as
// "TYPE NAME PATH" for the resource pack.
bool BuildContent(const std::string& contentDir, const std::string& outDir, std::string* report);

bool CompileGameFile(const std::string& source, const std::string& out, std::string* report);
bool CompileSceneFile(const std::string& gameSource, const std::string& source, const std::string& out,
                      std::string* report);

// Decodes and lists a binary file (false with the fault).
bool ListGameFile(const std::vector<std::uint8_t>& bytes, std::string* report);
bool ListSceneFile(const std::vector<std::uint8_t>& bytes, std::string* report);

// The bitmap recipes of art.yaml and of every art/*.yaml (a name made twice
// is an error).
ArtSource ReadAllArt(const std::string& contentDir, Diagnostics& diagnostics);

// The resource name of a level's scene file: the level's name in upper case.
std::string SceneResourceName(const std::string& levelName);

}  // namespace kelc
