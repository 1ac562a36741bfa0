/*
 * Reads the scene block of a level from a stream in one forward pass and builds what it describes:
 * level settings, sounds, maps, sprites, texts, plain variables, particle systems and the cursor.
 * The sections have a fixed order and carry no tags, so each field must be read even when its
 * value is not used, or the rest is read out of step. Data may end just before a section, which
 * leaves it and the later ones empty; a bad value anywhere else is a fatal error naming the file
 * and the field. ReadScene picks the stream, ReadSceneBlock picks the nodes that are filled, and
 * SceneReader does the reading.
 */
#include "engine/world/SceneFile.h"

#include <cmath>
#include <memory>

#include "engine/core/AudioServices.h"
#include "engine/core/EngineMessages.h"
#include "engine/core/Stream.h"
#include "engine/core/String.h"
#include "engine/core/Variable.h"
#include "engine/core/FatalError.h"
#include "engine/world/Alarm.h"
#include "engine/world/CollisionShape.h"
#include "engine/world/GameNode.h"
#include "engine/world/KelCursor.h"
#include "engine/world/KelGame.h"
#include "engine/world/Map.h"
#include "engine/world/MapServices.h"
#include "engine/world/ParticleSystem.h"
#include "engine/world/Sprite.h"
#include "engine/world/SpriteData.h"
#include "engine/world/SpriteWorld.h"

namespace {

// Smallest sizes of the block's records, bounding counts by the bytes left.
constexpr std::uint32_t kMinSoundBytes = 13;
// A map of unknown kind is just its four-byte kind, so no larger bound would hold here.
constexpr std::uint32_t kMinMapBytes = 4;
constexpr std::uint32_t kMinAlarmBytes = 19;
constexpr std::uint32_t kMinShapeBytes = 18;
constexpr std::uint32_t kMinSpriteBytes = 100;
constexpr std::uint32_t kMinTextBytes = 80;
constexpr std::uint32_t kMinVariableBytes = 13;
// Eight four-byte fields (three numbers, two empty strings, gravity and the position) and two flag
// bytes: 8 x 4 + 2 = 34.
constexpr std::uint32_t kMinParticleSystemBytes = 34;
constexpr std::uint32_t kMinStringBytes = 4;
// All particle systems of one level together.
constexpr std::uint64_t kMaxLevelParticles = 4ull * kMaxSceneParticles;

// Works with two nodes: the header's settings go to one, and the maps, sprites, variables and
// particle systems to the other. Objects are built from the record as locals first and handed to
// the level when their record has been read.
class SceneReader {
public:
    // Only the pointer to the file name is kept, so the name must outlive the reader. A null name
    // becomes an empty one for the error message.
    SceneReader(Stream& s, const char* fileName, GameNode* header, GameNode* level)
        : s_(s), file_(fileName ? fileName : ""), header_(header), level_(level) {}

