/*
 * Keeps a cursor's screen position, its sprite in the world and the mouse in step. CreateSprite
 * makes the sprite and publishes the object as TheCursor; after that FollowMouse turns the mouse's
 * world position into a screen position and hands it to SetPosition, which moves all three.
 * Sprites and the view are reached only through the installed CursorWorld. Save and ReadRecord
 * carry the state without the sprite.
 */
#include "engine/world/KelCursor.h"

#include <algorithm>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Stream.h"
#include "engine/frame/display/Display.h"
#include "engine/frame/input/Mouse.h"
#include "engine/world/BuiltInCursor.h"
#include "engine/world/CursorWorld.h"
#include "engine/world/SpriteData.h"

KEL_DEFINE_CLASS(KelCursor, "KelCursor")

KelCursor* TheCursor = nullptr;

namespace {
CursorWorld defaultWorld;
CursorWorld* installedWorld = nullptr;

constexpr std::uint32_t kBuiltInAlias = 2000;

// Converts without the undefined behaviour of an out-of-range cast: NaN gives 0, and large values
// stop at the integer limits. 2147483520 is the largest float below 2^31.
std::int32_t Truncate(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483520.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

// A position held inside 0 .. extent - 1 (0 for an empty view).
std::uint32_t HoldInView(std::int32_t v, std::int32_t extent) {
    // The floor of 0 keeps the clamp's bounds in order for an empty view. With extent 640, 700
    // becomes 639 and -5 becomes 0.
    const std::int32_t last = std::max(extent - 1, 0);
    return static_cast<std::uint32_t>(std::clamp(v, 0, last));
}
}  // namespace

CursorWorld& GetCursorWorld() { return installedWorld ? *installedWorld : defaultWorld; }
// The world is not owned, so it must outlive its use here; null brings the default world back.
void SetCursorWorld(CursorWorld* world) { installedWorld = world; }

void BuildBuiltInCursorGraphics() {
    EnsureBuiltInCursorBitmap();
    SpriteData& entry = SpriteDataTable[kCursorSpriteData];
    // Already there (a cursor read from a save is made beside the running
    // level's): the running level keeps its frames and their surfaces.
    if (const Animation* a = entry.GetAnimation(0); entry.animationCount == 1 && a && a->frameCount == 1 &&
                                                    a->GetFrame(0)->bitmapName.Equals(kBuiltInCursorBitmap))
        return;
    // The counts must be set before the animation and the frame are fetched and filled.
    entry.Clear();
    entry.SetAnimationCount(1);
    Animation* animation = entry.GetAnimation(0);
    animation->SetFrameCount(1);
    Frame* frame = animation->GetFrame(0);
    frame->bitmapName = kBuiltInCursorBitmap;
    frame->width = kBuiltInCursorWidth;
    frame->height = kBuiltInCursorHeight;
    frame->delay = 1;
    frame->colorKey = kBuiltInCursorKey;
    frame->motionX = frame->motionY = 0;
    frame->mayFlipX = frame->mayFlipY = 0;
    frame->hotPoints[kFlipPlain][0] = HotPoint{5, 9};
    frame->collisionRect[kFlipPlain] = Rect{0, 0, 8, 8};
    frame->hotSpotX[kHotSpotPlain] = 5;
    frame->hotSpotY[kHotSpotPlain] = 9;
    frame->useColorKey = 1;
    frame->AddCircle(CollisionCircle(4, 4, 3, 0, 0));
}

// Starts at the middle of the screen and leaves TheCursor alone, so a cursor can be read from a
// record while another is in use.
KelCursor::KelCursor() : x(ScreenWidth / 2), y(ScreenHeight / 2) { BuildBuiltInCursorGraphics(); }

// The copy points to the same sprite and does not become TheCursor.
KelCursor::KelCursor(const KelCursor& other)
    : node(other),
      sprite(other.sprite),
      x(other.x),
      y(other.y),
      collisionType(other.collisionType),
      spriteData(other.spriteData),
      userDataClass(other.userDataClass),
      behavior(other.behavior) {}

KelCursor::~KelCursor() {
    // Deleting a copy or a cursor that was only being read must not clear the pointer to the one
    // in use.
    if (TheCursor == this) TheCursor = nullptr;
}

void KelCursor::CreateSprite(std::int32_t index, std::int32_t animation, std::int32_t frame, std::uint8_t type) {
    CursorWorld& world = GetCursorWorld();
    CursorSpriteRequest request;
    request.spriteData = static_cast<std::uint32_t>(index) == kBuiltInAlias ? kCursorSpriteData : index;
    request.animation = animation;
    request.frame = frame;
    request.collisionType = type;
    if (TheMouse) TheMouse->SetLocation(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
    // The sprite lives in world coordinates: with the viewport at 100 and x = 320 it is placed at
    // 420.
    request.x = world.ViewportX() + static_cast<float>(x);
    request.y = world.ViewportY() + static_cast<float>(y);
    sprite = world.CreateCursorSprite(request);
    // The index is kept as passed, so the alias 2000 is saved as 2000 even though the sprite uses
    // entry 1000.
    spriteData = static_cast<std::uint32_t>(index);
    collisionType = type;
    TheCursor = this;
}

void KelCursor::SetPosition(std::int32_t nx, std::int32_t ny, bool asMove) {
    CursorWorld& world = GetCursorWorld();
    // The cursor and its sprite stay inside the view.
    x = HoldInView(nx, world.ViewWidth());
    y = HoldInView(ny, world.ViewHeight());
    // Without a sprite the position and the mouse are still updated.
    if (sprite) {
        world.SetSpriteX(sprite, world.ViewportX() + static_cast<float>(x), asMove);
        world.SetSpriteY(sprite, world.ViewportY() + static_cast<float>(y), asMove);
    }
    // The mouse gets the held position, not the requested one, so it cannot run ahead of the
    // cursor at an edge.
    if (TheMouse) TheMouse->SetLocation(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
}

void KelCursor::FollowMouse() {
    if (!TheMouse) return;
    CursorWorld& world = GetCursorWorld();
    // Taken in 64 bits because Truncate may return INT32_MIN, and subtracting that could overflow
    // 32. A mouse at 500 with the viewport at 100.7 gives 400.
    const std::int64_t mx = std::int64_t{TheMouse->GetWorldX()} - Truncate(world.ViewportX());
    const std::int64_t my = std::int64_t{TheMouse->GetWorldY()} - Truncate(world.ViewportY());
    SetPosition(static_cast<std::int32_t>(std::clamp<std::int64_t>(mx, INT32_MIN, INT32_MAX)),
                static_cast<std::int32_t>(std::clamp<std::int64_t>(my, INT32_MIN, INT32_MAX)), true);
}

void KelCursor::SetUserDataClass(std::int32_t index) {
    // The last index is included; any other value leaves both the class and the present data
    // unchanged.
    if (index < 0 || index > UserDataClassLastIndex) return;
    userDataClass = index;
    SetUserData(CloneUserData(index));
}

// The order here is the record's layout and must match ReadRecord field by field.
void KelCursor::Save(Stream& s) const {
    s.WriteU8(collisionType);
    s.WriteU32(spriteData);
    behavior.Save(s);
    s.WriteU32(x);
    s.WriteU32(y);
    s.WriteI32(userDataClass);
    s.WriteObject(GetUserData());
}

bool KelCursor::ReadRecord(Stream& s) {
    // The position stands as saved: it is held inside the view when the
    // cursor next moves, and the view of the level being read is not the
    // running one's.
    s.ReadU8(&collisionType);
    s.ReadU32(&spriteData);
    behavior.Load(s);
    s.ReadU32(&x);
    s.ReadU32(&y);
    s.ReadI32(&userDataClass);
    // Starts null so that there is a defined value to hand to SetUserData if the read fails.
    node* data = nullptr;
    s.ReadObject(&data, Stream::kOwned);
    SetUserData(data);
    // Single reads are not checked; the stream's state is asked once at the end. After false the
    // fields may be partly overwritten, so the object should be discarded, as the staged load
    // does.
    return !s.Failed();
}

// Read only: a record being read touches nothing of the running level, so
// the sprite is not made here (the level's own record holds it).
void KelCursor::Load(Stream& s) { ReadRecord(s); }
