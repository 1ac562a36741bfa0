#pragma once
// The animated, moving, colliding object of a level. A level owns its sprites
// in 16 display lists, ordered by priority; each sprite belongs to one map
// and is positioned relative to it. A sprite names its graphics (an entry of
// SpriteDataTable, an animation and a frame) instead of holding them.
//
// The game reaches sprites by name through SpriteRef, which never gives a
// null sprite: a name that nothing has gives DummySprite, which belongs to no
// level and is never drawn, updated or saved.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/core/Behavior.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/MemoryPool.h"
#include "engine/core/Node.h"
#include "engine/core/ScriptedSprite.h"
#include "engine/core/String.h"
#include "engine/world/CollisionShape.h"
#include "engine/world/SpriteInput.h"

class Stream;
class Map;
class Alarm;
class Variable;
class MovementPattern;
class PathStateMachineTraverser;
class Frame;
class Animation;
struct SpriteSweepSide;

constexpr std::int32_t kDisplayListCount = 16;
// The priority that marks the engine's cursor sprite.
constexpr std::uint32_t kCursorSpritePriority = 17381;
// The directions of a sprite's rays.
enum RayDirection : std::uint32_t { RIGHT = 0, LEFT = 1, DOWN = 2, UP = 3 };
// Most entries of the touch lists, and of the shape contact lists.
constexpr std::size_t kTouchLimit = 10;
constexpr std::size_t kContactLimit = 15;

class Sprite;

// The sprites a sprite touched since its last reset (not owned), used like a
// vector. Every sprite listed knows the lists that name it, so that a sprite
// that goes takes itself out of them without looking at every other sprite.
class TouchList {
public:
    using value_type = Sprite*;
    using const_iterator = std::vector<Sprite*>::const_iterator;
    using iterator = const_iterator;

    TouchList() = default;
    TouchList(const TouchList&) = delete;
    ~TouchList() { clear(); }
    TouchList& operator=(const TouchList&) = delete;
    TouchList& operator=(std::initializer_list<Sprite*> sprites);

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    std::size_t capacity() const { return items_.capacity(); }
    void reserve(std::size_t n) { items_.reserve(n); }
    Sprite* operator[](std::size_t i) const { return items_[i]; }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    void push_back(Sprite* sprite);
    void clear();
    // Takes every entry naming the sprite out.
    void Remove(const Sprite* sprite);

    friend bool operator==(const TouchList& a, const std::vector<Sprite*>& b) { return a.items_ == b; }

private:
    std::vector<Sprite*> items_;
};

class Sprite : public node, public ScriptedSprite {
    KEL_DECLARE_CLASS(Sprite)
    KEL_POOLED_CLASS(Sprite)

public:
    Sprite();
    Sprite(const Sprite& other);
    Sprite& operator=(const Sprite& other);
    ~Sprite() override;

    static Sprite* Create();
    node* Clone() const override;
    void Load(Stream& stream) override;
    void Save(Stream& stream) const override;

    // A copy added to the current level (fresh input state, sound pending,
    // not the main character); null when the level refuses it and on
    // DummySprite, which adds nothing.
    Sprite* Spawn() const;

    // ---- identity ----
    std::uint32_t GetId() const { return id; }
    void SetId(std::uint32_t v) { id = v; }
    const char* GetName() const { return name.c_str(); }
    void SetName(const char* text);

