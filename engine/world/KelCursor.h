#pragma once
// The engine's own mouse cursor of a level: a sprite that follows the mouse,
// with a script of its own. A level has one when its scene file says so;
// constructing one (re)builds the built-in graphics in sprite-data entry 1000.
#include <cstdint>

#include "engine/core/Behavior.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Node.h"

class KelCursor : public node {
    KEL_DECLARE_CLASS(KelCursor)

public:
    KelCursor();
    KelCursor(const KelCursor& other);
    KelCursor& operator=(const KelCursor&) = delete;
    ~KelCursor() override;

    static node* Create() { return new KelCursor(); }

    void Load(Stream& stream) override;
    void Save(Stream& stream) const override;
    // The whole record without making the sprite (a staged load); the saved
    // position is held inside the view. false when the stream failed.
    bool ReadRecord(Stream& stream);

    // Makes the cursor sprite in the current level (index 2000 also selects
    // the built-in graphics, 1000) and makes this object TheCursor.
    void CreateSprite(std::int32_t spriteData, std::int32_t animation, std::int32_t frame,
                      std::uint8_t collisionType);
    // Places the cursor at a screen position, held inside the view, and its
    // sprite at the same place in the world; asMove makes it a one-frame move.
    void SetPosition(std::int32_t x, std::int32_t y, bool asMove);
    // SetPosition at the mouse (once per frame).
    void FollowMouse();
    void SetUserDataClass(std::int32_t index);

    node* sprite = nullptr;
    std::uint32_t x = 0, y = 0;
    std::uint8_t collisionType = 0;
    std::uint32_t spriteData = 1000;
    std::int32_t userDataClass = -1;
    Behavior behavior;
};

// The current level's cursor, or null.
extern KelCursor* TheCursor;

// Fills sprite-data entry 1000 with the built-in cursor graphics.
void BuildBuiltInCursorGraphics();
