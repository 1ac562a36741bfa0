// Bitmap files and resources: any bytes decode to an image or to nothing.
#include <cstddef>
#include <cstdint>

#include "engine/platform/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto image = platform::DecodeBitmap(data, size);
    if (image) {
        volatile std::uint32_t sum = 0;
        for (std::int32_t y = 0; y < image->Height(); ++y) sum = sum + image->Row(y)[image->Width() - 1];
    }
    return 0;
}
