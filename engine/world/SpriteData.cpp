/*
 * Keeps the table of sprite graphics, in which entries own animations and animations own frames.
 * BlockReader fills it from a stream, stopping with a fatal error at the first value it rejects,
 * and each frame derives its mirrored collision and hot spot data once its plain data is complete.
 * Surfaces arrive separately: the display visits the frames through EnumerateFrames, and
 * SyncFrameSurfaces then copies plain pointers out of each frame's owned surfaces. The lookup
 * functions return null for an index out of range, so they can be chained. Emptying the table
 * releases the surfaces before the frames are destroyed.
 */
#include "engine/world/SpriteData.h"

#include <bitset>

#include "engine/core/AudioServices.h"
#include "engine/core/EngineMessages.h"
#include "engine/core/Stream.h"
#include "engine/frame/display/Display.h"
#include "engine/core/FatalError.h"
#include "engine/world/SpriteWorld.h"

// The entries themselves stay at fixed addresses for the whole run, but pointers to their
// animations and frames last only until the entry is cleared or resized.
SpriteData SpriteDataTable[kSpriteDataEntryCount];

// ---- records ----

Frame::Frame() : ownedSurfaces(std::make_unique<FrameSurfaces>()) {
    // A flip state that BuildMirroredStates skips keeps this 32 by 32 default.
    for (Rect& r : collisionRect) r = Rect{0, 0, 31, 31};
}

Frame::~Frame() {
    for (NodeList& list : shapes) list.Clear();
}

// A segment without length is dropped, so a frame can hold fewer shapes than its data lists.
// Pushing to the front leaves the plain list in reverse file order.
void Frame::AddSegment(CollisionSegment segment) {
    if (segment.lengthX == 0 && segment.lengthY == 0) return;
    shapes[kFlipPlain].PushFront(new CollisionSegment(segment));
}

void Frame::AddCircle(CollisionCircle circle) { shapes[kFlipPlain].PushFront(new CollisionCircle(circle)); }