    void Read() {
        if (s_.AtEnd()) return;  // a scene file of sprite graphics only
        ReadHeader();
        // False means that the data ended before this section. A section with a count of zero
        // gives true, and reading goes on with the next.
        if (!ReadSounds()) return;
        if (!ReadMaps()) return;
        if (!ReadSprites()) return;
        if (!ReadTexts()) return;
        if (!ReadPlainVariables()) return;
        if (!ReadParticleSystems()) return;
        ReadCursor();
    }

private:
    // Does not return, so the code after a check can use the value without a fallback.
    [[noreturn]] void Fail(const char* what) { FatalError(EngineMessage(kMsgCorruptScene), file_, what); }
    // The stream's own failure state is tested as well, so an operation that reports success does
    // not hide an earlier failed read.
    void Need(bool ok, const char* what) {
        if (!ok || s_.Failed()) Fail(what);
    }
    std::uint8_t U8(const char* what) {
        std::uint8_t v = 0;
        Need(s_.ReadU8(&v), what);
        return v;
    }
    std::uint32_t U32(const char* what) {
        std::uint32_t v = 0;
        Need(s_.ReadU32(&v), what);
        return v;
    }
    std::int32_t I32(const char* what) {
        std::int32_t v = 0;
        Need(s_.ReadI32(&v), what);
        return v;
    }
    // A u32 that the engine keeps as a non-negative i32.
    std::int32_t Index(const char* what) {
        // Values from 0x80000000 up would turn negative in the cast, so they are refused. What the
        // index points to is for the caller to check.
        const std::uint32_t v = U32(what);
        if (v > 0x7FFFFFFFu) Fail(what);
        return static_cast<std::int32_t>(v);
    }
    // Coordinates, speeds and factors: finite and of a size a world can have.
    float F32(const char* what) {
        float v = 0;
        Need(s_.ReadF32(&v), what);
        // The limit holds for both signs. NaN needs the isfinite test, because a comparison with
        // it is false and would let it through.
        if (!std::isfinite(v) || std::fabs(v) > kMaxSceneCoordinate) Fail(what);
        return v;
    }
    double F64(const char* what) {
        double v = 0;
        Need(s_.ReadDouble(&v), what);
        // Unlike F32 this sets no size limit: it reads the value of a variable, not a place in the
        // world.
        if (!std::isfinite(v)) Fail(what);
        return v;
    }
    // A byte that decides whether fields follow.
    bool Selector(const char* what) {
        // Any byte but 0 or 1 is fatal, since it would leave open which fields come next. Plain
        // flags are read with U8 instead and accept other values.
        const std::uint8_t v = U8(what);
        if (v > 1) Fail(what);
        return v == 1;
    }
    // Into `into`, which keeps its value for an empty string.
    void Str(String& into, const char* what) {
        into.Load(s_);
        Need(!s_.Failed(), what);
    }
    // A section's count; the data may end just before it (then the section
    // and all that follow are empty: `ended` is set).
    std::uint32_t SectionCount(std::uint32_t minBytes, const char* what, bool* ended) {
        *ended = s_.AtEnd();
        // With no bytes left there is no count to read; reading one would be a fatal error instead
        // of an empty section.
        if (*ended) return 0;
        return Count(minBytes, what);
    }
    std::uint32_t Count(std::uint32_t minBytes, const char* what) {
        // The minimum record size lets a damaged count be refused here, before a loop starts to
        // build objects from it.
        const std::uint32_t n = s_.ReadCount(minBytes);
        if (s_.Failed()) Fail(what);
        return n;
    }
    void ReadBehavior(Behavior& b, const char* what) { Need(b.ReadRecord(s_), what); }
    void ReadRect(std::int32_t r[4], const char* what) {
        // The four numbers keep their file order and are not compared with each other or limited.
        for (int i = 0; i < 4; ++i) r[i] = I32(what);
    }

    template <class AddSegment, class AddCircle>
    void ReadShapes(AddSegment addSegment, AddCircle addCircle) {
        // Maps and alarms share this reader; the two callbacks decide where a finished shape goes.
        // The count comes first, then the records, with segments and circles mixed freely.
        const std::uint32_t n = Count(kMinShapeBytes, "shape count");
        for (std::uint32_t i = 0; i < n; ++i) {
            CollisionShapeRecord r;
            Need(ReadCollisionShapeRecord(s_, r), "shape record");
            if (!std::isfinite(r.x1) || !std::isfinite(r.y1) || !std::isfinite(r.x2) || !std::isfinite(r.y2) ||
                std::fabs(r.x1) > kMaxSceneCoordinate || std::fabs(r.y1) > kMaxSceneCoordinate ||
                std::fabs(r.x2) > kMaxSceneCoordinate || std::fabs(r.y2) > kMaxSceneCoordinate)
                Fail("shape coordinates");
            // In a circle's record x2 is the radius and must not be negative. In a segment's it is
            // a coordinate, where a negative value is fine.
            if (!r.isSegment && r.x2 < 0) Fail("negative circle radius");
            if (r.isSegment)
                addSegment(r.MakeSegment());
            else
                addCircle(r.MakeCircle());
        }
    }

    // ---- header ----

