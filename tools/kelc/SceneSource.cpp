/*
 * Reads a level's YAML source into a SceneFile and checks the result against itself and the rest
 * of the content. ReadSceneSource expands the templates once and passes them to a reader for each
 * section, and these use small helpers that leave a field's default in place when its key is
 * absent. The readers check form and number ranges and report faults without stopping.
 * ValidateSceneFile then checks what needs the complete scene: references between records by name
 * or index, and numbers that point into the game file, art, sounds and music.
 */
#include "tools/kelc/SceneSource.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "tools/kelc/ArtSource.h"
#include "tools/kelc/GameRuleChecks.h"
#include "tools/kelc/GameSource.h"
#include "tools/kelc/MusicSource.h"
#include "tools/kelc/SoundSource.h"
#include "tools/kelc/SourceFields.h"
#include "tools/kelc/TextFrames.h"

namespace kelc {
namespace {

// The limits are 64-bit so that the signed and unsigned 32-bit ranges can both be given to the
// range-checked readers before a value is cast down.
constexpr std::int64_t kI32Min = -0x80000000LL;
constexpr std::int64_t kI32Max = 0x7FFFFFFF;
constexpr std::int64_t kU32Max = 0xFFFFFFFF;
// Fills an array from a list of exactly N numbers. An absent key leaves the array as the caller
// set it, and so does a list of the wrong length, after an error. The element type chooses the
// reading: floating point, signed 32-bit, or unsigned 32-bit from 0 up.
template <std::size_t N, class T>
void Numbers(SourceFields& f, const YAML::Node& map, const char* key, std::array<T, N>& out) {
    if (!f.Has(map, key)) return;
    const YAML::Node n = map[key];
    if (!n.IsSequence() || n.size() != N) {
        f.Error(n, std::string(key) + " is written as a list of " + std::to_string(N) + " numbers");
        return;
    }
    for (std::size_t i = 0; i < N; ++i) {
        if constexpr (std::is_floating_point_v<T>)
            out[i] = static_cast<T>(f.FloatValue(n[i]));
        else if constexpr (std::is_signed_v<T>)
            out[i] = static_cast<T>(f.IntValue(n[i], kI32Min, kI32Max));
        else
            out[i] = static_cast<T>(f.IntValue(n[i], 0, kU32Max));
    }
}

// Reads [a, b] into two separate fields. The array starts with their present values, so an absent
// key or a list of the wrong length writes the same values back. Defaults must therefore be in the
// fields before the call.
template <class T>
void Pair(SourceFields& f, const YAML::Node& map, const char* key, T& a, T& b) {
    std::array<T, 2> v{a, b};
    Numbers<2>(f, map, key, v);
    a = v[0];
    b = v[1];
}

// A colour: 0x00BBGGRR as a number, or [red, green, blue].
std::uint32_t Color(SourceFields& f, const YAML::Node& map, const char* key, std::uint32_t def) {
    if (!f.Has(map, key)) return def;
    const YAML::Node n = map[key];
    if (n.IsSequence()) {
        if (n.size() != 3) {
            f.Error(n, "a colour is [red, green, blue]");
            return def;
        }
        std::uint32_t r = static_cast<std::uint32_t>(f.IntValue(n[0], 0, 255));
        std::uint32_t g = static_cast<std::uint32_t>(f.IntValue(n[1], 0, 255));
        std::uint32_t b = static_cast<std::uint32_t>(f.IntValue(n[2], 0, 255));
        // Red sits in the lowest byte: [255, 128, 0] becomes 0x000080FF.
        return r | g << 8 | b << 16;
    }
    return static_cast<std::uint32_t>(f.IntValue(n, 0, 0x00FFFFFF));
}

std::uint32_t U32(SourceFields& f, const YAML::Node& map, const char* key, std::uint32_t def) {
    return static_cast<std::uint32_t>(f.Int(map, key, def, 0, kU32Max));
}
// With allowNone the lower limit is -1, the number ValidateSceneFile takes as no function or no
// class. Without it the full signed range is open.
std::int32_t I32(SourceFields& f, const YAML::Node& map, const char* key, std::int32_t def, bool allowNone = false) {
    return static_cast<std::int32_t>(f.Int(map, key, def, allowNone ? -1 : kI32Min, kI32Max, allowNone));
}

// Shapes: {segment: [x1, y1, x2, y2]}, {circle: [x, y, r]}, or {box: [l, t,
// r, b]} for four segments wound with their normals outward; "double: 1" on
// a segment or box adds each segment reversed, so it faces both ways.
std::vector<CollisionShape> Shapes(SourceFields& f, const Templates& templates, const YAML::Node& list) {
    std::vector<CollisionShape> out;
    ForEachRecord(f, templates, list, "a collision shape", [&](const YAML::Node& n) {
        f.CheckKeys(n, {"segment", "circle", "box", "id", "pass_through", "attribute", "double", "for", "use"});
        CollisionShape base;
        base.id = U32(f, n, "id", 0);
        base.passThrough = f.Flag(n, "pass_through", 0);
        base.attribute = U32(f, n, "attribute", 0);
        const bool twoSided = f.Flag(n, "double", 0) != 0;
        // Starts from a copy of base, so the four sides of a box and their reversed twins share
        // one id, pass-through flag and attribute. A twin follows directly after its segment.
        auto segment = [&](float x1, float y1, float x2, float y2) {
            CollisionShape s = base;
            s.type = 1;
            s.x1 = x1, s.y1 = y1, s.x2 = x2, s.y2 = y2;
            out.push_back(s);
            if (twoSided) {
                std::swap(s.x1, s.x2);
                std::swap(s.y1, s.y2);
                out.push_back(s);
            }
        };
        // Counts the kinds given. With none or several the return leaves only this record's
        // callback, so the shape is dropped and the next one is still read.
        int kinds = f.Has(n, "segment") + f.Has(n, "circle") + f.Has(n, "box");
        if (kinds != 1) {
            f.Error(n, "a shape is exactly one of segment, circle or box");
            return;
        }
        if (f.Has(n, "segment")) {
            std::array<float, 4> v{};
            Numbers<4>(f, n, "segment", v);
            segment(v[0], v[1], v[2], v[3]);
        } else if (f.Has(n, "box")) {
            std::array<float, 4> b{};
            Numbers<4>(f, n, "box", b);
            const float l = b[0], t = b[1], r = b[2], bo = b[3];
            // With y down the normal of a segment is (-dy, dx): top edge right
            // to left, left edge downwards, bottom edge left to right, right
            // edge upwards.
            segment(r, t, l, t);
            // For [0, 0, 10, 20] this edge runs from (0, 0) to (0, 20), so (-dy, dx) is (-20, 0)
            // and points left, out of the box. Swapping its ends would turn the normal inward.
            segment(l, t, l, bo);
            segment(l, bo, r, bo);
            segment(r, bo, r, t);
        } else {
            std::array<float, 3> c{};
            Numbers<3>(f, n, "circle", c);
            CollisionShape s = base;
            s.type = 0;
            // A circle reuses the segment fields: the centre goes into x1 and y1 and the radius
            // into x2.
            s.x1 = c[0], s.y1 = c[1], s.x2 = c[2];
            // A circle keeps the id and pass-through flag from base, but its attribute is set to 0
            // whatever the source gives. "double" has no effect here, since only the segment
            // helper acts on it.
            s.attribute = 0;
            out.push_back(s);
        }
    });
    return out;
}

// Reads one frame. Only the bitmap and the size must be given; a missing one is reported and the
// record is still returned, so the frame keeps its place in the animation and later frame numbers
// do not shift.
FrameRecord ReadFrame(SourceFields& f, const Templates& templates, const YAML::Node& n) {
    f.CheckKeys(n, {"bitmap", "size", "key", "motion", "delay", "may_flip", "spare", "hot_points", "rect", "hot_spot",
                    "anchor", "use_key", "shapes", "for", "use"});
    FrameRecord fr;
    fr.at = f.Place(n);
    fr.bitmap = f.Text(n, "bitmap", "");
    if (fr.bitmap.empty()) f.Error(n, "a frame names its bitmap");
    if (!f.Has(n, "size")) f.Error(n, "a frame gives its size [width, height]");
    Pair(f, n, "size", fr.width, fr.height);
    // Grey 208, the key colour the art generator draws around its shapes.
    fr.colorKey = Color(f, n, "key", 0x00D0D0D0);
    Pair(f, n, "motion", fr.motionX, fr.motionY);
    fr.delay = I32(f, n, "delay", 0);
    Pair(f, n, "may_flip", fr.mayFlipX, fr.mayFlipY);
    fr.spare = U32(f, n, "spare", 0);
    if (f.Has(n, "hot_points")) {
        const YAML::Node hp = n["hot_points"];
        // The count is tested before the loop, so the index into hotPoints stays at 4 or below.
        if (!hp.IsSequence() || hp.size() > 5) {
            f.Error(hp, "hot_points is a list of up to five [x, y]");
        } else {
            // The position in the list is the slot. A malformed point is reported and skipped
            // without moving the later ones: if the second of three is bad, the third still goes
            // into slot 2.
            for (std::size_t i = 0; i < hp.size(); ++i) {
                if (!hp[i].IsSequence() || hp[i].size() != 2) {
                    f.Error(hp[i], "a hot point is [x, y]");
                    continue;
                }
                fr.hotPoints[i][0] = static_cast<std::int32_t>(f.IntValue(hp[i][0], kI32Min, kI32Max));
                fr.hotPoints[i][1] = static_cast<std::int32_t>(f.IntValue(hp[i][1], kI32Min, kI32Max));
            }
        }
    }
    // The collision box is the whole frame unless told otherwise.
    fr.collisionRect = {0, 0, fr.width - 1, fr.height - 1};
    // The corners are inclusive, so a 64 x 32 frame starts from [0, 0, 63, 31]. That default is
    // worked out from the size, which must be read first; a given "rect" then replaces all four
    // numbers.
    Numbers<4>(f, n, "rect", fr.collisionRect);
    Pair(f, n, "hot_spot", fr.hotSpotX, fr.hotSpotY);
    fr.anchorHotSpot = f.Flag(n, "anchor", 0);
    fr.useColorKey = f.Flag(n, "use_key", 1);
    fr.shapes = Shapes(f, templates, n["shapes"]);
    return fr;
}

// Appends the entries in source order, each with its animations and their frames. Sprites and the
// cursor find an entry by the index it states and not by its position in the list, so entries may
// be moved but not renumbered freely.
void ReadGraphics(SourceFields& f, const Templates& templates, const YAML::Node& list, SceneFile& scene) {
    ForEachRecord(f, templates, list, "a graphics entry", [&](const YAML::Node& n) {
        f.CheckKeys(n, {"index", "name", "animations", "for", "use"});
        SpriteDataEntry e;
        e.at = f.Place(n);
        e.index = static_cast<std::uint32_t>(f.RequiredInt(n, "index", 0, kU32Max));
        e.name = f.Text(n, "name", "");
        ForEachRecord(f, templates, n["animations"], "an animation", [&](const YAML::Node& an) {
            f.CheckKeys(an, {"loop", "frames", "sound", "replay_on_loop", "play_sound", "for", "use"});
            AnimationRecord a;
            a.at = f.Place(an);
            // The frames have to be read before "loop", because "hold" is turned into the number
            // of the last frame: four frames give 3. An animation without frames gets 0, as there
            // is no last frame to count back to.
            ForEachRecord(f, templates, an["frames"], "a frame",
                          [&](const YAML::Node& fn) { a.frames.push_back(ReadFrame(f, templates, fn)); });
            // loop: 0 (the default) starts again; hold keeps the last frame.
            if (f.Has(an, "loop") && an["loop"].IsScalar() && an["loop"].Scalar() == "hold")
                a.loopFrame = a.frames.empty() ? 0 : static_cast<std::int32_t>(a.frames.size() - 1);
            else
                a.loopFrame = I32(f, an, "loop", 0);
            if (f.Has(an, "sound")) {
                const YAML::Node sn = an["sound"];
                if (f.ExpectMap(sn, "an animation sound")) {
                    f.CheckKeys(sn, {"name", "file", "loop", "restart"});
                    a.hasSound = 1;
                    a.sound.name = f.Text(sn, "name", "");
                    a.sound.file = f.Text(sn, "file", "");
                    a.sound.loop = f.Flag(sn, "loop", 0);
                    a.sound.restartPercent = static_cast<std::uint32_t>(f.Int(sn, "restart", 100, 0, 100));
                }
                // These two flags are read only for an animation that has a "sound" key. Without
                // one they still pass the key check, but the record keeps its own values.
                a.replaySoundOnLoop = f.Flag(an, "replay_on_loop", 0);
                a.playSound = f.Flag(an, "play_sound", 1);
            }
            e.animations.push_back(std::move(a));
        });
        scene.spriteData.push_back(std::move(e));
    });
}

// Fills the header in place. A missing header or one that is not a map is reported and leaves
// every field at its default, and the caller goes on to read the other sections.
void ReadHeader(SourceFields& f, const YAML::Node& n, LevelHeader& h) {
    if (!n) {
        f.Error(n, "the level header is missing");
        return;
    }
    if (!f.ExpectMap(n, "header")) return;
    f.CheckKeys(n, {"reserved", "port", "failure_level", "required_players", "max_players", "network", "application_id",
                    "world", "frame_rate", "escape_quits", "show_viewport_box", "scroll_box", "viewport", "edge_limits",
                    "view", "behaviour", "asset_path", "user_data_class"});
    h.reserved = U32(f, n, "reserved", 0);
    h.port = U32(f, n, "port", 0);
    h.failureLevel = I32(f, n, "failure_level", -1);
    h.requiredPlayers = U32(f, n, "required_players", 0);
    h.maxPlayers = U32(f, n, "max_players", 0);
    h.networkLevel = f.Flag(n, "network", 0);
    if (f.Has(n, "application_id")) {
        // A GUID written as 32 hexadecimal digits, dashes and braces allowed,
        // stored as the 16 bytes in the order written.
        std::string text = f.TextValue(n["application_id"]), hex;
        for (char c : text)
            if (std::isxdigit(static_cast<unsigned char>(c)))
                hex += c;
            else if (c != '-' && c != '{' && c != '}')
                hex = "bad";
        // The length is tested before the loop because the loop takes the digits in pairs up to
        // position 31. The pair "1F" becomes the byte 0x1F.
        if (hex.size() != 32)
            f.Error(n["application_id"], "an application identifier is 32 hexadecimal digits");
        else
            for (int i = 0; i < 16; ++i)
                h.applicationId[i] = static_cast<std::uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    }
    if (!f.Has(n, "world")) f.Error(n, "the header gives the world size [width, height]");
    Pair(f, n, "world", h.worldWidth, h.worldHeight);
    h.frameRate = static_cast<std::uint32_t>(f.Int(n, "frame_rate", 60, 1, 1000));
    h.escapeQuits = f.Flag(n, "escape_quits", 1);
    h.showViewPortBox = f.Flag(n, "show_viewport_box", 0);
    Numbers<4>(f, n, "scroll_box", h.scrollBox);
    Pair(f, n, "viewport", h.viewX, h.viewY);
    Numbers<4>(f, n, "edge_limits", h.edgeLimits);
    // Set before the call to Pair, which keeps what it finds: a level without "view" gets 1024 x
    // 768.
    h.viewWidth = 1024;
    h.viewHeight = 768;
    Pair(f, n, "view", h.viewWidth, h.viewHeight);
    h.behavior = f.Behavior(n["behaviour"]);
    h.assetPath = f.Text(n, "asset_path", "");
    h.userDataClass = I32(f, n, "user_data_class", -1, true);
}

// Reads a choice as one of the listed words or as a number. A word's position in the list is its
// value, so the order of each list is part of the format: "wrapping" is 2 among the map kinds.
// Numbers are not held to the list here; ValidateSceneFile reports map, sound and text display
// kinds that are too high.
std::uint32_t Kind(SourceFields& f, const YAML::Node& n, const char* key, std::initializer_list<const char*> names,
                   std::uint32_t def) {
    if (!f.Has(n, key)) return def;
    const YAML::Node k = n[key];
    if (k.IsScalar()) {
        std::uint32_t i = 0;
        for (const char* name : names) {
            if (k.Scalar() == name) return i;
            ++i;
        }
    }
    return static_cast<std::uint32_t>(f.IntValue(k, 0, kU32Max));
}

// Appends the maps in source order, each with its own alarms and collision shapes. Sprites, texts
// and particle systems refer to a map by name, and those names are looked up only in
// ValidateSceneFile, so the order of the sections in the source does not matter.
void ReadMaps(SourceFields& f, const Templates& templates, const YAML::Node& list, SceneFile& scene) {
    ForEachRecord(f, templates, list, "a map", [&](const YAML::Node& n) {
        f.CheckKeys(n, {"kind",         "name",
                        "bitmap",       "priority",
                        "world",        "display_rect_fixed",
                        "display_rect", "scroll_speed",
                        "parallax",     "transparent",
                        "key",          "visible",
                        "frozen",       "disabled",
                        "cell_size",    "show_shapes",
                        "behaviour",    "alarms",
                        "shapes",       "user_data_class",
                        "music",        "for",
                        "use"});
        MapRecord m;
        m.at = f.Place(n);
        m.kind = Kind(f, n, "kind", {"master", "standard", "wrapping"}, kMasterMap);
        m.name = f.Text(n, "name", "");
        m.bitmap = f.Text(n, "bitmap", "");
        m.priority = U32(f, n, "priority", 0);
        Pair(f, n, "world", m.worldX, m.worldY);
        m.displayRectFixed = f.Flag(n, "display_rect_fixed", 0);
        Numbers<4>(f, n, "display_rect", m.displayRect);
        Pair(f, n, "scroll_speed", m.scrollSpeedX, m.scrollSpeedY);
        Pair(f, n, "parallax", m.parallaxX, m.parallaxY);
        m.transparent = f.Flag(n, "transparent", 0);
        // The record's own colour key is passed as the default, so it stays when the source gives
        // none.
        m.colorKey = Color(f, n, "key", m.colorKey);
        m.visible = f.Flag(n, "visible", 1);
        m.frozen = f.Flag(n, "frozen", 0);
        m.disabled = f.Flag(n, "disabled", 0);
        m.cellSize = static_cast<std::uint32_t>(f.Int(n, "cell_size", 128, 1, kU32Max));
        m.showShapes = f.Flag(n, "show_shapes", 0);
        m.behavior = f.Behavior(n["behaviour"]);
        // Alarms belong to the map that lists them. No source place is kept for them, which is why
        // ValidateSceneFile reports their faults at the map.
        ForEachRecord(f, templates, n["alarms"], "an alarm", [&](const YAML::Node& an) {
            f.CheckKeys(an, {"name", "active", "show_shapes", "trigger_once", "behaviour", "shapes", "user_data_class",
                             "for", "use"});
            AlarmRecord a;
            a.name = f.Text(an, "name", "");
            a.active = f.Flag(an, "active", 1);
            a.showShapes = f.Flag(an, "show_shapes", 0);
            a.triggerOnce = f.Flag(an, "trigger_once", 0);
            a.behavior = f.Behavior(an["behaviour"]);
            a.shapes = Shapes(f, templates, an["shapes"]);
            a.userDataClass = I32(f, an, "user_data_class", -1, true);
            m.alarms.push_back(std::move(a));
        });
        m.shapes = Shapes(f, templates, n["shapes"]);
        m.userDataClass = I32(f, n, "user_data_class", -1, true);
        if (f.Has(n, "music")) {
            const YAML::Node mu = n["music"];
            if (f.ExpectMap(mu, "music")) {
                f.CheckKeys(mu, {"kind", "name"});
                // This list starts with "none", where the list for sounds starts with "plain". A
                // map's music kind 0 therefore means no music, while sound kind 0 is a real sound.
                m.musicKind = Kind(f, mu, "kind", {"none", "streamed", "midi"}, 0);
                m.musicName = f.Text(mu, "name", "");
            }
        }
        scene.maps.push_back(std::move(m));
    });
}

// Appends the sprites in source order. The map is kept as a name, while graphics, animation,
// frame, path and movement pattern are kept as numbers; whether these exist is left to
// ValidateSceneFile, which has the whole scene and the game file at hand.
void ReadSprites(SourceFields& f, const Templates& templates, const YAML::Node& list, SceneFile& scene) {
    ForEachRecord(f, templates, list, "a sprite", [&](const YAML::Node& n) {
        f.CheckKeys(n, {"name",
                        "visible",
                        "inactive",
                        "bounce",
                        "main_character",
                        "network_player",
                        "map",
                        "priority",
                        "graphics",
                        "animation",
                        "frame",
                        "hot_spot_positioning",
                        "position",
                        "collides_with_map",
                        "display_list",
                        "friction",
                        "collidable",
                        "collides_with_sprites",
                        "collides_in_own_display_list",
                        "pass_through_sprites",
                        "pass_through_map",
                        "behaviour",
                        "path",
                        "direction",
                        "angle",
                        "frame_driven_motion",
                        "frame_motion",
                        "spare_flag",
                        "show_direction",
                        "collision_type",
                        "speed",
                        "variables",
                        "show_collision_box",
                        "show_collision_shapes",
                        "alarms",
                        "movement_pattern",
                        "trajectory",
                        "gravity",
                        "bounce_loss",
                        "frozen",
                        "user_data_class",
                        "for",
                        "use"});
        SpriteRecord s;
        s.at = f.Place(n);
        s.name = f.Text(n, "name", "");
        s.visible = f.Flag(n, "visible", 1);
        s.inactive = f.Flag(n, "inactive", 0);
        s.bounce = f.Flag(n, "bounce", 0);
        s.mainCharacter = f.Flag(n, "main_character", 0);
        s.networkPlayer = f.Flag(n, "network_player", 0);
        s.map = f.Text(n, "map", "");
        s.priority = U32(f, n, "priority", 0);
        // The graphics entry must be stated, whereas the animation and frame fall back to 0, the
        // first of each.
        s.spriteData = static_cast<std::uint32_t>(f.RequiredInt(n, "graphics", 0, kU32Max));
        s.animation = U32(f, n, "animation", 0);
        s.frame = U32(f, n, "frame", 0);
        s.hotSpotPositioning = f.Flag(n, "hot_spot_positioning", 0);
        Pair(f, n, "position", s.x, s.y);
        s.collidesWithMap = f.Flag(n, "collides_with_map", 0);
        s.displayList = U32(f, n, "display_list", 0);
        s.friction = f.Float(n, "friction", 0);
        s.collidable = f.Flag(n, "collidable", 0);
        s.collidesWithSprites = f.Flag(n, "collides_with_sprites", 0);
        s.collidesInOwnDisplayList = f.Flag(n, "collides_in_own_display_list", 0);
        s.passThroughSprites = f.Flag(n, "pass_through_sprites", 0);
        s.passThroughMap = f.Flag(n, "pass_through_map", 0);
        s.behavior = f.Behavior(n["behaviour"]);
        if (f.Has(n, "path")) {
            const YAML::Node p = n["path"];
            if (f.ExpectMap(p, "path")) {
                f.CheckKeys(p, {"path", "station", "show", "destination"});
                // The presence of the "path" map turns the path on, so path 0 can be told from no
                // path. The destination has a flag of its own for the same reason, as station 0 is
                // a valid number.
                s.hasPath = 1;
                s.path = U32(f, p, "path", 0);
                s.station = U32(f, p, "station", 0);
                s.showPath = f.Flag(p, "show", 0);
                if (f.Has(p, "destination")) {
                    s.hasDestination = 1;
                    s.destinationStation = U32(f, p, "destination", 0);
                }
            }
        }
        // The direction as a vector [dx, dy] (with "smooth"), or as an angle.
        if (f.Has(n, "angle")) {
            // An angle is written [angle, smooth]. When the source gives a direction as well, the
            // fault is reported and the angle is the one kept.
            s.directionAsVector = 0;
            Pair(f, n, "angle", s.angle, s.smoothAngle);
            if (f.Has(n, "direction")) f.Error(n["direction"], "a sprite gives a direction or an angle, not both");
        } else if (f.Has(n, "direction")) {
            const YAML::Node d = n["direction"];
            // Three entries are [dx, dy, smooth]. They are read one by one because the last is a
            // whole number and the others are floating point, which Numbers cannot mix. Other
            // forms go to Pair, which takes two numbers and reports anything else.
            if (d.IsSequence() && d.size() == 3) {
                s.dx = static_cast<float>(f.FloatValue(d[0]));
                s.dy = static_cast<float>(f.FloatValue(d[1]));
                s.smoothFactor = static_cast<std::uint32_t>(f.IntValue(d[2], 0, kU32Max));
            } else {
                Pair(f, n, "direction", s.dx, s.dy);
            }
        }
        s.frameDrivenMotion = f.Flag(n, "frame_driven_motion", 0);
        Pair(f, n, "frame_motion", s.frameMotionX, s.frameMotionY);
        s.spareFlag = f.Flag(n, "spare_flag", 0);
        s.showDirection = f.Flag(n, "show_direction", 0);
        // The range here only makes the cast to a byte exact; ValidateSceneFile narrows the
        // sprite's type to 0 or 1.
        s.collisionType = static_cast<std::uint8_t>(f.Int(n, "collision_type", 0, 0, 255));
        s.speed = f.Float(n, "speed", 0);
        s.variableCount = U32(f, n, "variables", 0);
        s.showCollisionBox = f.Flag(n, "show_collision_box", 0);
        s.showCollisionShapes = f.Flag(n, "show_collision_shapes", 0);
        // A sprite's alarms are a list of plain texts, unlike a map's alarms, which are full
        // records with shapes and behaviour. Templates do not apply to this list.
        if (f.Has(n, "alarms") && f.ExpectList(n["alarms"], "alarms"))
            for (const YAML::Node& a : n["alarms"]) s.alarms.push_back(f.TextValue(a));
        if (f.Has(n, "movement_pattern")) {
            const YAML::Node p = n["movement_pattern"];
            if (f.ExpectMap(p, "movement_pattern")) {
                f.CheckKeys(p, {"pattern", "starts", "loop", "return_to_origin", "show"});
                // As with the path, the map's presence sets the flag, so pattern 0 can be told
                // from no pattern.
                s.hasMovementPattern = 1;
                s.movementPattern = U32(f, p, "pattern", 0);
                s.patternStarts = f.Flag(p, "starts", 0);
                s.patternLoop = f.Flag(p, "loop", 0);
                s.patternReturnToOrigin = f.Flag(p, "return_to_origin", 0);
                s.showMovementPattern = f.Flag(p, "show", 0);
            }
        }
        s.trajectory = f.Flag(n, "trajectory", 0);
        s.gravityPercent = f.Float(n, "gravity", 0);
        s.bounceLoss = f.Float(n, "bounce_loss", 0);
        s.frozen = f.Flag(n, "frozen", 0);
        s.userDataClass = I32(f, n, "user_data_class", -1, true);
        scene.sprites.push_back(std::move(s));
    });
}

// Appends the texts in source order. Fields such as the font, its height and weight and the colour
// pass the record's own value as the default, so those defaults are changed in TextRecord and not
// here.
void ReadTexts(SourceFields& f, const Templates& templates, const YAML::Node& list, SceneFile& scene) {
    ForEachRecord(f, templates, list, "a text", [&](const YAML::Node& n) {
        f.CheckKeys(n, {"name",
                        "display_enabled",
                        "hidden",
                        "font",
                        "font_width",
                        "font_height",
                        "font_weight",
                        "color",
                        "italic",
                        "strike_out",
                        "underline",
                        "frame",
                        "border",
                        "border_color",
                        "world_coordinates",
                        "screen_fixed",
                        "map",
                        "after_sprites",
                        "centre",
                        "display_type",
                        "horizontal_scroll",
                        "vertical_scroll",
                        "arrows",
                        "margins",
                        "spacing",
                        "keep_leading_spaces",
                        "effect",
                        "effect_timing",
                        "typing_sound",
                        "text_file",
                        "text",
                        "number",
                        "integer_display",
                        "paused",
                        "behaviour",
                        "user_data_class",
                        "for",
                        "use"});
        TextRecord t;
        t.at = f.Place(n);
        t.name = f.Text(n, "name", "");
        t.displayEnabled = f.Flag(n, "display_enabled", 1);
        t.hidden = f.Flag(n, "hidden", 0);
        t.font = f.Text(n, "font", t.font);
        t.fontWidth = I32(f, n, "font_width", 0);
        t.fontHeight = f.Float(n, "font_height", t.fontHeight);
        t.fontWeight = U32(f, n, "font_weight", t.fontWeight);
        t.color = Color(f, n, "color", t.color);
        t.italic = f.Flag(n, "italic", 0);
        t.strikeOut = f.Flag(n, "strike_out", 0);
        t.underline = f.Flag(n, "underline", 0);
        Numbers<4>(f, n, "frame", t.frame);
        t.border = f.Flag(n, "border", 0);
        t.borderColor = Color(f, n, "border_color", 0);
        t.worldCoordinates = f.Flag(n, "world_coordinates", 0);
        t.screenFixed = f.Flag(n, "screen_fixed", 0);
        // A text on a map takes "after_sprites" and one without a map takes "centre". The key that
        // does not fit the case passes the key check but is not read.
        if (f.Has(n, "map")) {
            t.hasMap = 1;
            t.map = f.Text(n, "map", "");
            t.afterSprites = f.Flag(n, "after_sprites", 0);
        } else {
            t.centre = f.Flag(n, "centre", 0);
        }
        t.displayType = Kind(f, n, "display_type",
                             {"respecting_words", "consecutive_characters", "horizontal_scrolling",
                              "vertical_scrolling", "hv_scrolling"},
                             0);
        // Reads one scrolling direction into the fields passed by reference. Without the key all
        // four stay as they are; with it, a missing "step" or "per_press" is set to 0, and missing
        // "keys" leave the two key fields alone.
        auto scroll = [&](const char* key, std::uint32_t& a, std::uint32_t& b, std::uint32_t& step, std::uint8_t& per) {
            if (!f.Has(n, key)) return;
            const YAML::Node s = n[key];
            if (!f.ExpectMap(s, key)) return;
            f.CheckKeys(s, {"keys", "step", "per_press"});
            Pair(f, s, "keys", a, b);
            step = U32(f, s, "step", 0);
            per = f.Flag(s, "per_press", 0);
        };
        scroll("horizontal_scroll", t.scrollLeftKey, t.scrollRightKey, t.horizontalStep, t.horizontalPerPress);
        scroll("vertical_scroll", t.scrollUpKey, t.scrollDownKey, t.verticalStep, t.verticalPerPress);
        if (f.Has(n, "arrows")) {
            const YAML::Node a = n["arrows"];
            if (f.ExpectMap(a, "arrows")) {
                f.CheckKeys(a, {"size", "color"});
                t.arrowSize = U32(f, a, "size", 0);
                t.arrowColor = Color(f, a, "color", 0);
            }
        }
        // The order is top before left, and lines before characters: margins [4, 10] are 4 at the
        // top and 10 at the left.
        Pair(f, n, "margins", t.topMargin, t.leftMargin);
        Pair(f, n, "spacing", t.lineSpacing, t.charSpacing);
        t.keepLeadingSpaces = f.Flag(n, "keep_leading_spaces", 0);
        t.effect = U32(f, n, "effect", 0);
        Pair(f, n, "effect_timing", t.effectTiming[0], t.effectTiming[1]);
        if (f.Has(n, "typing_sound")) {
            t.hasTypingSound = 1;
            t.typingSound = f.Text(n, "typing_sound", "");
        }
        // The sum counts how many of the three are given. Several are reported, and reading still
        // goes on in a fixed order: the file first, then the number, then the text. With none, the
        // value is a string.
        int values = f.Has(n, "text_file") + f.Has(n, "text") + f.Has(n, "number");
        if (values > 1) f.Error(n, "a text holds one of text, number or text_file");
        if (f.Has(n, "text_file")) {
            t.hasTextFile = 1;
            t.textFile = f.Text(n, "text_file", "");
        } else if (f.Has(n, "number")) {
            t.valueIsString = 0;
            t.numberValue = f.FloatValue(n["number"]);
        } else {
            t.valueIsString = 1;
            t.stringValue = f.Text(n, "text", "");
        }
        t.integerDisplay = f.Flag(n, "integer_display", 0);
        t.paused = f.Flag(n, "paused", 0);
        t.behavior = f.Behavior(n["behaviour"]);
        t.userDataClass = I32(f, n, "user_data_class", -1, true);
        scene.texts.push_back(std::move(t));
    });
}

}  // namespace

// Reads one level source. It returns early, with only the file name set, when the source does not
// load or is not a map. Otherwise faults in one section do not keep the others from being read, so
// one run can report them all; the scene must not be written out unless the diagnostics are free
// of errors.
SceneSource ReadSceneSource(const std::string& path, Diagnostics& diag) {
    SceneSource out;
    out.file = path;
    SourceFields f(path, diag);
    YAML::Node root = f.Load();
    if (!root) return out;
    if (!f.ExpectMap(root, "a level source")) return out;
    f.CheckKeys(root, {"templates", "graphics", "header", "sounds", "maps", "sprites", "texts", "plain_variables",
                       "particle_systems", "cursor"});
    // The templates have to be read before the sections, because each ForEachRecord call below
    // needs them to expand its records.
    const Templates templates = ReadTemplates(f, root);
    SceneFile& scene = out.scene;

    ReadGraphics(f, templates, root["graphics"], scene);
    ReadHeader(f, root["header"], scene.header);
    ForEachRecord(f, templates, root["sounds"], "a sound", [&](const YAML::Node& n) {
        f.CheckKeys(n, {"kind", "name", "file", "loop", "restart", "for", "use"});
        SoundRecord s;
        s.at = f.Place(n);
        s.kind = Kind(f, n, "kind", {"plain", "streamed", "midi"}, kPlainSound);
        s.name = f.Text(n, "name", "");
        s.file = f.Text(n, "file", "");
        s.loop = f.Flag(n, "loop", 0);
        s.restartPercent = static_cast<std::uint32_t>(f.Int(n, "restart", 100, 0, 100));
        scene.sounds.push_back(std::move(s));
    });
    ReadMaps(f, templates, root["maps"], scene);
    ReadSprites(f, templates, root["sprites"], scene);
    ReadTexts(f, templates, root["texts"], scene);
    ForEachRecord(f, templates, root["plain_variables"], "a plain variable", [&](const YAML::Node& n) {
        f.CheckKeys(n, {"name", "text", "number", "behaviour", "for", "use"});
        PlainVariableRecord v;
        v.at = f.Place(n);
        v.name = f.Text(n, "name", "");
        // A variable is a string if "text" is present, even when a number is given too. With
        // neither, a stand-by node holding "0" is read, so FloatValue is not given a missing node.
        if (f.Has(n, "text")) {
            v.valueIsString = 1;
            v.stringValue = f.Text(n, "text", "");
        } else {
            v.numberValue = f.FloatValue(n["number"] ? n["number"] : YAML::Node("0"));
        }
        v.behavior = f.Behavior(n["behaviour"]);
        scene.variables.push_back(std::move(v));
    });
    ForEachRecord(f, templates, root["particle_systems"], "a particle system", [&](const YAML::Node& n) {
        f.CheckKeys(
            n, {"particles", "init", "update", "name", "map", "gravity", "position", "hidden", "frozen", "for", "use"});
        ParticleSystemRecord p;
        p.at = f.Place(n);
        p.particleCount = static_cast<std::uint32_t>(f.RequiredInt(n, "particles", 0, 100000));
        // The two functions are indices into the behaviour-function table, the one behaviour
        // entries of the function kind use. With -1 there is none.
        p.initFunction = I32(f, n, "init", -1, true);
        p.updateFunction = I32(f, n, "update", -1, true);
        p.name = f.Text(n, "name", "");
        p.map = f.Text(n, "map", "");
        p.gravity = f.Float(n, "gravity", 0);
        Pair(f, n, "position", p.x, p.y);
        p.hidden = f.Flag(n, "hidden", 0);
        p.frozen = f.Flag(n, "frozen", 0);
        scene.particleSystems.push_back(std::move(p));
    });
    // The cursor is optional. An absent or null node is passed over without a fault, and "present"
    // is then not set, so ValidateSceneFile skips its checks.
    if (const YAML::Node c = root["cursor"]; c && !c.IsNull() && f.ExpectMap(c, "cursor")) {
        f.CheckKeys(c, {"graphics", "animation", "frame", "collision_type", "position", "behaviour", "visible",
                        "user_data_class"});
        CursorRecord& cr = scene.cursor;
        cr.at = f.Place(c);
        cr.present = 1;
        cr.spriteData = static_cast<std::uint32_t>(f.RequiredInt(c, "graphics", 0, kU32Max));
        cr.animation = U32(f, c, "animation", 0);
        cr.frame = U32(f, c, "frame", 0);
        cr.collisionType = static_cast<std::uint8_t>(f.Int(c, "collision_type", 0, 0, 255));
        if (f.Has(c, "position")) {
            // The flag is cleared only when a position is written, so a cursor placed at [0, 0] on
            // purpose differs from one with no position.
            cr.defaultPosition = 0;
            Pair(f, c, "position", cr.x, cr.y);
        }
        cr.behavior = f.Behavior(c["behaviour"]);
        cr.visible = f.Flag(c, "visible", 1);
        cr.userDataClass = I32(f, c, "user_data_class", -1, true);
    }
    return out;
}

// Checks a level after reading and reports each fault it meets without stopping. The context's
// game, art, sounds and music may each be null, and the lookups that need a null one are mostly
// skipped. The order matters: the graphics, sound and map loops collect the indices and names that
// the sprite, text, particle and cursor checks look up, so a new check on names belongs after the
// loop that gathers them.
void ValidateSceneFile(const SceneSource& source, const SceneContext& context, Diagnostics& diag) {
    const SceneFile& s = source.scene;
    // The place for faults that belong to no single record, such as those of the header.
    const SourcePlace whole{source.file, 0};
    // Without a game file the pointer is null and the counts are 0. A check that uses them must
    // first test that the game is there, or each reference would seem out of range.
    const FunctionTables* tables = context.game ? &context.game->tables : nullptr;
    const std::size_t machines = context.game ? context.game->game.stateMachines.size() : 0;
    const std::size_t timers = context.game ? context.game->game.timers.size() : 0;

    // Checks one list of behaviour entries for its owner, named by "who" in the messages. The kind
    // decides which table the number is held to: functions, state machines or timers. An unknown
    // kind has no table, so its entry is dropped after the first error.
    auto behavior = [&](const BehaviorList& list, const SourcePlace& owner, const std::string& who) {
        for (const BehaviorEntry& e : list) {
            // An entry without a file in its place is reported at its owner, so the message still
            // leads to a line in the source.
            const SourcePlace& at = e.at.file.empty() ? owner : e.at;
            if (e.kind > kBehaviorTimer) {
                diag.Error(at, who + ": behaviour kind " + std::to_string(e.kind) + " adds nothing");
                continue;
            }
            if (e.enabled > 1) diag.Error(at, who + ": the enabled flag must be 0 or 1");
            // The kind and the enabled flag are checked even without a game file; the numbers
            // below can only be judged against one.
            if (!context.game) continue;
            if (e.kind == kBehaviorFunction && e.number >= tables->behaviorFunctions)
                diag.Error(at, who + ": behaviour function " + std::to_string(e.number) +
                                   " is outside the table (0 to " + std::to_string(tables->behaviorFunctions - 1) +
                                   ")");
            if (e.kind == kBehaviorStateMachine && e.number >= machines)
                diag.Error(at, who + ": state machine " + std::to_string(e.number) + " is not in the game file (0 to " +
                                   std::to_string(machines - 1) + ")");
            if (e.kind == kBehaviorTimer && e.number >= timers)
                diag.Error(at, who + ": timer " + std::to_string(e.number) + " is not in the game file (0 to " +
                                   std::to_string(timers - 1) + ")");
        }
    };
    auto userData = [&](std::int32_t v, const SourcePlace& at, const std::string& who) {
        // -1 stands for no class. Without the game's tables no class can be confirmed, so any
        // other number is reported, whereas the function check below is skipped in that case.
        if (v != -1 && (!tables || v < 0 || static_cast<std::uint32_t>(v) >= tables->userDataClasses))
            diag.Error(at, who + ": user-data class " + std::to_string(v) + " is outside the table");
    };
    auto function = [&](std::int32_t v, const SourcePlace& at, const std::string& who) {
        if (v != -1 && tables && (v < 0 || static_cast<std::uint32_t>(v) >= tables->behaviorFunctions))
            diag.Error(at, who + ": behaviour function " + std::to_string(v) + " is outside the table");
    };

    // Graphics.
    std::map<std::uint32_t, const SpriteDataEntry*> entries;
    // Besides checking, this loop fills the index map that sprites and the cursor are looked up
    // in. It holds pointers into the scene's own list, which stays unchanged during the checks.
    for (const SpriteDataEntry& e : s.spriteData) {
        if (e.index > 999) diag.Error(e.at, "graphics entry " + std::to_string(e.index) + " is outside 0 to 999");
        // emplace keeps the first entry under an index, so after a duplicate the sprites are
        // checked against the first definition.
        if (!entries.emplace(e.index, &e).second)
            diag.Error(e.at, "graphics entry " + std::to_string(e.index) + " is defined twice");
        for (std::size_t ai = 0; ai < e.animations.size(); ++ai) {
            const AnimationRecord& a = e.animations[ai];
            const std::string who = "graphics entry " + std::to_string(e.index) + " animation " + std::to_string(ai);
            if (a.frames.empty()) diag.Error(a.at, who + " has no frames");
            // With four frames the loop frame may be 0 to 3. An animation without frames has been
            // reported just above, so here only a negative number adds a second message.
            if (a.loopFrame < 0 || (!a.frames.empty() && a.loopFrame >= static_cast<std::int32_t>(a.frames.size())))
                diag.Error(a.at, who + ": loop frame " + std::to_string(a.loopFrame) + " is outside its frames");
            if (a.hasSound && context.sounds && !context.sounds->Has(a.sound.file))
                diag.Error(a.at, who + ": no sound makes the WAVE \"" + a.sound.file + "\"");
            for (std::size_t fi = 0; fi < a.frames.size(); ++fi) {
                const FrameRecord& fr = a.frames[fi];
                const std::string fwho = who + " frame " + std::to_string(fi);
                if (fr.width < 1 || fr.height < 1)
                    diag.Error(fr.at, fwho + ": the size " + std::to_string(fr.width) + "x" +
                                          std::to_string(fr.height) + " is empty");
                if (fr.mayFlipX > 1 || fr.mayFlipY > 1) diag.Error(fr.at, fwho + ": may_flip flags must be 0 or 1");
                const auto& r = fr.collisionRect;
                // The right and bottom edges are inclusive: in a frame 64 wide the right edge is
                // at most 63. Equal left and right edges are allowed and make a box one pixel
                // wide.
                if (r[0] > r[2] || r[1] > r[3] || r[0] < 0 || r[1] < 0 || r[2] >= fr.width || r[3] >= fr.height)
                    diag.Error(fr.at, fwho + ": the collision rectangle lies outside the frame");
                if (context.art) {
                    // The frame may be smaller than its bitmap but not larger. The lookup result
                    // is tested first, since its size is used in the second test.
                    const BitmapRecipe* b = context.art->Find(fr.bitmap);
                    if (!b)
                        diag.Error(fr.at, fwho + ": no bitmap \"" + fr.bitmap + "\" is made");
                    else if (fr.width > b->width || fr.height > b->height)
                        diag.Error(fr.at, fwho + ": the frame " + std::to_string(fr.width) + "x" +
                                              std::to_string(fr.height) + " is larger than its bitmap " +
                                              std::to_string(b->width) + "x" + std::to_string(b->height));
                }
            }
        }
    }
    if (!s.sprites.empty() && !entries.count(0))
        diag.Error(whole, "graphics entry 0 is missing; sprites that name no sprite fall back on it");

    // Header.
    const LevelHeader& h = s.header;
    if (h.worldWidth == 0 || h.worldHeight == 0) diag.Error(whole, "the world is empty");
    if (h.reserved != 0) diag.Error(whole, "the header's reserved field is 0");
    // A network level with 2 required and 4 at most passes; 3 required and 2 at most is reported,
    // and so is 0 required. Other levels may leave both numbers at 0.
    if (h.networkLevel && (h.requiredPlayers == 0 || h.maxPlayers < h.requiredPlayers))
        diag.Error(whole, "a network level needs players, at most its maximum");
    behavior(h.behavior, whole, "the level");
    userData(h.userDataClass, whole, "the level");

    // Sounds.
    std::set<std::string> soundNames;
    // Collects the names that typing sounds are checked against further down. Names are compared
    // exactly, so two that differ only in case count as two sounds.
    for (const SoundRecord& r : s.sounds) {
        if (r.name.empty()) diag.Error(r.at, "a sound needs a name");
        if (!soundNames.insert(r.name).second) diag.Error(r.at, "the sound name \"" + r.name + "\" is used twice");
        if (r.kind > kMidiPiece) diag.Error(r.at, "sound kind " + std::to_string(r.kind) + " is unknown");
        // The kind decides where the file must come from: plain and streamed sounds from the sound
        // source, MIDI pieces from the music source. An unknown kind above the MIDI one has been
        // reported already and is looked up as a WAVE.
        if (r.kind != kMidiPiece && context.sounds && !context.sounds->Has(r.file))
            diag.Error(r.at, "no sound makes the WAVE \"" + r.file + "\"");
        if (r.kind == kMidiPiece && context.music && !context.music->Has(r.file))
            diag.Error(r.at, "no piece of music makes the MIDI file \"" + r.file + "\"");
    }

    // Maps.
    std::set<std::string> mapNames;
    for (const MapRecord& m : s.maps) {
        if (m.kind > kWrappingMap) diag.Error(m.at, "map kind " + std::to_string(m.kind) + " is unknown");
        if (m.name.empty()) diag.Error(m.at, "a map needs a name");
        if (!mapNames.insert(m.name).second) diag.Error(m.at, "the map name \"" + m.name + "\" is used twice");
        if (context.art && !context.art->Find(m.bitmap)) diag.Error(m.at, "no bitmap \"" + m.bitmap + "\" is made");
        // Only a master map's music is checked; a music kind set on another map passes without a
        // look at the sounds.
        if (m.kind == kMasterMap && m.musicKind != 0) {
            // Kind 1 plays a streamed sound, any other a MIDI piece.
            const std::string music = m.musicName.empty() ? m.name : m.musicName;
            const std::uint32_t wanted = m.musicKind == 1 ? kStreamedSound : kMidiPiece;
            // Name and kind must match in the same record: a map asking for streamed music is not
            // satisfied by a MIDI piece of that name. An empty music name has been replaced by the
            // map's own name above.
            const bool found = std::any_of(s.sounds.begin(), s.sounds.end(), [&](const SoundRecord& r) {
                return r.name == music && r.kind == wanted;
            });
            if (!found)
                diag.Error(m.at, "the music \"" + music + "\" is not a " +
                                     (wanted == kStreamedSound ? "streamed sound" : "MIDI piece") + " of the level");
        }
        behavior(m.behavior, m.at, "map \"" + m.name + "\"");
        for (const AlarmRecord& a : m.alarms) behavior(a.behavior, m.at, "alarm \"" + a.name + "\"");
        userData(m.userDataClass, m.at, "map \"" + m.name + "\"");
    }

    // Sprites.
    for (const SpriteRecord& r : s.sprites) {
        const std::string who = "sprite \"" + r.name + "\"";
        if (r.name.empty()) diag.Error(r.at, "a sprite needs a name");
        if (r.displayList > 15)
            diag.Error(r.at, who + ": display list " + std::to_string(r.displayList) + " is outside 0 to 15");
        // A sprite must name its map. Texts and particle systems differ: an empty map name there
        // falls back on the record's own name.
        if (!mapNames.count(r.map)) diag.Error(r.at, who + ": no map named \"" + r.map + "\"");
        // Each step relies on the one before: the entry must exist before its animations are
        // counted, and the animation before its frames. The chain stops at the first fault, which
        // keeps the indexing in bounds and gives one message for a broken reference.
        auto e = entries.find(r.spriteData);
        if (e == entries.end()) {
            diag.Error(r.at, who + ": graphics entry " + std::to_string(r.spriteData) + " is not defined");
        } else if (r.animation >= e->second->animations.size()) {
            diag.Error(r.at, who + ": graphics entry " + std::to_string(r.spriteData) + " has no animation " +
                                 std::to_string(r.animation));
        } else if (r.frame >= e->second->animations[r.animation].frames.size()) {
            diag.Error(r.at,
                       who + ": animation " + std::to_string(r.animation) + " has no frame " + std::to_string(r.frame));
        }
        if (r.collisionType > 1)
            diag.Error(r.at, who + ": collision type " + std::to_string(r.collisionType) + " is unknown");
        // The number is held to the game file only when the pattern is switched on; the path below
        // is treated the same way. Counts serve as the bound, so with 3 patterns the numbers 0 to
        // 2 pass.
        if (r.hasMovementPattern && context.game && r.movementPattern >= context.game->game.movementPatterns.size())
            diag.Error(r.at,
                       who + ": movement pattern " + std::to_string(r.movementPattern) + " is not in the game file");
        if (r.hasPath && context.game && r.path >= context.game->game.pathStateMachines.size())
            diag.Error(r.at, who + ": path " + std::to_string(r.path) + " is not in the game file");
        behavior(r.behavior, r.at, who);
        userData(r.userDataClass, r.at, who);
    }

    // Texts.
    for (const TextRecord& t : s.texts) {
        const std::string who = "text \"" + t.name + "\"";
        if (t.name.empty()) diag.Error(t.at, "a text needs a name");
        // An empty map name means a map called like the text itself, so the lookup uses that name.
        // The test applies only to texts that state a map.
        if (t.hasMap && !mapNames.count(t.map.empty() ? t.name : t.map))
            diag.Error(t.at, who + ": no map named \"" + t.map + "\"");
        if (t.displayType > 4)
            diag.Error(t.at, who + ": display type " + std::to_string(t.displayType) + " is unknown");
        if (t.effect > 5) diag.Error(t.at, who + ": effect " + std::to_string(t.effect) + " is unknown");
        // The typing sound has the same fallback on the text's name, and it must be one of the
        // sounds this level lists, whatever its kind.
        if (t.hasTypingSound && !soundNames.count(t.typingSound.empty() ? t.name : t.typingSound))
            diag.Error(t.at, who + ": the typing sound \"" + t.typingSound + "\" is not a sound of the level");
        behavior(t.behavior, t.at, who);
        userData(t.userDataClass, t.at, who);
    }
    for (const PlainVariableRecord& v : s.variables) behavior(v.behavior, v.at, "variable \"" + v.name + "\"");

    // Particle systems.
    for (const ParticleSystemRecord& p : s.particleSystems) {
        const std::string who = "particle system \"" + p.name + "\"";
        // Unlike a text, a particle system has no flag for its map, so one must always be found,
        // under the given name or the system's own.
        if (!mapNames.count(p.map.empty() ? p.name : p.map)) diag.Error(p.at, who + ": no map named \"" + p.map + "\"");
        function(p.initFunction, p.at, who);
        function(p.updateFunction, p.at, who);
    }

    // Cursor.
    if (s.cursor.present) {
        const CursorRecord& c = s.cursor;
        auto e = entries.find(c.spriteData);
        // Number 1000 skips the lookup. Graphics entries above 999 are reported earlier, so it
        // cannot clash with an accepted one. For other numbers the order of the tests matters: the
        // missing entry is ruled out before its animations are counted, and the animation before
        // its frames.
        if (c.spriteData != 1000 && (e == entries.end() || c.animation >= e->second->animations.size() ||
                                     c.frame >= e->second->animations[c.animation].frames.size()))
            diag.Error(c.at, "the cursor's graphics entry, animation or frame is not defined");
        behavior(c.behavior, c.at, "the cursor");
        userData(c.userDataClass, c.at, "the cursor");
    }

    // These three run even when faults were found above, so they must cope with a scene whose
    // references did not hold.
    CheckTextFrames(source, context, diag);
    CheckLocalVariables(source, context, diag);
    CheckSpritePositions(source, context, diag);
}

}  // namespace kelc