namespace {

// Walks the plain list from its first element, putting each mirrored shape at
// the front of the target list: the target ends up in file order.
template <class SegmentFn, class CircleFn>
void MirrorShapes(Frame& f, std::int32_t state, SegmentFn seg, CircleFn circ) {
    // The state must not be kFlipPlain, because clearing the target would empty the source.
    // Clearing also lets a state be rebuilt without duplicate shapes.
    NodeList& out = f.shapes[state];
    out.Clear();
    for (node* n = f.shapes[kFlipPlain].First(); !n->IsEnd(); n = n->Next()) {
        auto* shape = static_cast<CollisionShape*>(n);
        if (shape->GetShapeType() == kShapeSegment) {
            const auto* s = static_cast<const CollisionSegment*>(shape);
            const float x1 = s->x, y1 = s->y;
            // The callback works on two end points, while the segment stores a start and an
            // extent, so the second point is computed first.
            const float x2 = s->x + s->ExtentX(), y2 = s->y + s->ExtentY();
            float a[4];
            seg(x1, y1, x2, y2, a);
            out.PushFront(new CollisionSegment(a[0], a[1], a[2], a[3], s->collisionId, s->passThrough, 0));
        } else {
            // Whatever is not a segment is taken to be a circle, so a third kind of shape would
            // need its own branch here.
            const auto* c = static_cast<const CollisionCircle*>(shape);
            float cx = c->x, cy = c->y;
            circ(cx, cy);
            out.PushFront(new CollisionCircle(cx, cy, c->radius, c->collisionId, c->passThrough));
        }
    }
}

// Values from the data can be extreme: mirror with a 32-bit wrap instead of
// overflowing.
std::int32_t WrapSub(std::int32_t a, std::int32_t b) {
    // Unsigned arithmetic wraps by definition, where signed overflow is undefined: the lowest
    // 32-bit value minus 1 gives 2147483647.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// Left and right trade places so that an ordered rectangle stays ordered. With width 32 the axis
// is 31, and 4..10 becomes 21..27. An odd width uses the axis of the even number below it, so 33
// also gives 31.
Rect MirrorRectLeftRight(const Rect& r, std::int32_t w) {
    const std::int32_t axis = WrapSub(2 * (w / 2), 1);
    return Rect{WrapSub(axis, r.right), r.top, WrapSub(axis, r.left), r.bottom};
}

// The same with top and bottom: for height 48 the axis is 47, and 0..15 becomes 32..47.
Rect MirrorRectUpDown(const Rect& r, std::int32_t h) {
    const std::int32_t axis = WrapSub(2 * (h / 2), 1);
    return Rect{r.left, WrapSub(axis, r.bottom), r.right, WrapSub(axis, r.top)};
}

}  // namespace

void Frame::MirrorShapesX() {
    const float w = static_cast<float>(width);
    MirrorShapes(
        *this, kFlipX,
        [w](float x1, float y1, float x2, float y2, float* a) {
            // A mirror along one axis reverses the sense of rotation, so the ends are swapped to
            // keep the shape on the same side of the segment's direction. With width 32, a segment
            // from (2, 5) to (10, 5) becomes (21, 5) to (29, 5).
            a[0] = w - 1 - x2;
            a[1] = y2;
            a[2] = w - 1 - x1;
            a[3] = y1;
        },
        [w](float& cx, float&) { cx = w - cx; });
}

void Frame::MirrorShapesY() {
    const float h = static_cast<float>(height);
    MirrorShapes(
        *this, kFlipY,
        [h](float x1, float y1, float x2, float y2, float* a) {
            // The ends are swapped here for the same reason: with height 32, (2, 5) to (10, 9)
            // becomes (10, 22) to (2, 26).
            a[0] = x2;
            a[1] = h - 1 - y2;
            a[2] = x1;
            a[3] = h - 1 - y1;
        },
        [h](float&, float& cy) { cy = h - cy; });
}

void Frame::MirrorShapesXY() {
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    MirrorShapes(
        *this, kFlipXY,
        [w, h](float x1, float y1, float x2, float y2, float* a) {
            // Mirroring along both axes is a half turn, which keeps the sense of rotation, so the
            // ends are not swapped.
            a[0] = w - 1 - x1;
            a[1] = h - 1 - y1;
            a[2] = w - 1 - x2;
            a[3] = h - 1 - y2;
        },
        [w, h](float& cx, float& cy) {
            cx = w - cx;
            cy = h - cy;
        });
}

void Frame::MirrorRectX() { collisionRect[kFlipX] = MirrorRectLeftRight(collisionRect[kFlipPlain], width); }
void Frame::MirrorRectY() { collisionRect[kFlipY] = MirrorRectUpDown(collisionRect[kFlipPlain], height); }
// Starts from the plain rectangle, as the other mirrors do, so it does not depend on the X or Y
// state having been built.
void Frame::MirrorRectXY() {
    collisionRect[kFlipXY] = MirrorRectUpDown(MirrorRectLeftRight(collisionRect[kFlipPlain], width), height);
}

// Points mirror about width - 1 even when the width is odd, unlike the rectangles: with width 33,
// x = 5 becomes 27.
void Frame::MirrorHotPointsX() {
    for (int i = 0; i < kHotPointCount; ++i)
        hotPoints[kFlipX][i] = HotPoint{WrapSub(WrapSub(width, 1), hotPoints[kFlipPlain][i].x), hotPoints[kFlipPlain][i].y};
}
void Frame::MirrorHotPointsY() {
    for (int i = 0; i < kHotPointCount; ++i)
        hotPoints[kFlipY][i] = HotPoint{hotPoints[kFlipPlain][i].x, WrapSub(WrapSub(height, 1), hotPoints[kFlipPlain][i].y)};
}
void Frame::MirrorHotPointsXY() {
    for (int i = 0; i < kHotPointCount; ++i)
        hotPoints[kFlipXY][i] =
            HotPoint{WrapSub(WrapSub(width, 1), hotPoints[kFlipPlain][i].x),
                     WrapSub(WrapSub(height, 1), hotPoints[kFlipPlain][i].y)};
}

void Frame::MirrorHotSpotX() {
    hotSpotX[kHotSpotX] = static_cast<float>(width - 1) - hotSpotX[kHotSpotPlain];
    hotSpotY[kHotSpotX] = hotSpotY[kHotSpotPlain];
}
void Frame::MirrorHotSpotY() {
    hotSpotX[kHotSpotY] = hotSpotX[kHotSpotPlain];
    hotSpotY[kHotSpotY] = static_cast<float>(height - 1) - hotSpotY[kHotSpotPlain];
}
void Frame::MirrorHotSpotXY() {
    hotSpotX[kHotSpotXY] = static_cast<float>(width - 1) - hotSpotX[kHotSpotPlain];
    hotSpotY[kHotSpotXY] = static_cast<float>(height - 1) - hotSpotY[kHotSpotPlain];
}

// Twice the hot spot's distance from the frame's centre, which equals the plain hot spot minus the
// mirrored one. With width 32 and a hot spot at 10, that is 2 * (10 - 15.5) = -11, and 10 - 21 =
// -11 as well.
void Frame::ComputeFlipOffset() {
    hotSpotX[kHotSpotFlipOffset] = 2.0f * (hotSpotX[kHotSpotPlain] - static_cast<float>(width - 1) / 2.0f);
    hotSpotY[kHotSpotFlipOffset] = 2.0f * (hotSpotY[kHotSpotPlain] - static_cast<float>(height - 1) / 2.0f);
}

// Needs the size, the flip flags and all plain data to be final, since nothing here follows later
// changes to them. The state flipped both ways is built only if both flips are allowed.
void Frame::BuildMirroredStates() {
    if (mayFlipX) {
        if (mayFlipY) {
            MirrorShapesXY();
            MirrorRectXY();
            MirrorHotPointsXY();
            MirrorHotSpotXY();
        }
        MirrorShapesX();
        MirrorRectX();
        MirrorHotPointsX();
        MirrorHotSpotX();
    }
    if (mayFlipY) {
        MirrorShapesY();
        MirrorRectY();
        MirrorHotPointsY();
        MirrorHotSpotY();
    }
    if (mayFlipX || mayFlipY) ComputeFlipOffset();
}

// A flip the frame does not allow is ignored: flipped both ways with only mayFlipX set, the
// left-right mirror is returned.
platform::Surface* Frame::SurfaceFor(bool flippedX, bool flippedY) const {
    const bool x = mayFlipX && flippedX;
    const bool y = mayFlipY && flippedY;
    if (x && y) return surfaceMirrorXY;
    if (y) return surfaceMirrorY;
    if (x) return surfaceMirrorX;
    return surface;
}

// Destroys the old frames, even if the count stays the same, so earlier Frame pointers become
// invalid. A negative count is treated as 0.
void Animation::SetFrameCount(std::int32_t count) {
    frames.clear();
    frameCount = count > 0 ? count : 0;
    frames.reserve(static_cast<std::size_t>(frameCount));
    for (std::int32_t i = 0; i < frameCount; ++i) frames.push_back(std::make_unique<Frame>());
}

Frame* Animation::GetFrame(std::int32_t i) const {
    // The vector's size is checked too, because BlockReader also sets frameCount directly, before
    // the frames exist.
    if (i < 0 || i >= frameCount || static_cast<std::size_t>(i) >= frames.size()) return nullptr;
    return frames[static_cast<std::size_t>(i)].get();
}

void SpriteData::SetAnimationCount(std::int32_t count) {
    animations.clear();
    animationCount = count > 0 ? count : 0;
    animations.reserve(static_cast<std::size_t>(animationCount));
    for (std::int32_t i = 0; i < animationCount; ++i) animations.push_back(std::make_unique<Animation>());
}

Animation* SpriteData::GetAnimation(std::int32_t i) const {
    if (i < 0 || i >= animationCount || static_cast<std::size_t>(i) >= animations.size()) return nullptr;
    return animations[static_cast<std::size_t>(i)].get();
}

// Destroys the frames along with their animations, so pointers obtained from FindFrame or
// FindAnimation for this entry must be dropped first.
void SpriteData::Clear() {
    animations.clear();
    animationCount = 0;
}

SpriteData* GetSpriteDataEntry(std::int32_t index) {
    if (index < 0 || index >= kSpriteDataEntryCount) return nullptr;
    return &SpriteDataTable[index];
}

Animation* FindAnimation(std::int32_t spriteData, std::int32_t animation) {
    SpriteData* entry = GetSpriteDataEntry(spriteData);
    return entry ? entry->GetAnimation(animation) : nullptr;
}

// Null from any level is passed on, so a caller needs only one check for all three indices.
Frame* FindFrame(std::int32_t spriteData, std::int32_t animation, std::int32_t frame) {
    Animation* a = FindAnimation(spriteData, animation);
    return a ? a->GetFrame(frame) : nullptr;
}

// ---- the reader ----

namespace {

// Smallest sizes of the block's items, bounding counts by the bytes left.
constexpr std::uint32_t kMinEntryBytes = 8;      // index, animation count
constexpr std::uint32_t kMinAnimationBytes = 8;  // frame count, loop frame
constexpr std::uint32_t kMinFrameBytes = 104;    // an empty name and no shapes
constexpr std::uint32_t kMinShapeBytes = 18;     // a circle record
// Frame images larger than this are not content.
constexpr std::int32_t kMaxFrameSide = 32768;

// Reads one block straight into the table. Fail does not return, so after each Need the value just
// read can be used without another check. The stream and the file name are only referred to and
// must outlive the reader.
class BlockReader {
public:
    BlockReader(Stream& s, const char* fileName, GameNode* level) : s_(s), file_(fileName ? fileName : ""), level_(level) {}