    void ReadHeader() {
        // These settings go to the header node, which need not be the node that receives the
        // sections after it.
        GameNode& g = *header_;
        // Read only to move the stream past it.
        U32("reserved field");
        g.port = U32("port");
        g.failureLevel = I32("failure level");
        g.requiredPlayers = U32("required players");
        g.maxPlayers = U32("maximum players");
        g.networkLevel = U8("network-level flag");
        Need(s_.ReadBytes(g.applicationId.data(), 16), "application identifier");
        // Read as unsigned, so a size stored as a negative number shows up as a huge one and fails
        // the limit below.
        const std::uint32_t w = U32("world width");
        const std::uint32_t h = U32("world height");
        if (w > static_cast<std::uint32_t>(kMaxSceneCoordinate) || h > static_cast<std::uint32_t>(kMaxSceneCoordinate))
            Fail("world size out of range");
        g.SetWorldWidth(w);
        g.SetWorldHeight(h);
        const std::uint32_t rate = U32("frame rate");
        // Zero is refused along with rates above the limit, before the game node sees the value.
        if (rate == 0 || rate > kMaxSceneFrameRate) Fail("frame rate out of range");
        g.SetFrameRate(rate);
        g.SetEscapeQuits(U8("Esc flag") != 0);
        g.SetShowViewPortBox(U8("viewport-box flag") != 0);
        ViewPort& v = g.viewPort;
        // Each value gets its own local before the call. C++ does not fix the order in which
        // function arguments are evaluated, so several reads inside one argument list could swap
        // the fields.
        const float bx = F32("scrolling box"), by = F32("scrolling box");
        const float bw = F32("scrolling box"), bh = F32("scrolling box");
        v.SetScrollBox(bx, by, bw, bh);
        v.SetX(F32("viewport position"));
        v.SetY(F32("viewport position"));
        v.SetLeftEdgeLimit(F32("edge limit"));
        v.SetTopEdgeLimit(F32("edge limit"));
        v.SetRightEdgeLimit(F32("edge limit"));
        v.SetBottomEdgeLimit(F32("edge limit"));
        const float vw = F32("view size"), vh = F32("view size");
        if (vw < 0 || vh < 0) Fail("view size out of range");
        v.SetViewWidth(vw);
        v.SetViewHeight(vh);
        ReadBehavior(g.behavior, "level behaviour");
        String assetPath;
        Str(assetPath, "asset path");
        g.SetAssetPath(assetPath.c_str());
        const std::int32_t userData = I32("user-data class");
        // -1 stands for no user-data class, here and in the other records that end with this
        // field.
        if (userData != -1) g.SetUserDataClass(userData);
    }

    // ---- sounds ----

    bool ReadSounds() {
        bool ended = false;
        const std::uint32_t n = SectionCount(kMinSoundBytes, "sound count", &ended);
        for (std::uint32_t i = 0; i < n; ++i) {
            // 0 is a sound made for the level, 1 a streamed sound, and any other value a MIDI
            // file.
            const std::uint32_t kind = U32("sound kind");
            String name, file;
            Str(name, "sound name");
            Str(file, "sound file");
            const std::uint8_t loop = U8("sound loop flag");
            if (kind == 0) {
                // Only kind 0 has this field in the file. Reading it for the other kinds would
                // take the first bytes of the next record.
                const std::uint32_t restart = U32("restart percentage");
                GetSpriteWorld().CreateSound(level_, name.c_str(), file.c_str(), loop, restart);
            } else if (kind == 1) {
                Audio().CreateStreamedSound(name.c_str(), file.c_str(), loop);
            } else {
                Audio().CreateMidiFile(name.c_str(), file.c_str(), loop);
            }
        }
        return !ended;
    }

    // ---- maps ----

    bool ReadMaps() {
        bool ended = false;
        const std::uint32_t n = SectionCount(kMinMapBytes, "map count", &ended);
        for (std::uint32_t i = 0; i < n; ++i) ReadMap();
        return !ended;
    }

