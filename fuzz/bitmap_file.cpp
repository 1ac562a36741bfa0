// The file side of a bitmap (platform::LoadBitmapImage), as a map or a
// sprite frame whose name is no resource has it read from its folder: any
// bytes give an image or nothing, and an image then draws onto a back buffer.
// A folder of that name is no image either.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/Image.h"
#include "engine/platform/Surface.h"

namespace {
std::string folder;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/dev/shm/quorvel-fuzz-XXXXXX";
    char fallback[] = "/tmp/quorvel-fuzz-XXXXXX";
    folder = std::string(::mkdtemp(pattern) ? pattern : ::mkdtemp(fallback) ? fallback : "/tmp") + "/";
    std::filesystem::create_directories(folder + "FOLDER.BMP");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 22)) return 0;
    if (std::FILE* f = std::fopen((folder + "PICTURE.BMP").c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    if (platform::LoadBitmapImage("FOLDER.BMP", folder)) std::abort();
    // The name in another case, as content names files.
    auto image = platform::LoadBitmapImage("picture.bmp", folder);
    if (!image) return 0;
    platform::Surface back(64, 48);
    platform::Surface::BlitOptions options;
    options.useColorKey = true;
    options.mirrorLeftRight = size % 2 != 0;
    image->SetColorKey(image->PixelAt(0, 0));
    back.Blit(-3, 5, *image, options);
    back.Blit(60, 40, *image, Rect{1, 1, image->Width(), image->Height()}, options);
    return 0;
}
