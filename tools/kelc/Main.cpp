// kelc, the content compiler.
//   kelc build CONTENT_DIR OUT_DIR    the game file, every level's scene file,
//                                     the bitmaps and the sounds, and
//                                     OUT_DIR/content.manifest listing them
//   kelc game SOURCE OUT              compiles one game-file source
//   kelc scene GAME_SOURCE SOURCE OUT compiles one level source
//   kelc decode-game FILE             lists a binary game file
//   kelc decode-scene FILE            lists a binary scene file
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/kelc/ContentBuild.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: kelc build CONTENT_DIR OUT_DIR\n"
                 "       kelc game SOURCE OUT\n"
                 "       kelc scene GAME_SOURCE SOURCE OUT\n"
                 "       kelc decode-game FILE\n"
                 "       kelc decode-scene FILE\n");
    return 2;
}

bool ReadAll(const char* path, std::vector<std::uint8_t>* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string mode = argv[1];
    std::string report;
    bool ok = false;
    if (mode == "build" && argc == 4) {
        ok = kelc::BuildContent(argv[2], argv[3], &report);
    } else if (mode == "game" && argc == 4) {
        ok = kelc::CompileGameFile(argv[2], argv[3], &report);
    } else if (mode == "scene" && argc == 5) {
        ok = kelc::CompileSceneFile(argv[2], argv[3], argv[4], &report);
    } else if ((mode == "decode-game" || mode == "decode-scene") && argc == 3) {
        std::vector<std::uint8_t> bytes;
        if (!ReadAll(argv[2], &bytes)) {
            std::fprintf(stderr, "kelc: cannot read %s\n", argv[2]);
            return 1;
        }
        ok = mode == "decode-game" ? kelc::ListGameFile(bytes, &report) : kelc::ListSceneFile(bytes, &report);
        std::fputs(report.c_str(), ok ? stdout : stderr);
        return ok ? 0 : 1;
    } else {
        return Usage();
    }
    std::fputs(report.c_str(), stderr);
    return ok ? 0 : 1;
}