    void ReadMap() {
        const std::uint32_t kind = U32("map kind");
        // Other kinds are no maps: only the kind is there.
        if (kind > kMapWrapping) return;
        String name, bitmap;
        Str(name, "map name");
        Str(bitmap, "map bitmap");
        const std::uint32_t priority = U32("map priority");
        std::int32_t worldX = 0, worldY = 0;
        std::uint8_t fixed = 0;
        std::int32_t rect[4] = {0, 0, 0, 0};
        // A master map has no position, display rectangle or parallax in the file. It is built
        // with the zeros above.
        if (kind != kMapMaster) {
            worldX = I32("map position");
            worldY = I32("map position");
            fixed = U8("display-rectangle flag");
            ReadRect(rect, "display rectangle");
        }
        // A local map collects the settings, alarms and shapes; it is copied for the level once
        // the record is complete.
        Map m(name.c_str(), bitmap.c_str(), kind, priority, worldX, worldY, fixed, rect[0], rect[1], rect[2],
              rect[3]);
        m.SetScrollSpeedX(F32("scroll speed"));
        m.SetScrollSpeedY(F32("scroll speed"));
        if (kind != kMapMaster) {
            m.SetParallaxX(F32("parallax"));
            m.SetParallaxY(F32("parallax"));
        }
        m.SetTransparent(U8("transparent flag"));
        m.SetColorKey(U32("colour key"));
        m.SetVisible(U8("visible flag"));
        m.SetFrozen(U8("frozen flag"));
        m.SetDisabled(U8("disabled flag"));
        // Wrapping maps have no cell size here and, further down, no alarms or shapes. Both tests
        // must stay in step with the file's layout.
        if (kind != kMapWrapping) {
            const std::uint32_t cell = U32("cell size");
            // Checked before the map gets it, so neither a zero nor an oversized cell reaches
            // SetCellSize.
            if (cell == 0 || cell > kMaxSceneCellSize) Fail("cell size out of range");
            m.SetCellSize(cell);
            m.SetShowShapes(U8("show-shapes flag"));
        }
        ReadBehavior(m.GetBehavior(), "map behaviour");
        if (kind != kMapWrapping) {
            const std::uint32_t alarms = Count(kMinAlarmBytes, "alarm count");
            for (std::uint32_t a = 0; a < alarms; ++a) ReadAlarm(m);
            ReadShapes([&](const CollisionSegment& seg) { m.AddCollisionSegment(seg); },
                       [&](const CollisionCircle& c) { m.AddCollisionCircle(c); });
        }
        const std::int32_t userData = I32("map user-data class");
        if (userData != -1) m.SetUserDataClass(userData);
        std::uint32_t musicKind = 0;
        if (kind == kMapMaster) {
            musicKind = U32("music kind");
            // An empty music name leaves `name` as it was, so the music then goes by the map's own
            // name.
            if (musicKind != 0) Str(name, "music name");
        }
        // The level keeps a copy, which takes the bitmap with the colour key read.
        level_->AddMap(new Map(m));
        // For maps other than the master musicKind is still 0 and nothing is played. The sound
        // section comes before the maps, so music made there already exists when it is started by
        // name.
        if (musicKind == 1)
            Audio().PlayStreamedSound(name.c_str());
        else if (musicKind != 0)
            Audio().PlayMidiFile(name.c_str());
    }

    void ReadAlarm(Map& m) {
        // The alarm is filled as a local, and the map takes a copy at the end. Its shapes belong
        // to the alarm and are separate from the map's own list.
        Alarm a;
        String name;
        Str(name, "alarm name");
        a.SetName(name.c_str());
        a.SetActive(U8("alarm active flag"));
        a.SetShowShapes(U8("alarm show-shapes flag"));
        a.SetTriggerOnce(U8("alarm once flag"));
        ReadBehavior(a.GetBehavior(), "alarm behaviour");
        ReadShapes([&](const CollisionSegment& seg) { a.AddSegment(seg); },
                   [&](const CollisionCircle& c) { a.AddCircle(c); });
        const std::int32_t userData = I32("alarm user-data class");
        if (userData != -1) a.SetUserDataClass(userData);
        m.AddAlarmCopy(a);
    }

    // ---- sprites ----

