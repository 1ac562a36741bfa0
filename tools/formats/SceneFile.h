/*
 * Holds a scene as plain structs with defaults and walks them through templates over an Io, whose
 * type decides whether fields are written or read. The order and width of the io calls are the
 * file format; the order of the struct members is not. A value that decides what follows is
 * transferred before the fields it governs, so the reader knows it in time. Fields on a branch not
 * taken keep their defaults when decoding and are left out when writing. The reader keeps its
 * first error and its lists stop there, so a template need not check after each call.
 */
#pragma once
// A level's scene file: the sprite-data block (the graphics of the level's
// sprites: animations, frames, hot points, collision shapes) followed by the
// level block (header, sounds, maps with their alarms and shapes, sprites,
// text variables, plain variables, particle systems, cursor). The records
// and their layout are described once here, for the writer and the decoder.
//
// Selector bytes (a byte that decides whether fields follow) are written as
// 0 or 1; the decoder refuses any other value, since a reader that took
// "non-zero" and one that took "exactly 1" would part ways on it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/formats/BehaviorRecord.h"
#include "tools/formats/CollisionShape.h"
#include "tools/formats/SourcePlace.h"

namespace kelc {

// ---- sprite-data block ----

struct AnimationSound {
    std::string name;
    std::string file;
    std::uint8_t loop = 0;
    std::uint32_t restartPercent = 100;
};

struct FrameRecord {
    std::string bitmap;
    float motionX = 0, motionY = 0;
    std::int32_t delay = 0;
    std::int32_t width = 0, height = 0;
    std::uint32_t colorKey = 0x0000FF00;
    std::uint8_t mayFlipX = 0, mayFlipY = 0;
    std::uint32_t spare = 0;
    // The five pairs are a fixed 40 bytes with no count before them, so changing the 5 changes the
    // file format.
    std::array<std::array<std::int32_t, 2>, 5> hotPoints{};
    // As the edges are inclusive, the default 0 to 31 spans 32 positions each way.
    std::array<std::int32_t, 4> collisionRect{0, 0, 31, 31};  // left, top, right, bottom, inclusive
    float hotSpotX = 0, hotSpotY = 0;
    std::uint8_t anchorHotSpot = 0;
    std::uint8_t useColorKey = 0;
    std::vector<CollisionShape> shapes;
    SourcePlace at;
};

// With no frames, only the zero frame count and loopFrame are in the file; the sound fields are
// then neither written nor read.
struct AnimationRecord {
    std::vector<FrameRecord> frames;
    std::int32_t loopFrame = 0;
    std::uint8_t hasSound = 0;
    AnimationSound sound;
    std::uint8_t replaySoundOnLoop = 0;
    // In the file only when hasSound is 1; a decoded animation without sound keeps this default,
    // and the 0 of replaySoundOnLoop.
    std::uint8_t playSound = 1;
    SourcePlace at;
};

struct SpriteDataEntry {
    // Stored as a field of its own, not derived from the entry's position in the list, so
    // reordering the list leaves it unchanged.
    std::uint32_t index = 0;
    std::vector<AnimationRecord> animations;
    std::string name;  // sources only
    SourcePlace at;
};

// ---- level block ----

struct LevelHeader {
    // Transferred like any other field; leaving it out would move every later field by 4 bytes.
    std::uint32_t reserved = 0;
    std::uint32_t port = 0;
    std::int32_t failureLevel = -1;
    std::uint32_t requiredPlayers = 0;
    std::uint32_t maxPlayers = 0;
    std::uint8_t networkLevel = 0;
    std::array<std::uint8_t, 16> applicationId{};
    std::uint32_t worldWidth = 0, worldHeight = 0;
    std::uint32_t frameRate = 60;
    std::uint8_t escapeQuits = 1;
    std::uint8_t showViewPortBox = 0;
    std::array<float, 4> scrollBox{};  // x, y, width, height
    float viewX = 0, viewY = 0;
    std::array<float, 4> edgeLimits{};  // left, top, right, bottom
    float viewWidth = 0, viewHeight = 0;
    BehaviorList behavior;
    std::string assetPath;
    std::int32_t userDataClass = -1;
};

enum SoundKind : std::uint32_t { kPlainSound = 0, kStreamedSound = 1, kMidiPiece = 2 };

struct SoundRecord {
    std::uint32_t kind = kPlainSound;
    std::string name;
    std::string file;
    std::uint8_t loop = 0;
    std::uint32_t restartPercent = 100;  // plain sounds only
    SourcePlace at;
};

struct AlarmRecord {
    std::string name;
    std::uint8_t active = 1;
    std::uint8_t showShapes = 0;
    std::uint8_t triggerOnce = 0;
    BehaviorList behavior;
    std::vector<CollisionShape> shapes;
    std::int32_t userDataClass = -1;
};

enum MapKind : std::uint32_t { kMasterMap = 0, kStandardMap = 1, kWrappingMap = 2 };

// One struct serves all kinds of map, and the kind decides, through the three methods below, which
// fields are in the file. A value set in a field that the kind lacks is not written.
struct MapRecord {
    std::uint32_t kind = kMasterMap;
    std::string name;
    std::string bitmap;
    std::uint32_t priority = 0;
    std::int32_t worldX = 0, worldY = 0;        // standard, wrapping
    std::uint8_t displayRectFixed = 0;          // standard, wrapping
    std::array<std::int32_t, 4> displayRect{};  // standard, wrapping
    float scrollSpeedX = 0, scrollSpeedY = 0;
    float parallaxX = 0, parallaxY = 0;  // standard, wrapping
    std::uint8_t transparent = 0;
    std::uint32_t colorKey = 0x00D0D0D0;
    std::uint8_t visible = 1;
    std::uint8_t frozen = 0;
    std::uint8_t disabled = 0;
    std::uint32_t cellSize = 128;  // master, standard
    std::uint8_t showShapes = 0;   // master, standard
    BehaviorList behavior;
    std::vector<AlarmRecord> alarms;     // master, standard
    std::vector<CollisionShape> shapes;  // master, standard
    std::int32_t userDataClass = -1;
    std::uint32_t musicKind = 0;  // master
    std::string musicName;        // master, music kind not 0
    SourcePlace at;