    // ---- flags ----
    void SetVisible(std::uint8_t v) { visible = v; }
    void MarkForDeletion(std::uint8_t v = 1) { markedForDeletion = v; }
    bool IsMarkedForDeletion() const { return markedForDeletion != 0; }
    // Setting 0 on a main-character sprite makes it the global main character.
    void SetInactive(std::uint8_t v);
    bool IsInactive() const { return inactive != 0; }
    void SetMainCharacter(std::uint8_t v) { mainCharacter = v; }
    bool IsMainCharacter() const { return mainCharacter != 0; }
    void SetPriority(std::uint32_t v) {
        priority = v;
        NoteCollisionChange();
    }
    std::uint32_t GetPriority() const { return priority; }
    void SetDisplayList(std::int32_t v) { displayList = v; }
    std::int32_t GetDisplayList() const { return displayList; }
    void SetFrameDrivenMotion(std::uint8_t v) { frameDrivenMotion = v; }
    void SetFrozen(std::uint8_t v) { frozen = v; }
    void SetBounce(std::uint8_t v) { bounce = v; }
    void SetCollidesWithSprites(std::uint8_t v) { collidesWithSprites = v; }
    void SetCollidesWithMap(std::uint8_t v) { collidesWithMap = v; }
    void SetCollidesInOwnDisplayList(std::uint8_t v) { collidesInOwnDisplayList = v; }
    void SetPassThroughSprites(std::uint8_t v) { passThroughSprites = v; }
    void SetPassThroughMap(std::uint8_t v) { passThroughMap = v; }
    void SetSpareFlag(std::uint8_t v) { spareFlag = v; }
    void SetShowCollisionShapes(std::uint8_t v) { showCollisionShapes = v; }
    void SetShowCollisionBox(std::uint8_t v) { showCollisionBox = v; }
    void SetShowPath(std::uint8_t v) { showPath = v; }
    void SetShowDirection(std::uint8_t v) { showDirection = v; }
    void SetShowMovementPattern(std::uint8_t v) { showMovementPattern = v; }

    // ---- attachments ----
    Map* GetMap() const { return map; }
    // A master or standard map of that name in the current level; drops the
    // alarm attachments. An unknown name or a wrapping map changes nothing.
    void SetMap(const char* mapName);
    // Attaches the first alarm of that name of the sprite's map.
    bool AddAlarm(const char* alarmName);
    void SetVariableCount(std::int32_t n);
    // Local variable i of the array (null beyond it).
    Variable* GetVariable(std::int32_t i) const;
    std::int32_t GetVariableSlots() const { return static_cast<std::int32_t>(variables.size()); }
    void SetUserDataClass(std::int32_t i);
    void SetPathStation(std::int32_t station);
    // Takes ownership of a path traverser (replacing the old one).
    void SetPathTraverser(PathStateMachineTraverser* traverser);
    PathStateMachineTraverser* GetPathTraverser() const { return pathTraverser; }
    Behavior& GetBehavior() { return behavior; }
    // Forgets another sprite in the touch list (it is being removed).
    void ForgetTouchedSprite(const Sprite* other);

    // ---- positions (map-relative, world and screen) ----
    // Also what the path and pattern code read as the sprite's position.
    float GetX() const override;
    float GetY() const override;
    float GetWorldX() const;
    float GetWorldY() const;
    std::int32_t GetScreenX() const;
    std::int32_t GetScreenY() const;
    void SetX(float value, std::uint8_t move = 0);
    void SetY(float value, std::uint8_t move = 0);
    void SetPosition(float x, float y, std::uint8_t move = 0);
    void SetWorldX(float value, std::uint8_t move = 0);
    void SetWorldY(float value, std::uint8_t move = 0);
    void SetHotSpotPositioning(std::uint8_t on);
    void SetTopLeftX(float value);
    void SetTopLeftY(float value);

    // ---- animation ----
    void SetSpriteData(std::int32_t index);
    std::int32_t GetSpriteData() const { return spriteData; }
    void SetAnimation(std::int32_t a);
    std::int32_t GetAnimation() const { return animation < 0 ? 0 : animation; }
    void SetFrame(std::int32_t f);
    std::int32_t GetFrame() const { return frame; }
    bool IsAnimationFinished(std::int32_t a) const;
    void UpdateAnimation();
    std::int32_t GetFrameWidth() const;
    std::int32_t GetFrameHeight() const;

    // ---- hot points, hot spot, flips, distance ----
    float GetHotPointX(std::int32_t point) const;
    float GetHotPointY(std::int32_t point) const;
    std::int32_t GetHotSpotX() const;
    std::int32_t GetHotSpotY() const;
    bool IsFlippedX() const { return flippedX != 0; }
    bool IsFlippedY() const { return flippedY != 0; }
    void SaveFlipState();
    void AnchorHotSpot();
    float DistanceTo(const Sprite* other) const;