    bool ReadSprites() {
        bool ended = false;
        const std::uint32_t n = SectionCount(kMinSpriteBytes, "sprite count", &ended);
        for (std::uint32_t i = 0; i < n; ++i) ReadSprite();
        return !ended;
    }

    void ReadSprite() {
        Sprite s;
        String name;
        Str(name, "sprite name");
        s.SetName(name.c_str());
        s.SetVisible(U8("sprite visible flag"));
        s.SetInactive(U8("sprite inactive flag"));
        s.SetBounce(U8("sprite bounce flag"));
        s.SetMainCharacter(U8("main-character flag"));
        s.input.networkPlayer = U8("network-player flag");
        // Kept apart from `name`, which must still hold the sprite's name when the alarm list
        // below falls back on it.
        String mapName;
        Str(mapName, "sprite map name");
        s.SetMap(mapName.c_str());
        s.SetPriority(U32("sprite priority"));
        const std::int32_t data = Index("sprite data");
        // Index has ruled out negative values, so the upper bound is enough. Animation and frame
        // are checked here only for not being negative.
        if (data >= kSpriteDataEntryCount) Fail("sprite data out of range");
        s.SetSpriteData(data);
        s.SetAnimation(Index("sprite animation"));
        s.SetFrame(Index("sprite frame"));
        s.SetHotSpotPositioning(U8("hot-spot flag"));
        s.SetX(F32("sprite position"));
        s.SetY(F32("sprite position"));
        s.SetCollidesWithMap(U8("collides-with-map flag"));
        // Lists outside 0..15 are refused by the level below.
        s.SetDisplayList(static_cast<std::int32_t>(U32("display list")));
        s.SetFriction(F32("friction"));
        s.SetCollidable(U8("collidable flag"));
        s.SetCollidesWithSprites(U8("collides-with-sprites flag"));
        s.SetCollidesInOwnDisplayList(U8("own-list flag"));
        s.SetPassThroughSprites(U8("pass-through-sprites flag"));
        s.SetPassThroughMap(U8("pass-through-map flag"));
        ReadBehavior(s.GetBehavior(), "sprite behaviour");
        // The station and the show flag are in the file only when the sprite has a path, and the
        // destination only when its own selector is 1 as well.
        if (Selector("path flag")) {
            s.SetPath(U32("path"));
            s.SetPathStation(Index("path station"));
            s.SetShowPath(U8("show-path flag"));
            if (Selector("destination flag")) s.SetDestinationStation(Index("destination station"));
        }
        // 1 means a vector with a smooth factor (three fields), 0 an angle with a smooth angle
        // (two fields), so the wrong branch would shift the rest of the record.
        if (Selector("direction form")) {
            const float dx = F32("direction"), dy = F32("direction");
            s.SetDirection(dx, dy, U32("smooth factor"));
        } else {
            const float angle = F32("direction angle"), smooth = F32("smooth angle");
            s.SetDirectionAngle(angle, smooth);
        }
        s.SetFrameDrivenMotion(U8("frame-driven flag"));
        s.SetFrameMotionX(U8("frame motion flag"));
        s.SetFrameMotionY(U8("frame motion flag"));
        s.SetSpareFlag(U8("spare flag"));
        s.SetShowDirection(U8("show-direction flag"));
        s.SetCollisionType(U8("collision type"));
        s.SetSpeed(F32("speed"));
        const std::uint32_t variables = U32("variable count");
        // No records follow this count, so the bytes left in the stream cannot bound it as they do
        // for the lists. A fixed limit stands in for that.
        if (variables > kMaxSceneSpriteVariables) Fail("variable count out of range");
        s.SetVariableCount(static_cast<std::int32_t>(variables));
        s.SetShowCollisionBox(U8("show-box flag"));
        s.SetShowCollisionShapes(U8("show-shapes flag"));
        const std::uint32_t alarms = Count(kMinStringBytes, "alarm count");
        // An empty alarm name repeats the one before (first: the sprite's name).
        for (std::uint32_t a = 0; a < alarms; ++a) {
            // For a sprite named Guard, the list "", "Door", "" adds the alarms Guard, Door and
            // Door.
            Str(name, "alarm name");
            s.AddAlarm(name.c_str());
        }
        if (Selector("movement-pattern flag")) {
            s.SetMovementPattern(Index("movement pattern"));
            if (Selector("pattern-start flag")) {
                // Read into a local first, because the return flag follows it in the file and is
                // read inside the call.
                const std::uint8_t loop = U8("pattern loop flag");
                s.SetMovementPatternOrigin(loop, U8("pattern return flag"));
            }
            s.SetShowMovementPattern(U8("show-pattern flag"));
        }
        // The flag precedes gravity in the file, so it is read ahead of the call. Gravity is there
        // even when the flag is 0.
        const std::uint8_t trajectory = U8("trajectory flag");
        s.SetTrajectory(trajectory, F32("gravity"));
        s.SetBounceLoss(F32("bounce loss"));
        s.SetFrozen(U8("frozen flag"));
        const std::int32_t userData = I32("sprite user-data class");
        if (userData != -1) s.SetUserDataClass(userData);
        // The level keeps a copy (refused outside display lists 0..15).
        level_->AddSprite(new Sprite(s));
    }

