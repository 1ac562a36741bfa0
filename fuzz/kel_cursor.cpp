// Reads a cursor's save record (its behaviour, position, sprite-data index
// and user-data object) without touching the level, then gives it a sprite
// in a stand-in level and moves it, which holds it inside the view.
#include <cstddef>
#include <algorithm>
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
        if (TheCursor) __builtin_trap();  // reading made no sprite and took no place
        if (!stream->Failed()) {
            cursor.CreateSprite(static_cast<std::int32_t>(cursor.spriteData), 0, 0, cursor.collisionType);
            cursor.SetPosition(static_cast<std::int32_t>(std::min<std::uint32_t>(cursor.x, 1u << 30)) - 7, 9000, true);
            if (cursor.x >= 1024 || cursor.y >= 768) __builtin_trap();
            cursor.FollowMouse();
        }
    }
    if (TheCursor) __builtin_trap();
    SetCursorWorld(nullptr);
    return 0;
}
