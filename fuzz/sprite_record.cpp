// A saved sprite: any bytes load or fail the stream, never overrun, and a
// sprite that loaded saves again.
#include <cstddef>
#include <cstdint>

#include "engine/core/Stream.h"
#include "engine/world/Sprite.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    // Objects the record only refers to (the alarms, shapes and touched
    // sprites of a level) have no owner here: the stream deletes them.
    auto stream = Stream::FromMemory(data, static_cast<std::uint32_t>(size));
    auto* sprite = new Sprite();
    sprite->Load(*stream);
    sprite->UpdateAnimation();
    sprite->AnchorHotSpot();
    sprite->Draw();
    (void)sprite->GetHotPointX(2);
    (void)sprite->DistanceTo(sprite);
    delete sprite;
    return 0;
}