    // False for a kind above 2, whose whole record is then the 4-byte kind.
    bool HasFields() const { return kind <= kWrappingMap; }
    // Place and grid overlap only for a standard map: a master map has the grid alone, a wrapping
    // map the place alone.
    bool HasPlace() const { return kind == kStandardMap || kind == kWrappingMap; }
    bool HasGrid() const { return kind == kMasterMap || kind == kStandardMap; }
};

// The selectors hasPath, directionAsVector and hasMovementPattern each govern a group of the
// fields below, with hasDestination and patternStarts nested inside the first and the last group.
// The fields outside these groups are in every sprite record.
struct SpriteRecord {
    std::string name;
    std::uint8_t visible = 1;
    std::uint8_t inactive = 0;
    std::uint8_t bounce = 0;
    std::uint8_t mainCharacter = 0;
    std::uint8_t networkPlayer = 0;
    std::string map;
    std::uint32_t priority = 0;
    std::uint32_t spriteData = 0;
    std::uint32_t animation = 0;
    std::uint32_t frame = 0;
    std::uint8_t hotSpotPositioning = 0;
    float x = 0, y = 0;
    std::uint8_t collidesWithMap = 0;
    std::uint32_t displayList = 0;
    float friction = 0;
    std::uint8_t collidable = 0;
    std::uint8_t collidesWithSprites = 0;
    std::uint8_t collidesInOwnDisplayList = 0;
    std::uint8_t passThroughSprites = 0;
    std::uint8_t passThroughMap = 0;
    BehaviorList behavior;
    std::uint8_t hasPath = 0;
    std::uint32_t path = 0;
    std::uint32_t station = 0;
    std::uint8_t showPath = 0;
    std::uint8_t hasDestination = 0;
    std::uint32_t destinationStation = 0;
    // Picks one of two sets: 1 puts dx, dy and smoothFactor in the file, 0 puts angle and
    // smoothAngle there.
    std::uint8_t directionAsVector = 1;
    float dx = 0, dy = 0;
    std::uint32_t smoothFactor = 0;
    float angle = 0, smoothAngle = 0;
    std::uint8_t frameDrivenMotion = 0;
    std::uint8_t frameMotionX = 0, frameMotionY = 0;
    std::uint8_t spareFlag = 0;
    std::uint8_t showDirection = 0;
    std::uint8_t collisionType = 0;
    float speed = 0;
    // A bare number in this layout: no list of variables follows it in the record.
    std::uint32_t variableCount = 0;
    std::uint8_t showCollisionBox = 0;
    std::uint8_t showCollisionShapes = 0;
    // Strings only; the full AlarmRecord entries are held by the maps.
    std::vector<std::string> alarms;
    std::uint8_t hasMovementPattern = 0;
    std::uint32_t movementPattern = 0;
    std::uint8_t patternStarts = 0;
    std::uint8_t patternLoop = 0, patternReturnToOrigin = 0;
    std::uint8_t showMovementPattern = 0;
    std::uint8_t trajectory = 0;
    float gravityPercent = 0;
    float bounceLoss = 0;
    std::uint8_t frozen = 0;
    std::int32_t userDataClass = -1;
    SourcePlace at;
};

struct TextRecord {
    std::string name;
    std::uint8_t displayEnabled = 1;
    std::uint8_t hidden = 0;
    std::string font = "Arial";
    std::int32_t fontWidth = 0;
    float fontHeight = 16;
    std::uint32_t fontWeight = 400;
    std::uint32_t color = 0x00FFFFFF;
    std::uint8_t italic = 0, strikeOut = 0, underline = 0;
    std::array<std::int32_t, 4> frame{};  // left, top, right, bottom
    std::uint8_t border = 0;
    std::uint32_t borderColor = 0;
    std::uint8_t worldCoordinates = 0;
    std::uint8_t screenFixed = 0;  // world coordinates only
    std::uint8_t hasMap = 0;
    std::string map;                // has map
    std::uint8_t afterSprites = 0;  // has map
    std::uint8_t centre = 0;        // no map
    // Types 2, 3 and 4 bring scroll and arrow fields with them. Any other value brings none, and
    // the layout accepts it without an error.
    std::uint32_t displayType = 0;
    std::uint32_t scrollLeftKey = 0, scrollRightKey = 0, horizontalStep = 0;
    std::uint8_t horizontalPerPress = 0;
    std::uint32_t scrollUpKey = 0, scrollDownKey = 0, verticalStep = 0;
    std::uint8_t verticalPerPress = 0;
    std::uint32_t arrowSize = 0, arrowColor = 0;
    std::int32_t topMargin = 0, leftMargin = 0;
    std::int32_t lineSpacing = 0, charSpacing = 0;
    std::uint8_t keepLeadingSpaces = 0;
    std::uint32_t effect = 0;
    std::uint32_t effectTiming[2] = {0, 0};
    std::uint8_t hasTypingSound = 0;
    std::string typingSound;
    std::uint8_t hasTextFile = 0;
    std::string textFile;
    std::uint8_t valueIsString = 1;  // no text file
    std::string stringValue;
    double numberValue = 0;
    std::uint8_t integerDisplay = 0;
    std::uint8_t paused = 0;
    BehaviorList behavior;
    std::int32_t userDataClass = -1;
    SourcePlace at;

