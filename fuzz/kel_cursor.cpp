// Reads a cursor's save record: its behaviour, position, sprite-data index
// and user-data object, re-creating the cursor sprite in a stand-in level.
#include <cstddef>
#include <cstdint>

#include "engine/core/Node.h"
#include "engine/core/Stream.h"
#include "engine/world/CursorWorld.h"
#include "engine/world/KelCursor.h"

namespace {
class FuzzCursorWorld : public CursorWorld {
public:
    node* CreateCursorSprite(const CursorSpriteRequest&) override { return &sprite; }
    void SetSpriteX(node* s, float, bool) override {
        if (s != &sprite) __builtin_trap();
    }
    node sprite;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 16) return 0;
    static FuzzCursorWorld world;
    SetCursorWorld(&world);
    auto stream = Stream::FromMemory(data, static_cast<std::uint32_t>(size));
    {
        KelCursor cursor;
        cursor.Load(*stream);
        if (!stream->Failed()) {
            if (cursor.x >= 1024 || cursor.y >= 768) __builtin_trap();
            cursor.SetPosition(static_cast<std::int32_t>(cursor.x) - 7, 9000, true);
            cursor.FollowMouse();
        }
    }
    if (TheCursor) __builtin_trap();
    SetCursorWorld(nullptr);
    return 0;
}