    void Read() {
        const std::uint32_t entries = Count(kMinEntryBytes, "entry count");
        // Table entries the block does not name keep what they held before.
        std::bitset<kSceneSpriteDataEntries> seen;
        for (std::uint32_t e = 0; e < entries; ++e) {
            std::uint32_t index = 0;
            Need(s_.ReadU32(&index), "entry index");
            // The range check must come first, since bitset's test throws for a position outside
            // the set.
            if (index >= static_cast<std::uint32_t>(kSceneSpriteDataEntries)) Fail("entry index out of range");
            if (seen.test(index)) Fail("entry named twice");
            seen.set(index);
            SpriteData& entry = SpriteDataTable[index];
            const std::uint32_t animations = Count(kMinAnimationBytes, "animation count");
            // An entry left from before is replaced, never leaked.
            entry.Clear();
            entry.animationCount = static_cast<std::int32_t>(animations);
            if (animations == 0) continue;
            entry.SetAnimationCount(static_cast<std::int32_t>(animations));
            for (auto& a : entry.animations) ReadAnimation(*a);
        }
    }

private:
    [[noreturn]] void Fail(const char* what) { FatalError(EngineMessage(kMsgCorruptSpriteData), file_, what); }
    // Looks at the stream's state as well as the result, which also covers reads such as a name's
    // Load, whose outcome shows only there.
    void Need(bool ok, const char* what) {
        if (!ok || s_.Failed()) Fail(what);
    }
    std::uint32_t Count(std::uint32_t minBytes, const char* what) {
        const std::uint32_t n = s_.ReadCount(minBytes);
        if (s_.Failed()) Fail(what);
        // Counts are later cast to a signed 32-bit integer, so larger values would turn negative.
        if (n > 0x7FFFFFFFu) Fail(what);
        return n;
    }

