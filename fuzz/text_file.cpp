// The file side of a text read from a file (Variable::LoadTextFile), as the
// scene reader has it read for a text: any bytes become the text or leave it
// as it was, and the text then lays out, runs its effect and draws on a back
// buffer without reading past its end. A folder of that name is no text.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/TextWorld.h"
#include "engine/core/Variable.h"
#include "engine/platform/Surface.h"

namespace {

struct World : TextWorld {
    platform::Surface back{96, 64};
    platform::Surface* BackSurface() override { return &back; }
};

std::string folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static World world;
    SetTextWorld(&world);
    char pattern[] = "/dev/shm/quorvel-fuzz-XXXXXX";
    char fallback[] = "/tmp/quorvel-fuzz-XXXXXX";
    folder = ::mkdtemp(pattern) ? pattern : ::mkdtemp(fallback) ? fallback : "/tmp";
    std::filesystem::create_directories(folder + "/folder.txt");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    const std::string path = folder + "/text.txt";
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    Variable v;
    v.SetFrame(2, 2, 90, 60);
    v.SetDisplayType(size % 5);
    v.SetEffect(size % 3);
    v.SetString("before");
    if (v.LoadTextFile((folder + "/folder.txt").c_str())) std::abort();  // a folder is no text
    v.LoadTextFile(path.c_str());
    for (int i = 0; i < 8; ++i) v.StepEffect();
    v.ScrollVerticallyWithKeys();
    v.DrawText();
    v.DrawScreenText();
    return 0;
}