    // ---- motion (SpriteMotion.cpp, SpriteScrolling.cpp) ----
    // A negative speed stops the sprite; the value is also the speed a
    // one-frame move restores.
    void SetSpeed(float v);
    // Whole degrees, 0 .. 360, counter-clockwise on the screen (0 right, 90 up).
    float GetDirectionAngle() const;
    // Turns toward an angle by at most |smoothAngle| degrees (0: at once).
    void SetDirectionAngle(float angle, float smoothAngle);
    void SetFrameMotionX(std::uint8_t v) { frameMotionX = v; }
    void SetFrameMotionY(std::uint8_t v) { frameMotionY = v; }
    // Percent of a pixel per frame, 0 .. 100.
    void SetFriction(float percent);
    // Starts (on) or stops a ballistic arc from the present position, speed
    // and direction; gravity in percent of a pixel per frame squared.
    void SetTrajectory(std::uint8_t on, float gravityPercent);
    void SetBounceLoss(float v);
    void ClearMapContact() { mapContact = 0; }
    // The per-frame steps, in the frame's order.
    void ComputeVelocity();
    void ClampVelocityToImpact();
    void Move();
    // The end of the sprite's turn: a one-frame move ends with the sprite standing.
    void FinishMoveTo();

    // ---- collision (SpriteMapCollision.cpp, SpriteSpriteCollision.cpp) ----
    // Tells the frame's sprite collision index that the box, frame, map or
    // flags others meet this sprite by may have changed. Every member that
    // changes them calls it.
    void NoteCollisionChange() const;
    void SetCollisionType(std::uint8_t v) { collisionType = v; }
    void SetCollidable(std::uint8_t v) {
        collidable = v;
        NoteCollisionChange();
    }
    // Empties the per-frame contact lists in place (clearLists) and forgets
    // the last impact.
    void ResetCollisionRecord(bool clearLists = true);
    // Sweeps the sprite against the shapes of its map (the cursor sprite:
    // against the map given, at its own coordinates).
    void CollideWithMap(Map* passMap);
    // The sprite step of one map pass: every collidable sprite of that map
    // in the level's display lists.
    void CollideWithSprites(Map* passMap);
    void CollideWithSprite(Sprite& other);
    // Chooses the contact surface after a step in which a segment hit a
    // segment: a corner contact makes the own segment, reversed, the surface;
    // else the contact whose normal is most opposed to the direction.
    void SelectContactSegment(const std::vector<CollisionShape*>& contacts);
    // A touch recorded since the last reset with that exact name (null: any).
    bool HasCollidedWith(const char* otherName) const;

    // ---- rays, paths and movement patterns (SpriteRays.cpp, SpritePaths.cpp) ----
    // Mode 0 sprites, 1 the map, 2 both: whether the way is blocked.
    bool RayTest(std::uint32_t direction, std::uint32_t distance, std::uint32_t mode);
    Sprite* RayTestSprites(std::uint32_t direction, std::uint32_t distance, const char* otherName);
    // Collision ID -1: every map shape.
    bool RayTestMap(std::uint32_t direction, std::uint32_t distance, std::int32_t collisionId);
    Sprite* ProbeSprites(float unitX, float unitY, float stepX, float stepY, const char* otherName);
    bool ProbeMap(float unitX, float unitY, float stepX, float stepY);
    bool ProbeMapCollisionId(float unitX, float unitY, float stepX, float stepY, std::int32_t collisionId);
    // An index outside the path table leaves the sprite as it is.
    void SetPath(std::uint32_t index);
    void SetDestinationStation(std::int32_t station);
    void SetMovementPattern(std::int32_t index);
    void SetMovementPatternOrigin(std::uint8_t loop, std::uint8_t returnToOrigin);
    void UpdateMovementPattern();
    void UpdatePathReattach();

    // ---- drawing ----
    void Draw();
    bool IsOnScreen() const;
    void DrawCollisionShapes(std::uint32_t colour);
    void DrawCollisionBox(std::uint32_t colour);
    void DrawDirectionLine(std::uint32_t colour);
    void DrawPath(std::uint8_t on, std::uint32_t colour);
    void DrawMovementPattern(std::uint32_t colour);

    // The frame being shown, or null when the graphics lack it.
    Frame* CurrentFrame() const;

    // ---- the sprite as path state machines and movement patterns see it ----
    float GetReferenceX() const override;
    float GetReferenceY() const override;
    float GetMapWorldX() const override;
    float GetMapWorldY() const override;
    float GetSpeed() const override { return speed; }
    // Steers towards (dx, dy) as a unit direction; (0, 0) stops.
    void SetDirection(float dx, float dy, std::uint32_t smoothFactor) override;
    void SetDirectionDirect(float ux, float uy) override;
    void SetPositionDirect(float px, float py) override;
    bool UsesHotSpotPositioning() const override { return hotSpotPositioning != 0; }
    bool IsNetworkPlayer() const override { return input.networkPlayer != 0; }
    bool IsOwnKeyDown(std::uint8_t key) const override { return input.IsKeyDown(key); }
    MovementPatternState& PatternState() override { return pattern; }