    void ReadAnimation(Animation& a) {
        const std::uint32_t frames = Count(kMinFrameBytes, "frame count");
        std::int32_t loopFrame = 0;
        Need(s_.ReadI32(&loopFrame), "loop frame");
        // Only negative values are refused. A loop frame past the last frame is stored as it is,
        // and GetFrame returns null for it.
        if (loopFrame < 0) Fail("negative loop frame");
        a.loopFrame = loopFrame;
        a.frameCount = static_cast<std::int32_t>(frames);
        // An animation without frames ends here in the data too: no sound flag follows it, and
        // reading one would put the stream out of step.
        if (frames == 0) return;
        a.SetFrameCount(static_cast<std::int32_t>(frames));

        std::uint8_t hasSound = 0;
        Need(s_.ReadU8(&hasSound), "sound flag");
        if (hasSound) {
            SoundRecord record;
            Need(ReadSoundRecord(s_, record), "sound record");
            // The sound has to be created before the lookup by name below, which gives the
            // animation its pointer.
            GetSpriteWorld().CreateSound(level_, record.name.c_str(), record.fileName.c_str(), record.loop,
                                         record.restartPercentage);
            a.sound = Audio().FindSoundByName(record.name.c_str());
            Need(s_.ReadU8(&a.replaySoundOnLoop) && s_.ReadU8(&a.playSound), "sound flags");
        }
        for (auto& f : a.frames) ReadFrame(*f);
    }

