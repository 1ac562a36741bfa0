// The sprite-data block at the start of every scene file: any bytes either
// read as graphics or end in the fatal report, never in an overrun.
#include <cstddef>
#include <cstdint>

#include "engine/core/Stream.h"
#include "engine/platform/FatalSink.h"
#include "engine/world/SpriteData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool installed = [] {
        platform::SetFatalHandler(platform::ThrowingFatalHandler);
        return true;
    }();
    (void)installed;
    if (size > (1u << 20)) return 0;
    auto stream = Stream::FromMemory(data, static_cast<std::uint32_t>(size));
    try {
        ReadSpriteDataBlock(*stream, "FUZZ", nullptr);
    } catch (const platform::FatalErrorRaised&) {
    }
    EmptySpriteDataTable();
    return 0;
}