    // ---- texts and plain variables ----

    bool ReadTexts() {
        bool ended = false;
        const std::uint32_t n = SectionCount(kMinTextBytes, "text count", &ended);
        for (std::uint32_t i = 0; i < n; ++i) ReadText();
        return !ended;
    }

    void ReadText() {
        // Filled as a local and copied for the level at the end, after the display settings, the
        // value and the behaviour have been read.
        Variable v;
        // The text's name, then its map, typing sound and text file: an empty
        // one repeats the string before it.
        String name;
        Str(name, "text name");
        v.SetName(name.c_str());
        v.SetDisplayEnabled(U8("display flag"));
        v.SetHidden(U8("hidden flag"));
        // A string of its own, so the font does not become the fallback for the map name. A text
        // named Score with an empty map name gets the map name Score, whatever its font.
        String font;
        Str(font, "font name");
        v.SetFontName(font.c_str());
        v.SetFontWidth(I32("font width"));
        const float height = F32("font height");
        if (height < 0 || height > 4096) Fail("font height out of range");
        v.SetFontHeight(height);
        v.SetFontWeight(U32("font weight"));
        v.SetColor(U32("colour"));
        v.SetItalic(U8("italic flag"));
        v.SetStrikeOut(U8("strike-out flag"));
        v.SetUnderline(U8("underline flag"));
        std::int32_t frame[4];
        ReadRect(frame, "text frame");
        v.SetFrame(frame[0], frame[1], frame[2], frame[3]);
        v.SetBorder(U8("border flag"));
        v.SetBorderColor(U32("border colour"));
        // The screen-fixed flag is in the file only for texts in world coordinates; for the others
        // the next byte is already the map flag.
        const bool world = Selector("world-coordinates flag");
        v.SetWorldCoordinates(world ? 1 : 0);
        if (world) v.SetScreenFixed(U8("screen-fixed flag"));
        // A text has either a map and its after-sprites flag or a centre flag, not both. The
        // centre flag is no selector: values other than 1 just leave the text where its frame puts
        // it.
        if (Selector("map flag")) {
            Str(name, "text map name");
            v.SetMap(name.c_str());
            v.SetMapFlag(U8("after-sprites flag"));
        } else if (U8("centre flag") == 1) {
            v.CentreOnScreen();
        }
        const std::uint32_t type = U32("display type");
        // An unknown type is not an error. The variable keeps the display type it was made with,
        // and none of the scrolling fields below are read.
        if (type <= HVScrolling) v.SetDisplayType(type);
        // HVScrolling passes this test and the next, so such a text reads the horizontal keys and
        // step first and then the vertical ones.
        if (type == HorizontalScrolling || type == HVScrolling) {
            v.SetScrollLeftKey(U32("scroll key"));
            v.SetScrollRightKey(U32("scroll key"));
            v.SetHorizontalScrollStep(static_cast<std::int32_t>(U32("scroll step")));
            v.SetHorizontalScrollPerPress(U8("scroll-per-press flag"));
        }
        if (type == VerticalScrolling || type == HVScrolling) {
            v.SetScrollUpKey(U32("scroll key"));
            v.SetScrollDownKey(U32("scroll key"));
            v.SetVerticalScrollStep(static_cast<std::int32_t>(U32("scroll step")));
            v.SetVerticalScrollPerPress(U8("scroll-per-press flag"));
        }
        // This range test relies on the order of the display types in their enumeration: a new
        // type placed between the scrolling ones would be expected to have these two fields.
        if (type >= HorizontalScrolling && type <= HVScrolling) {
            // The top bit is dropped so that the size cannot be negative: 0x80000010 becomes 16.
            // Index would have made the same value fatal.
            v.SetScrollbarSize(static_cast<std::int32_t>(U32("arrow size") & 0x7FFFFFFFu));
            v.SetArrowColor(U32("arrow colour"));
        }
        v.SetTopMargin(I32("margin"));
        v.SetLeftMargin(I32("margin"));
        v.SetLineSpacing(I32("line spacing"));
        v.SetCharSpacing(I32("character spacing"));
        v.SetKeepLeadingSpaces(U8("leading-spaces flag"));
        const std::uint32_t effect = U32("text effect");
        // An unknown effect is skipped like an unknown display type, but the two timing fields are
        // in the file regardless and are still read.
        if (effect <= SequentialDecoding) v.SetEffect(effect);
        const std::int32_t period = static_cast<std::int32_t>(U32("effect timing"));
        const std::int32_t steps = static_cast<std::int32_t>(U32("effect timing"));
        v.SetEffectTiming(period, steps);
        if (Selector("typing-sound flag")) {
            Str(name, "typing sound name");
            v.SetTypingSound(name.c_str());
        }
        // The integer-display flag follows the value in the file but shapes
        // the value's text: it is set before the text is made, so the text
        // shown is the one a save of the level gives back.
        bool fromFile = false, isString = false;
        // The value waits in these locals until the integer-display flag after it has been read.
        String value;
        double number = 0;
        // 1 gives the name of a text file, 0 a value stored in the scene itself. An empty file
        // name repeats the last string read into `name`, such as the typing sound.
        if (Selector("text-file flag")) {
            fromFile = true;
            Str(name, "text file name");
        } else {
            isString = ReadValue(&value, &number);
        }
        v.SetIntegerDisplay(U8("integer-display flag"));
        if (fromFile)
            v.LoadTextFile(name.c_str());
        else if (isString)
            v.SetString(value.c_str());
        else
            v.SetDouble(number);
        v.SetPaused(U8("paused flag"));
        ReadBehavior(v.behavior, "text behaviour");
        const std::int32_t userData = I32("text user-data class");
        if (userData != -1) v.SetUserDataClass(userData);
        level_->AddVariable(new Variable(v));
    }

