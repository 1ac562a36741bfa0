/*
 * Spec structs hold the values of a block, and the writers turn them into bytes:
 * WriteSpriteDataBlock walks the entries and their animations and hands each frame to
 * WriteFrameSpec. Counts are taken from the vector sizes, so they match the items that follow
 * until a test edits the bytes. The defaults describe a plain 32 x 32 frame that may not flip,
 * which lets a test set just the fields it checks.
 */
#pragma once
// Builds sprite-data blocks for tests, item by item in the file layout.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Stream.h"
#include "engine/core/String.h"
#include "engine/world/CollisionShape.h"

struct FrameSpec {
    std::string bitmap = "FRAME_0_0";
    float motionX = 0, motionY = 0;
    std::int32_t delay = 0;
    std::int32_t width = 32, height = 32;
    std::uint32_t colorKey = 0x0000FF00u;
    std::uint8_t mayFlipX = 0, mayFlipY = 0;
    std::uint32_t spare = 0;
    std::int32_t hotPoints[5][2] = {};
    Rect rect{0, 0, 31, 31};
    float hotSpotX = 0, hotSpotY = 0;
    std::uint8_t anchorHotSpot = 0, useColorKey = 0;
    std::vector<CollisionShapeRecord> shapes;
};

// Tests fill this by position, so the field order matters: {"boom", "boom.wav", 1, 40, 1, 0} means
// loop 1, restart 40, replayOnLoop 1 and play 0.
struct SoundSpec {
    std::string name, file;
    std::uint8_t loop = 0;
    std::uint32_t restart = 0;
    std::uint8_t replayOnLoop = 0, play = 1;
};

struct AnimationSpec {
    std::int32_t loopFrame = 0;
    // Not written when frames is empty, even if a sound is set.
    std::optional<SoundSpec> sound;
    std::vector<FrameSpec> frames;
};

struct EntrySpec {
    std::uint32_t index = 0;
    std::vector<AnimationSpec> animations;
};

inline CollisionShapeRecord SegmentRecord(float x1, float y1, float x2, float y2, std::uint32_t id = 0,
                                          std::uint8_t pass = 0, std::uint32_t attribute = 0) {
    CollisionShapeRecord r;
    r.isSegment = true;
    r.x1 = x1;
    r.y1 = y1;
    r.x2 = x2;
    r.y2 = y2;
    r.collisionId = id;
    r.passThrough = pass;
    r.dataAttribute = attribute;
    return r;
}

// The radius travels in x2, isSegment keeps its default and y2 is not set: CircleRecord(5, 5, 2)
// stores x2 = 2.
inline CollisionShapeRecord CircleRecord(float x, float y, float radius, std::uint32_t id = 0, std::uint8_t pass = 0) {
    CollisionShapeRecord r;
    r.x1 = x;
    r.y1 = y;
    r.x2 = radius;
    r.collisionId = id;
    r.passThrough = pass;
    return r;
}

// The fields carry no tags, so the order and width of these writes are the format and must match
// the reader.
inline void WriteFrameSpec(Stream& s, const FrameSpec& f) {
    String(f.bitmap.c_str()).Save(s);
    s.WriteF32(f.motionX);
    s.WriteF32(f.motionY);
    s.WriteI32(f.delay);
    s.WriteI32(f.width);
    s.WriteI32(f.height);
    s.WriteU32(f.colorKey);
    s.WriteU8(f.mayFlipX);
    s.WriteU8(f.mayFlipY);
    s.WriteU32(f.spare);
    for (const auto& p : f.hotPoints) {
        s.WriteI32(p[0]);
        s.WriteI32(p[1]);
    }
    s.WriteRect(f.rect);
    s.WriteF32(f.hotSpotX);
    s.WriteF32(f.hotSpotY);
    s.WriteU8(f.anchorHotSpot);
    s.WriteU8(f.useColorKey);
    s.WriteU32(static_cast<std::uint32_t>(f.shapes.size()));
    for (const auto& r : f.shapes) WriteCollisionShapeRecord(s, r);
}

inline void WriteSpriteDataBlock(Stream& s, const std::vector<EntrySpec>& entries) {
    s.WriteU32(static_cast<std::uint32_t>(entries.size()));
    for (const auto& e : entries) {
        s.WriteU32(e.index);
        s.WriteU32(static_cast<std::uint32_t>(e.animations.size()));
        for (const auto& a : e.animations) {
            s.WriteU32(static_cast<std::uint32_t>(a.frames.size()));
            s.WriteI32(a.loopFrame);
            // A frameless animation ends after its loop frame, 8 bytes in all; a sound flag here
            // would put the reader out of step.
            if (a.frames.empty()) continue;
            s.WriteU8(a.sound ? 1 : 0);
            if (a.sound) {
                String(a.sound->name.c_str()).Save(s);
                String(a.sound->file.c_str()).Save(s);
                s.WriteU8(a.sound->loop);
                s.WriteU32(a.sound->restart);
                s.WriteU8(a.sound->replayOnLoop);
                s.WriteU8(a.sound->play);
            }
            for (const auto& f : a.frames) WriteFrameSpec(s, f);
        }
    }
}