    // ---- fields, in declaration order ----
    std::uint32_t id = 0;
    // Where the collision index holds the sprite (its bookkeeping: not
    // copied, never saved; beside what every visit reads).
    std::int32_t collisionSlot = -1;
    Map* map = nullptr;
    String name;
    float x = 0, y = 0;
    std::int32_t screenX = 0, screenY = 0;
    float spareFactorA = 1.0f, spareFactorB = 1.0f;
    std::uint32_t spareValue = 0;
    std::uint32_t sortedPriority = 0;
    std::uint8_t mapContact = 0;
    std::uint8_t bounce = 0;
    std::int32_t spriteData = 0;
    std::int32_t requestedAnimation = 0;
    std::int32_t previousAnimation = 0;
    std::int32_t animation = 0;
    std::int32_t frame = 0;
    std::int32_t delay = 0;
    std::uint8_t visible = 1;
    std::uint8_t mainCharacter = 0;
    std::uint8_t markedForDeletion = 0;
    // Set by the frame once none of the local variables has a behaviour, so
    // that their 10 or more objects are not visited every frame; whatever
    // hands a variable out (GetVariable) or replaces them clears it.
    mutable std::uint8_t variablesIdle = 0;
    float friction = 0;
    float velocityX = 0, velocityY = 0;
    float speed = 0;
    float directionX = 0, directionY = 0;
    std::uint8_t frameDrivenMotion = 0;
    std::uint8_t frozen = 0;
    std::uint8_t spareFlag = 0;
    std::uint8_t frameMotionY = 1, frameMotionX = 1;
    std::int32_t variableCount = 0;
    std::int32_t alarmCount = 0;
    std::uint32_t spareWord = 512;
    std::uint8_t flippedX = 0, flippedY = 0;
    std::uint8_t fixedFlipX = 0, fixedFlipY = 0;
    std::uint8_t previousFlippedX = 0, previousFlippedY = 0;
    std::uint8_t flipStateKnown = 0;
    std::uint8_t autoFlip = 1;
    std::uint8_t collisionType = 1;
    std::uint8_t showCollisionShapes = 0, showCollisionBox = 0;
    std::int32_t flipState = 0, previousFlipState = 0;
    std::int32_t framesOffPath = 0;
    std::uint8_t collidable = 0;
    std::uint8_t hotSpotPositioning = 0;
    std::int32_t previousFrame = -1;
    std::uint8_t passThroughSprites = 0, passThroughMap = 0;
    std::uint8_t inactive = 0;
    std::uint8_t collidesInOwnDisplayList = 0;
    std::uint8_t collidesWithMap = 0, collidesWithSprites = 0;
    std::uint32_t priority = 0;
    float timeOfImpact = kNoImpact;
    CollisionSegment contactSegment;
    std::uint8_t showDirection = 0;
    std::vector<String> touchedNames;
    std::vector<CollisionShape*> hitFrameShapes;       // not owned
    std::vector<CollisionShape*> mapContacts;          // not owned
    std::vector<CollisionShape*> spriteContactShapes;  // not owned
    float frameMotionSignX = 1.0f, frameMotionSignY = 1.0f;
    std::uint8_t showPath = 0, showMovementPattern = 0;
    std::uint8_t soundPending = 1;
    std::int32_t spareIndex = -1;
    std::int32_t movementPatternIndex = -1;
    std::uint8_t trajectory = 0;
    float gravity = 0.928f;
    float trajectorySpeed = 0, trajectoryStartX = 0, trajectoryStartY = 0;
    float trajectoryDirectionX = 0, trajectoryDirectionY = 0;
    std::int32_t trajectoryTime = 0;
    // Frames an arc may have run, far beyond any game's (a year at 60 a
    // second is 2^31): a saved time beyond it is refused, and the count stops
    // there rather than run out of its range.
    static constexpr std::int32_t kMaxTrajectoryTime = 1 << 30;
    float trajectoryState = 0;
    float bounceLoss = 0;
    std::uint8_t moveToActive = 0;
    float moveToRestoreSpeed = 0;
    float moveToX = 0, moveToY = 0;
    TouchList touchedSprites;  // not owned
    std::uint8_t offPath = 0, pathContact = 0;
    MovementPattern* movementPattern = nullptr;
    float patternLineStartX = 0, patternLineStartY = 0, patternLineEndX = 0, patternLineEndY = 0;
    // Distance, vector, loop and return flags and origin of the pattern.
    MovementPatternState pattern;
    std::int32_t userDataClass = -1;
    std::vector<Alarm*> alarms;  // alarms of the map; not owned
    std::vector<Variable*> variables;  // owned; every slot holds a variable
    PathStateMachineTraverser* pathTraverser = nullptr;  // owned
    std::int32_t displayList = 0;
    Behavior behavior{BehaviorCarrier::kSprite};
    // The sprite's own key, mouse and button records and its queue of
    // received input (not copied, never saved).
    SpriteInput input;

private:
    friend class TouchList;
    // The lists naming this sprite, once per entry.
    std::vector<TouchList*> listedIn_;