    // A value record: true for a string (in *text), false for a number.
    bool ReadValue(String* text, double* number) {
        // The selector decides the size of what follows: a string, or a number of eight bytes. The
        // output that does not apply is left untouched.
        if (Selector("value kind")) {
            Str(*text, "value");
            return true;
        }
        *number = F64("value");
        return false;
    }

    // Sets the value at once. That suits plain variables, whose records have no integer-display
    // flag to wait for.
    void ReadValue(Variable& v) {
        String text;
        double number = 0;
        if (ReadValue(&text, &number))
            v.SetString(text.c_str());
        else
            v.SetDouble(number);
    }

    bool ReadPlainVariables() {
        bool ended = false;
        const std::uint32_t n = SectionCount(kMinVariableBytes, "variable count", &ended);
        for (std::uint32_t i = 0; i < n; ++i) {
            Variable v;
            // Declared inside the loop, so an empty name cannot pick up the name of the variable
            // before it.
            String name;
            Str(name, "variable name");
            v.SetName(name.c_str());
            ReadValue(v);
            ReadBehavior(v.behavior, "variable behaviour");
            level_->AddVariable(new Variable(v));
        }
        return !ended;
    }

    // ---- particle systems and cursor ----

    bool ReadParticleSystems() {
        bool ended = false;
        const std::uint32_t n = SectionCount(kMinParticleSystemBytes, "particle-system count", &ended);
        // Counts the particles of the whole section. In 64 bits the sum of 32-bit counts cannot
        // wrap round and slip under the limit.
        std::uint64_t total = 0;
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t count = U32("particle count");
            total += count;
            // Particles are not stored in the file, so a few bytes could ask for a huge system;
            // the check therefore comes before the system is made. Four systems of the largest
            // size just pass, and one more particle fails.
            if (count > kMaxSceneParticles || total > kMaxLevelParticles) Fail("particle count out of range");
            const std::int32_t init = I32("init function");
            const std::int32_t update = I32("update function");
            // The system's init function runs as it is made, before its name is read.
            auto system = std::make_unique<ParticleSystem>(count, init, update);
            String name;
            Str(name, "particle-system name");
            system->SetName(name.c_str());
            // `name` still holds the system's name, so an empty map name gives the system a map
            // name equal to its own.
            Str(name, "particle-system map name");
            system->SetMap(name.c_str());
            system->SetGravity(F32("gravity"));
            const float x = F32("particle-system position"), y = F32("particle-system position");
            system->SetPosition(x, y);
            system->SetHidden(U8("hidden flag"));
            system->SetFrozen(U8("frozen flag"));
            // The unique_ptr gives up the system here, and from then on the level has it.
            level_->AddParticleSystem(system.release());
        }
        return !ended;
    }

