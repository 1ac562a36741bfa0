#pragma once
// The graphics of every kind of sprite in the current level: a table of 1001
// entries, each a list of animations, each a list of frames. A sprite only
// names an entry, an animation and a frame. Entries 0..999 come from the
// sprite-data block at the start of the level's scene file; entry 1000 holds
// the engine cursor's built-in graphics. The table is emptied at every level
// switch and before a saved game is loaded.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Node.h"
#include "engine/core/String.h"
#include "engine/world/CollisionShape.h"

namespace platform {
class Surface;
}
class Stream;
class GameNode;
struct FrameSurfaces;

constexpr std::int32_t kSpriteDataEntryCount = 1001;
constexpr std::int32_t kCursorSpriteData = 1000;
// Scene files fill entries below this.
constexpr std::int32_t kSceneSpriteDataEntries = 1000;

// Flip states: the order of hot points, collision rectangles and shape lists.
enum FlipIndex : std::int32_t {
    kFlipPlain = 0,
    kFlipX = 1,   // mirrored left-right
    kFlipY = 2,   // mirrored up-down
    kFlipXY = 3,  // mirrored both ways
};
constexpr std::int32_t kFlipStateCount = 4;
constexpr std::int32_t kHotPointCount = 5;

// Hot-spot coordinates have five entries per axis, in their own order.
enum HotSpotIndex : std::int32_t {
    kHotSpotPlain = 0,
    kHotSpotFlipOffset = 1,
    kHotSpotX = 2,
    kHotSpotY = 3,
    kHotSpotXY = 4,
};
constexpr std::int32_t kHotSpotCount = 5;

// The flip state of a sprite's flags (this choice ignores what the frame
// allows; the surface choice does not).
constexpr std::int32_t FlipIndexOf(bool flippedX, bool flippedY) {
    return flippedX ? (flippedY ? kFlipXY : kFlipX) : (flippedY ? kFlipY : kFlipPlain);
}
constexpr std::int32_t HotSpotIndexOf(bool flippedX, bool flippedY) {
    return flippedX ? (flippedY ? kHotSpotXY : kHotSpotX) : (flippedY ? kHotSpotY : kHotSpotPlain);
}

struct HotPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

class Frame {
public:
    Frame();
    virtual ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    // A pool copy at the front of the plain list; a segment of zero length is dropped.
    void AddSegment(CollisionSegment segment);
    void AddCircle(CollisionCircle circle);

    // Each builds one mirrored state from the plain state.
    void MirrorShapesX();
    void MirrorShapesY();
    void MirrorShapesXY();
    void MirrorRectX();
    void MirrorRectY();
    void MirrorRectXY();
    void MirrorHotPointsX();
    void MirrorHotPointsY();
    void MirrorHotPointsXY();
    void MirrorHotSpotX();
    void MirrorHotSpotY();
    void MirrorHotSpotXY();
    void ComputeFlipOffset();
    // The mirrored states the flip flags ask for, in the reader's order.
    void BuildMirroredStates();

    // The surface for a sprite's flips, as far as this frame may flip.
    platform::Surface* SurfaceFor(bool flippedX, bool flippedY) const;

    String bitmapName;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t colorKey = 0x0000FF00u;
    float motionX = 0;
    float motionY = 0;
    std::int32_t delay = 0;
    // The images per flip state, made and released by the display code in
    // ownedSurfaces; these pointers follow what it holds.
    platform::Surface* surfaceMirrorXY = nullptr;
    platform::Surface* surfaceMirrorX = nullptr;
    platform::Surface* surfaceMirrorY = nullptr;
    platform::Surface* surface = nullptr;
    std::unique_ptr<FrameSurfaces> ownedSurfaces;
    std::uint8_t mayFlipX = 0;
    std::uint8_t mayFlipY = 0;
    std::uint32_t spareValue = 0;
    HotPoint hotPoints[kFlipStateCount][kHotPointCount];
    Rect collisionRect[kFlipStateCount];
    NodeList shapes[kFlipStateCount];
    float hotSpotX[kHotSpotCount] = {};
    float hotSpotY[kHotSpotCount] = {};
    std::uint8_t anchorHotSpot = 0;
    std::uint8_t useColorKey = 0;
};

class Animation {
public:
    Animation() = default;
    virtual ~Animation() = default;
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    // Makes count default frames (count below 0 counts as 0).
    void SetFrameCount(std::int32_t count);
    // Frame i, or null when the animation has no such frame.
    Frame* GetFrame(std::int32_t i) const;

    std::int32_t frameCount = 0;
    std::vector<std::unique_ptr<Frame>> frames;
    std::int32_t loopFrame = 0;
    node* sound = nullptr;  // a sound of the level; not owned
    std::uint8_t replaySoundOnLoop = 0;
    std::uint8_t playSound = 1;
};

class SpriteData {
public:
    SpriteData() = default;
    ~SpriteData() = default;
    SpriteData(const SpriteData&) = delete;
    SpriteData& operator=(const SpriteData&) = delete;

    void SetAnimationCount(std::int32_t count);
    Animation* GetAnimation(std::int32_t i) const;
    // Deletes the animations; the entry becomes empty.
    void Clear();

    std::int32_t animationCount = 0;
    std::vector<std::unique_ptr<Animation>> animations;
};

extern SpriteData SpriteDataTable[kSpriteDataEntryCount];

// The entry at index (0..1000), or null.
SpriteData* GetSpriteDataEntry(std::int32_t index);
// The animation of an entry, or null when the entry or the animation does not exist.
Animation* FindAnimation(std::int32_t spriteData, std::int32_t animation);
// The frame, or null when any of the three indices names nothing.
Frame* FindFrame(std::int32_t spriteData, std::int32_t animation, std::int32_t frame);

// Reads one sprite-data block from the level's scene file at its current
// position (the start of the file when the level's OnLoad runs), filling the
// entries it names and creating the animation sounds in the level.
void ReadSpriteData(GameNode* level);
// The same from any stream; fileName names the file in the fatal report that
// a corrupt block ends with.
void ReadSpriteDataBlock(Stream& stream, const char* fileName, GameNode* level);

// The sound record of an animation.
struct SoundRecord {
    String name;
    String fileName;
    std::uint8_t loop = 0;
    std::uint32_t restartPercentage = 0;
};
bool ReadSoundRecord(Stream& stream, SoundRecord& record);

// Releases the frame surfaces (through the display code), clears every
// frame's surface pointers and shape lists, and empties all 1001 entries.
void EmptySpriteDataTable();
// Points a frame's four surface pointers at what its owned surfaces hold.
void SyncFrameSurfaces(Frame& frame);