    void FillVariableSlots(std::size_t capacity);
    // Hot spot of a frame for a flip state (not truncated).
    static float HotSpotXOf(const Frame* f, bool fx, bool fy);
    static float HotSpotYOf(const Frame* f, bool fx, bool fy);
    // The axis value turned into the top-left corner and the screen position.
    void SetAxis(bool xAxis, float value, bool world, std::uint8_t move);

    // Motion steps.
    void UpdateFlipFromDirection();
    void ApplyFriction();
    void StepTrajectory();
    void ApplyFrameMotion();
    void ReflectDirection(float normalX, float normalY);
    // The flip offset of a hot-spot-anchored frame whose flips changed; keeps
    // the flip-state bookkeeping.
    void TakeFlipOffset(float& shiftX, float& shiftY);
    void UpdateScreenPosition();
    void MoveMainCharacter();
    void ImpactStep();
    // Collision steps.
    void CollideWithMapBox(Map& m, float px, float py);
    void CollideWithMapShapes(Map& m, float px, float py);
    void CollideWithSpriteBox(Sprite& other, const SpriteSweepSide& mine, const SpriteSweepSide& theirs);
    void CollideWithSpriteShapes(Sprite& other, const SpriteSweepSide& mine, const SpriteSweepSide& theirs);
    void CollideWithSprite(Sprite& other, const SpriteSweepSide& mine, const SpriteSweepSide& theirs);
    // This step's side of the sweep: the position, frame and placed box.
    bool SweepSide(SpriteSweepSide* side, bool mover) const;
    void RecordTouch(Sprite& other);
    bool ProbeMapShapes(float unitX, float unitY, float stepX, float stepY, bool filter, std::int32_t collisionId);
    // Moves the sprite distance pixels along a ray direction, runs the probe
    // and puts the exact old coordinate back.
    template <class Probe>
    auto WithRayOffset(std::uint32_t direction, std::uint32_t distance, Probe probe) -> decltype(probe());
};

// The one sprite of no level that failed lookups give, and the map it is
// given (a default map of no level).
extern Sprite DummySprite;
extern Map DummyMap;

// The first sprite of the current level with that exact name, display list 0
// to 15, each from its lowest priority; "KEL_CURSOR" finds nothing and
// "KEL_CURSOR_ROSRUC_" finds the first sprite of the cursor's priority.
Sprite* FindSpriteByName(const char* name);
// The same by id; an id below 1 finds nothing.
Sprite* FindSpriteById(std::int32_t id);

// A handle that never holds null: the named sprite, or DummySprite with its
// map reset to the dummy map.
class SpriteRef {
public:
    explicit SpriteRef(const char* name);
    Sprite* operator->() const { return sprite_; }
    Sprite& operator*() const { return *sprite_; }
    Sprite* Get() const { return sprite_; }
    operator Sprite*() const { return sprite_; }  // NOLINT(google-explicit-constructor)

private:
    Sprite* sprite_;
};

// Display-list order: before the first sprite whose priority is equal or
// higher (so the newest comes first among equals).
void InsertSpriteByPriority(NodeList& list, Sprite* sprite);
// The end-of-frame re-sort: sortedPriority takes the queued value and the
// sprite moves before the first sprite whose sortedPriority is equal or higher.
void ResortSprite(NodeList& list, Sprite* sprite, std::uint32_t queuedPriority);