    void ReadCursor() {
        // The cursor is the last section and has a flag in place of a count. If the data ends
        // here, or the flag is 0, a cursor that already exists stays as it is.
        if (s_.AtEnd()) return;
        if (!Selector("cursor flag")) return;
        const std::int32_t data = Index("cursor sprite data");
        const std::int32_t animation = Index("cursor animation");
        const std::int32_t frame = Index("cursor frame");
        const std::uint8_t type = U8("cursor collision type");
        // 1 means that no coordinates follow and the new cursor is not moved. With 0 the two
        // coordinates come next in the file.
        bool atDefault = Selector("cursor position flag");
        float x = 0, y = 0;
        if (!atDefault) {
            x = F32("cursor position");
            y = F32("cursor position");
        }
        // A cursor left from an earlier level gives way to this one.
        delete TheCursor;
        auto* cursor = new KelCursor();
        // The sprite is made from values read earlier, before the old cursor was deleted. The
        // behaviour, the visible flag and the user-data class come later in the file and are set
        // on the finished cursor.
        cursor->CreateSprite(data, animation, frame, type);
        TheCursor = cursor;
        if (!atDefault) cursor->SetPosition(TruncateToInt(x), TruncateToInt(y), false);
        ReadBehavior(cursor->behavior, "cursor behaviour");
        const std::uint8_t visible = U8("cursor visible flag");
        // The byte has been read whether or not there is a game object, so the user-data class
        // after it stays in step.
        if (TheGame) TheGame->SetCursorVisible(visible != 0);
        const std::int32_t userData = I32("cursor user-data class");
        if (userData != -1) cursor->SetUserDataClass(userData);
    }

    // Borrowed, like the pointers below: the reader has no destructor and releases none of them.
    Stream& s_;
    const char* file_;
    GameNode* header_;
    GameNode* level_;
};

}  // namespace

void ReadSceneBlock(Stream& stream, const char* fileName, GameNode* level) {
    // Maps, sprites, variables and the rest go into the current level if there is one, while the
    // header's settings still go to `level`. With no current level both are the same node.
    GameNode* into = CurrentLevel ? CurrentLevel : level;
    if (!level || !into) return;
    SceneReader(stream, fileName, level, into).Read();
}

void ReadScene(GameNode* level) {
    // A scene file stream that is set takes precedence over the sprite world's. Reading starts
    // where the stream stands; nothing here rewinds it.
    Stream* stream = SceneFileStream ? SceneFileStream : GetSpriteWorld().SceneStream();
    // A level without a scene file has nothing to read.
    if (!stream || !level) return;
    ReadSceneBlock(*stream, level->sceneFileName.c_str(), level);
}