    // The reads follow the order of the data, so they cannot be rearranged. Joining them with &&
    // also fixes the order within a pair, which passing them as function arguments would not.
    void ReadFrame(Frame& f) {
        f.bitmapName.Load(s_);
        Need(!s_.Failed(), "bitmap name");
        Need(s_.ReadF32(&f.motionX) && s_.ReadF32(&f.motionY), "frame motion");
        Need(s_.ReadI32(&f.delay), "frame delay");
        if (f.delay < 0) Fail("negative frame delay");
        Need(s_.ReadI32(&f.width) && s_.ReadI32(&f.height), "frame size");
        // The limit also keeps the mirroring sums on width and height far from overflow.
        if (f.width < 0 || f.height < 0 || f.width > kMaxFrameSide || f.height > kMaxFrameSide)
            Fail("frame size out of range");
        Need(s_.ReadU32(&f.colorKey), "colour key");
        Need(s_.ReadU8(&f.mayFlipX) && s_.ReadU8(&f.mayFlipY), "flip flags");
        Need(s_.ReadU32(&f.spareValue), "frame spare value");
        // Only the plain state is in the data; the mirrored ones are derived at the end.
        for (HotPoint& p : f.hotPoints[kFlipPlain]) Need(s_.ReadI32(&p.x) && s_.ReadI32(&p.y), "hot points");
        Need(s_.ReadRect(&f.collisionRect[kFlipPlain]), "collision rectangle");
        Need(s_.ReadF32(&f.hotSpotX[kHotSpotPlain]) && s_.ReadF32(&f.hotSpotY[kHotSpotPlain]), "hot spot");
        Need(s_.ReadU8(&f.anchorHotSpot) && s_.ReadU8(&f.useColorKey), "frame flags");
        const std::uint32_t shapes = Count(kMinShapeBytes, "shape count");
        for (std::uint32_t i = 0; i < shapes; ++i) {
            CollisionShapeRecord record;
            Need(ReadCollisionShapeRecord(s_, record), "shape record");
            if (record.isSegment)
                f.AddSegment(record.MakeSegment());
            else
                f.AddCircle(record.MakeCircle());
        }
        // Comes last because it reads the size, flip flags, rectangle, hot points, hot spot and
        // shapes set above.
        f.BuildMirroredStates();
    }

    Stream& s_;
    const char* file_;
    GameNode* level_;
};

}  // namespace

// The fields are read without checks in between and the stream is asked once at the end. When this
// returns false, the record may be partly filled and must not be used.
bool ReadSoundRecord(Stream& stream, SoundRecord& record) {
    record = SoundRecord{};
    record.name.Load(stream);
    record.fileName.Load(stream);
    stream.ReadU8(&record.loop);
    stream.ReadU32(&record.restartPercentage);
    return !stream.Failed();
}

void ReadSpriteDataBlock(Stream& stream, const char* fileName, GameNode* level) {
    BlockReader(stream, fileName, level).Read();
}

void ReadSpriteData(GameNode* level) {
    SpriteWorld& world = GetSpriteWorld();
    // A level without a scene file has no sprite graphics to read.
    Stream* stream = world.SceneStream();
    if (!stream) return;
    ReadSpriteDataBlock(*stream, world.SceneFileName(level), level);
}

// These pointers own nothing. They must be copied again whenever the owned surfaces change, or
// drawing would use a surface that no longer exists.
void SyncFrameSurfaces(Frame& f) {
    FrameSurfaces& s = *f.ownedSurfaces;
    f.surface = s.image.get();
    f.surfaceMirrorXY = s.bothWays.get();
    f.surfaceMirrorX = s.leftRight.get();
    f.surfaceMirrorY = s.upDown.get();
}

namespace {
// How the display walks the frames of the table, in index order, to load
// and release their surfaces.
void EnumerateFrames(const FrameVisitor& visit) {
    for (SpriteData& entry : SpriteDataTable) {
        for (auto& a : entry.animations) {
            for (auto& f : a->frames) {
                // The description only lends pointers into the frame, so a visitor must not keep
                // it beyond a change to the table.
                FrameImage image;
                image.bitmapName = &f->bitmapName;
                image.colorKey = f->colorKey;
                image.width = f->width;
                image.height = f->height;
                image.mirrorLeftRight = f->mayFlipX != 0;
                image.mirrorUpDown = f->mayFlipY != 0;
                image.surfaces = f->ownedSurfaces.get();
                visit(image);
                // Follows each visit at once, because the visitor may have loaded or released the
                // surfaces it was given.
                SyncFrameSurfaces(*f);
            }
        }
    }
}
// Exists for its initializer, which registers the enumerator during static initialization; the
// comma expression then yields true.
[[maybe_unused]] const bool kFramesRegistered = (SetFrameEnumerator(&EnumerateFrames), true);
}  // namespace

void EmptySpriteDataTable() {
    // Must run while the frames still exist, since the display reaches their surfaces by walking
    // this table.
    ReleaseAllFrameSurfaces();
    for (SpriteData& entry : SpriteDataTable) {
        for (auto& a : entry.animations) {
            for (auto& f : a->frames) {
                f->surfaceMirrorXY = f->surfaceMirrorX = f->surfaceMirrorY = f->surface = nullptr;
                for (NodeList& list : f->shapes) list.Clear();
            }
        }
    }
    // Destroys the animations and frames only after the loop above has cleared every surface
    // pointer and shape list.
    for (SpriteData& entry : SpriteDataTable) entry.Clear();
}
