// Feeds received input lists to a player sprite's queue as the network
// threads would post them: any type, any length, any bytes; the frame
// applies them.
#include <cstddef>
#include <cstdint>

#include "engine/frame/input/Mouse.h"
#include "engine/platform/headless/ScriptedInput.h"
#include "engine/world/SpriteInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static platform::ScriptedDevice device;
    static Mouse mouse(device, Rect{0, 0, 1024, 768});
    TheMouse = (size & 1) ? &mouse : nullptr;
    SpriteInput sprite;
    std::size_t pos = 0;
    while (pos + 3 <= size) {
        const std::uint8_t selector = data[pos];
        const std::uint32_t type = (selector & 3) == 3 ? selector : 8u + (selector & 3);
        std::size_t len = data[pos + 1] | (data[pos + 2] << 8);
        pos += 3;
        if (len > size - pos) len = size - pos;
        sprite.PostInputEvent(InputEvent{type, std::vector<std::uint8_t>(data + pos, data + pos + len)});
        pos += len;
        if (selector & 0x80) sprite.ProcessInput();
    }
    sprite.ProcessInput();
    TheMouse = nullptr;
    return 0;
}