    bool HasHorizontalScroll() const { return displayType == 2 || displayType == 4; }
    bool HasVerticalScroll() const { return displayType == 3 || displayType == 4; }
    // Must stay the union of the two scroll tests above, so that the arrow fields are there
    // whenever either scroll group is.
    bool HasArrows() const { return displayType >= 2 && displayType <= 4; }
};

struct PlainVariableRecord {
    std::string name;
    // Picks the one value that is in the file: the string for 1, the 8-byte double for 0.
    std::uint8_t valueIsString = 0;
    std::string stringValue;
    double numberValue = 0;
    BehaviorList behavior;
    SourcePlace at;
};

// No field here depends on another, so a record is 34 bytes plus the characters of its two
// strings.
struct ParticleSystemRecord {
    std::uint32_t particleCount = 0;
    std::int32_t initFunction = -1;
    std::int32_t updateFunction = -1;
    std::string name;
    std::string map;
    float gravity = 0;
    float x = 0, y = 0;
    std::uint8_t hidden = 0;
    std::uint8_t frozen = 0;
    SourcePlace at;
};

// An absent cursor is a single zero byte in the file. A present one without behaviour entries
// takes 24 bytes at the default position and 32 with x and y.
struct CursorRecord {
    std::uint8_t present = 0;
    std::uint32_t spriteData = 0, animation = 0, frame = 0;
    std::uint8_t collisionType = 0;
    std::uint8_t defaultPosition = 1;
    float x = 0, y = 0;  // when not at the default position
    BehaviorList behavior;
    std::uint8_t visible = 1;
    std::int32_t userDataClass = -1;
    SourcePlace at;
};

struct SceneFile {
    std::vector<SpriteDataEntry> spriteData;
    LevelHeader header;
    std::vector<SoundRecord> sounds;
    std::vector<MapRecord> maps;
    std::vector<SpriteRecord> sprites;
    std::vector<TextRecord> texts;
    std::vector<PlainVariableRecord> variables;
    std::vector<ParticleSystemRecord> particleSystems;
    // A single record, not a list, so its present byte does the work of a count of 0 or 1.
    CursorRecord cursor;
};

// ---- layout ----

// A byte that decides whether fields follow: 0 or 1 only.
template <class Io>
bool Selector(Io& io, std::uint8_t& v) {
    // Transferred before it is checked, so a bad value stays in the record and the reader's
    // message gives the position after the byte.
    io.U8(v);
    // The check runs in both directions: a 2 marks the stream as failed under a RecordWriter and
    // ends the decode under a RecordReader.
    if (v > 1) {
        io.Fail("a selector byte other than 0 or 1");
        // The caller then takes its branch for 0, but the reader's first error stays, so the
        // decode still returns false with this message.
        return false;
    }
    return v == 1;
}

template <class Io>
void TransferRect(Io& io, std::array<std::int32_t, 4>& r) {
    // Four values in index order with no count before them, 16 bytes in all.
    for (std::int32_t& v : r) io.I32(v);
}

template <class Io>
void TransferShapes(Io& io, std::vector<CollisionShape>& shapes) {
    // The bound is a circle's 18 bytes, while a segment takes 26. With 36 bytes left a count of 2
    // passes; if both are segments, the fault shows only when the second one runs out of data.
    io.List(shapes, kMinShapeBytes, [&](CollisionShape& s) { TransferShape(io, s); });
}

template <class Io>
void TransferFrame(Io& io, FrameRecord& f) {
    io.Str(f.bitmap);
    io.F32(f.motionX);
    io.F32(f.motionY);
    io.I32(f.delay);
    io.I32(f.width);
    io.I32(f.height);
    io.U32(f.colorKey);
    io.U8(f.mayFlipX);
    io.U8(f.mayFlipY);
    io.U32(f.spare);
    for (auto& p : f.hotPoints) {
        io.I32(p[0]);
        io.I32(p[1]);
    }
    TransferRect(io, f.collisionRect);
    io.F32(f.hotSpotX);
    io.F32(f.hotSpotY);
    io.U8(f.anchorHotSpot);
    io.U8(f.useColorKey);
    TransferShapes(io, f.shapes);
}

// Adds up to 104 in the order of TransferFrame, with the string and the shape list taken as empty,
// 4 bytes each. Keep it no larger than the smallest real frame, or Fits would refuse valid frames
// near the end of the data.
inline constexpr std::uint32_t kMinFrameBytes = 4 + 8 + 4 + 8 + 4 + 2 + 4 + 40 + 16 + 8 + 2 + 4;

template <class Io>
void TransferSpriteDataBlock(Io& io, std::vector<SpriteDataEntry>& entries) {
    // The 8 is the smallest entry, an index and an empty animation list. The 8 for an animation is
    // its frame count and loop frame.
    io.List(entries, 8, [&](SpriteDataEntry& e) {
        io.U32(e.index);
        io.List(e.animations, 8, [&](AnimationRecord& a) {
            // The frame count comes first; the loop frame is there even for
            // an animation without frames, but nothing more is.
            std::uint32_t frameCount = static_cast<std::uint32_t>(a.frames.size());
            // io.List cannot carry the frames, because the loop frame and the sound fields stand
            // between the count and the first frame.
            io.U32(frameCount);
            io.I32(a.loopFrame);
            if constexpr (Io::kReading) {
                if (!io.Ok()) return;
                // The bound comes before the resize, so a corrupt count cannot ask for a huge
                // allocation. With 1040 bytes left, 10 frames pass and 11 are refused.
                if (!io.Fits(frameCount, kMinFrameBytes)) {
                    io.Fail("a frame count larger than the data left");
                    return;
                }
                a.frames.resize(frameCount);
            }
            // Leaves this animation only; the enclosing list goes on with the next one.
            if (frameCount == 0) return;
            if (Selector(io, a.hasSound)) {
                io.Str(a.sound.name);
                io.Str(a.sound.file);
                io.U8(a.sound.loop);
                io.U32(a.sound.restartPercent);
                io.U8(a.replaySoundOnLoop);
                io.U8(a.playSound);
            }
            for (FrameRecord& f : a.frames) {
                TransferFrame(io, f);
                // Stops at the first bad frame, as the reader's List does for its own items, since
                // this plain loop has no check of its own.
                if (!io.Ok()) return;
            }
        });
    });
}

template <class Io>
void TransferLevelHeader(Io& io, LevelHeader& h) {
    io.U32(h.reserved);
    io.U32(h.port);
    io.I32(h.failureLevel);
    io.U32(h.requiredPlayers);
    io.U32(h.maxPlayers);
    io.U8(h.networkLevel);
    // Raw bytes with no length before them, so this 16 has to match the size of the array.
    io.Bytes(h.applicationId.data(), 16);
    io.U32(h.worldWidth);
    io.U32(h.worldHeight);
    io.U32(h.frameRate);
    io.U8(h.escapeQuits);
    io.U8(h.showViewPortBox);
    for (float& v : h.scrollBox) io.F32(v);
    io.F32(h.viewX);
    io.F32(h.viewY);
    for (float& v : h.edgeLimits) io.F32(v);
    io.F32(h.viewWidth);
    io.F32(h.viewHeight);
    // The fields up to here take 99 bytes in every header; from here on the length varies with the
    // behaviour entries and the path.
    TransferBehavior(io, h.behavior);
    io.Str(h.assetPath);
    io.I32(h.userDataClass);
}

template <class Io>
void TransferMap(Io& io, MapRecord& m) {
    // Has to come first, because the three Has methods look at it; a reader asking them earlier
    // would get the answers for the default, a master map.
    io.U32(m.kind);
    // An unknown kind ends the record here without an error, which is why the map list can assume
    // no more than 4 bytes per map.
    if (!m.HasFields()) return;
    io.Str(m.name);
    io.Str(m.bitmap);
    io.U32(m.priority);
    if (m.HasPlace()) {
        io.I32(m.worldX);
        io.I32(m.worldY);
        io.U8(m.displayRectFixed);
        TransferRect(io, m.displayRect);
    }
    io.F32(m.scrollSpeedX);
    io.F32(m.scrollSpeedY);
    // Asked a second time because the scroll speeds, which all three known kinds have, lie between
    // the two groups of place fields.
    if (m.HasPlace()) {
        io.F32(m.parallaxX);
        io.F32(m.parallaxY);
    }
    io.U8(m.transparent);
    io.U32(m.colorKey);
    io.U8(m.visible);
    io.U8(m.frozen);
    io.U8(m.disabled);
    if (m.HasGrid()) {
        io.U32(m.cellSize);
        io.U8(m.showShapes);
    }
    TransferBehavior(io, m.behavior);
    if (m.HasGrid()) {
        // The 19 is an alarm with an empty name, no behaviours and no shapes: 4 + 3 + 4 + 4 + 4.
        io.List(m.alarms, 19, [&](AlarmRecord& a) {
            io.Str(a.name);
            io.U8(a.active);
            io.U8(a.showShapes);
            io.U8(a.triggerOnce);
            TransferBehavior(io, a.behavior);
            TransferShapes(io, a.shapes);
            io.I32(a.userDataClass);
        });
        TransferShapes(io, m.shapes);
    }
    io.I32(m.userDataClass);
    if (m.kind == kMasterMap) {
        io.U32(m.musicKind);
        // The music kind is a 32-bit value and not a selector, so any non-zero value brings a
        // name. A name set beside kind 0 is not written.
        if (m.musicKind != 0) io.Str(m.musicName);
    }
}

template <class Io>
void TransferSprite(Io& io, SpriteRecord& s) {
    io.Str(s.name);
    io.U8(s.visible);
    io.U8(s.inactive);
    io.U8(s.bounce);
    io.U8(s.mainCharacter);
    io.U8(s.networkPlayer);
    io.Str(s.map);
    io.U32(s.priority);
    io.U32(s.spriteData);
    io.U32(s.animation);
    io.U32(s.frame);
    io.U8(s.hotSpotPositioning);
    io.F32(s.x);
    io.F32(s.y);
    io.U8(s.collidesWithMap);
    io.U32(s.displayList);
    io.F32(s.friction);
    io.U8(s.collidable);
    io.U8(s.collidesWithSprites);
    io.U8(s.collidesInOwnDisplayList);
    io.U8(s.passThroughSprites);
    io.U8(s.passThroughMap);
    TransferBehavior(io, s.behavior);
    // This group takes 1 byte without a path, 11 with one, and 15 when a destination follows as
    // well.
    if (Selector(io, s.hasPath)) {
        io.U32(s.path);
        io.U32(s.station);
        io.U8(s.showPath);
        if (Selector(io, s.hasDestination)) io.U32(s.destinationStation);
    }
    // After the selector the vector form takes 12 bytes and the angle form 8, so taking the wrong
    // branch would shift every later field.
    if (Selector(io, s.directionAsVector)) {
        io.F32(s.dx);
        io.F32(s.dy);
        io.U32(s.smoothFactor);
    } else {
        io.F32(s.angle);
        io.F32(s.smoothAngle);
    }
    io.U8(s.frameDrivenMotion);
    io.U8(s.frameMotionX);
    io.U8(s.frameMotionY);
    io.U8(s.spareFlag);
    io.U8(s.showDirection);
    io.U8(s.collisionType);
    io.F32(s.speed);
    io.U32(s.variableCount);
    io.U8(s.showCollisionBox);
    io.U8(s.showCollisionShapes);
    // Each string takes at least its 4-byte length, hence the 4.
    io.List(s.alarms, 4, [&](std::string& a) { io.Str(a); });
    if (Selector(io, s.hasMovementPattern)) {
        io.U32(s.movementPattern);
        if (Selector(io, s.patternStarts)) {
            io.U8(s.patternLoop);
            io.U8(s.patternReturnToOrigin);
        }
        // Depends on hasMovementPattern alone, so it follows whether or not the two bytes above
        // were there.
        io.U8(s.showMovementPattern);
    }
    io.U8(s.trajectory);
    io.F32(s.gravityPercent);
    io.F32(s.bounceLoss);
    io.U8(s.frozen);
    io.I32(s.userDataClass);
}

template <class Io>
void TransferText(Io& io, TextRecord& t) {
    io.Str(t.name);
    io.U8(t.displayEnabled);
    io.U8(t.hidden);
    io.Str(t.font);
    io.I32(t.fontWidth);
    io.F32(t.fontHeight);
    io.U32(t.fontWeight);
    io.U32(t.color);
    io.U8(t.italic);
    io.U8(t.strikeOut);
    io.U8(t.underline);
    TransferRect(io, t.frame);
    io.U8(t.border);
    io.U32(t.borderColor);
    if (Selector(io, t.worldCoordinates)) io.U8(t.screenFixed);
    // The branches exclude each other: a text with a map has no centre byte, and one without has
    // neither map name nor afterSprites.
    if (Selector(io, t.hasMap)) {
        io.Str(t.map);
        io.U8(t.afterSprites);
    } else {
        io.U8(t.centre);
    }
    // Has to come before the three tests below, which all look at it. Type 4 adds 13 bytes for
    // each scroll group and 8 for the arrows, 34 in all; type 2 or 3 adds 21.
    io.U32(t.displayType);
    if (t.HasHorizontalScroll()) {
        io.U32(t.scrollLeftKey);
        io.U32(t.scrollRightKey);
        io.U32(t.horizontalStep);
        io.U8(t.horizontalPerPress);
    }
    if (t.HasVerticalScroll()) {
        io.U32(t.scrollUpKey);
        io.U32(t.scrollDownKey);
        io.U32(t.verticalStep);
        io.U8(t.verticalPerPress);
    }
    if (t.HasArrows()) {
        io.U32(t.arrowSize);
        io.U32(t.arrowColor);
    }
    io.I32(t.topMargin);
    io.I32(t.leftMargin);
    io.I32(t.lineSpacing);
    io.I32(t.charSpacing);
    io.U8(t.keepLeadingSpaces);
    // The effect and both timing values are in the file for every text, whatever the effect's
    // value.
    io.U32(t.effect);
    io.U32(t.effectTiming[0]);
    io.U32(t.effectTiming[1]);
    if (Selector(io, t.hasTypingSound)) io.Str(t.typingSound);
    // One of three sources follows: a file name, a string or a number. The valueIsString byte is
    // itself there only without a text file, so a decoded text with a file keeps the default 1.
    if (Selector(io, t.hasTextFile)) {
        io.Str(t.textFile);
    } else if (Selector(io, t.valueIsString)) {
        io.Str(t.stringValue);
    } else {
        io.F64(t.numberValue);
    }
    io.U8(t.integerDisplay);
    io.U8(t.paused);
    TransferBehavior(io, t.behavior);
    io.I32(t.userDataClass);
}

template <class Io>
void TransferLevelBlock(Io& io, SceneFile& s) {
    TransferLevelHeader(io, s.header);
    // The 13 is a sound of any kind but plain with empty strings; a plain one takes at least 17,
    // as it adds restartPercent.
    io.List(s.sounds, 13, [&](SoundRecord& r) {
        io.U32(r.kind);
        io.Str(r.name);
        io.Str(r.file);
        io.U8(r.loop);
        if (r.kind == kPlainSound) io.U32(r.restartPercent);
    });
    io.List(s.maps, 4, [&](MapRecord& m) { TransferMap(io, m); });
    // A lower bound, as the smallest sprite takes 101 bytes. A bound below the true minimum only
    // means that some wrong counts are caught later, while one above it would refuse valid files.
    io.List(s.sprites, 100, [&](SpriteRecord& r) { TransferSprite(io, r); });
    // Also a lower bound: the smallest text, one with an empty text file name, takes 102 bytes.
    io.List(s.texts, 80, [&](TextRecord& r) { TransferText(io, r); });
    // The 13 is a variable with an empty name, an empty string value and no behaviours; one with a
    // number takes at least 17.
    io.List(s.variables, 13, [&](PlainVariableRecord& v) {
        io.Str(v.name);
        if (Selector(io, v.valueIsString))
            io.Str(v.stringValue);
        else
            io.F64(v.numberValue);
        TransferBehavior(io, v.behavior);
    });
    io.List(s.particleSystems, 34, [&](ParticleSystemRecord& p) {
        io.U32(p.particleCount);
        io.I32(p.initFunction);
        io.I32(p.updateFunction);
        io.Str(p.name);
        io.Str(p.map);
        io.F32(p.gravity);
        io.F32(p.x);
        io.F32(p.y);
        io.U8(p.hidden);
        io.U8(p.frozen);
    });
    CursorRecord& c = s.cursor;
    if (Selector(io, c.present)) {
        io.U32(c.spriteData);
        io.U32(c.animation);
        io.U32(c.frame);
        io.U8(c.collisionType);
        // The test is negated: x and y follow a 0, and a cursor at the default position has
        // neither in the file.
        if (!Selector(io, c.defaultPosition)) {
            io.F32(c.x);
            io.F32(c.y);
        }
        TransferBehavior(io, c.behavior);
        io.U8(c.visible);
        io.I32(c.userDataClass);
    }
}

template <class Io>
void TransferSceneFile(Io& io, SceneFile& s) {
    TransferSpriteDataBlock(io, s.spriteData);
    // The level header is not a list that would stop by itself, so without this check a fault in
    // the first block would still be followed by a run through all the header fields. The test for
    // leftover bytes comes later, in DecodeRecordFile.
    if (io.Ok()) TransferLevelBlock(io, s);
}

}  // namespace kelc
