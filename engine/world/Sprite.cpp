/*
 * Creates, copies, destroys, finds, orders and saves sprites, and keeps the links between them
 * consistent. Copying runs through operator=, which duplicates what a sprite owns and shares what
 * it merely points to; Spawn adds such a copy to the level. A touch list and the sprites in it
 * refer to each other, so either side can go first without leaving a dangling pointer. Save and
 * Load walk the same fixed field order, so a field added, moved or resized in one needs the same
 * change in the other.
 */
#include "engine/world/Sprite.h"

#include <algorithm>
#include <cstring>

#include "engine/core/EngineGlobals.h"
#include "engine/core/PathStateMachineTraverser.h"
#include "engine/core/Stream.h"
#include "engine/core/Variable.h"
#include "engine/world/Alarm.h"
#include "engine/world/Map.h"
#include "engine/world/SpriteCollisionIndex.h"
#include "engine/world/SpriteData.h"
#include "engine/world/SpriteWorld.h"

KEL_DEFINE_CLASS(Sprite, "Sprite")
KEL_DEFINE_POOL(Sprite)

namespace {

constexpr std::size_t kInitialCapacity = 10;
constexpr std::size_t kGrowth = 10;

template <class List>
void ReserveLikeEngine(List& v, std::size_t capacity) {
    // The request is raised to 10 when smaller: 3 reserves 10, 25 reserves 25.
    v.reserve(capacity < kInitialCapacity ? kInitialCapacity : capacity);
}

// Grow by 10 when full, as the engine's arrays do.
template <class List>
void AppendGrowing(List& v, const typename List::value_type& value) {
    // A full list of capacity 10 asks for 20 before the eleventh entry goes in, a fixed step
    // instead of the vector's own growth.
    if (v.size() == v.capacity()) v.reserve(v.capacity() + kGrowth);
    v.push_back(value);
}

}  // namespace

// Defined here so the null world can delete what it refuses.
bool SpriteWorld::AddSprite(Sprite* sprite) {
    // Refusal here still consumes the sprite: after false the caller's pointer is dead and must be
    // neither used nor deleted.
    delete sprite;
    return false;
}

Sprite DummySprite;

Sprite::Sprite() {
    ReserveLikeEngine(touchedNames, kInitialCapacity);
    ReserveLikeEngine(hitFrameShapes, kInitialCapacity);
    ReserveLikeEngine(mapContacts, kInitialCapacity);
    ReserveLikeEngine(spriteContactShapes, kInitialCapacity);
    ReserveLikeEngine(touchedSprites, kInitialCapacity);
    ReserveLikeEngine(alarms, kInitialCapacity);
    // Ten variables exist from the start although variableCount is 0, so GetVariable(0) to
    // GetVariable(9) give objects before a count is set.
    FillVariableSlots(kInitialCapacity);
}

// Both bases are default-constructed, not copied, so the copy does not take over the source's
// place in a display list. The members start from their header defaults, which operator= relies on
// when it deletes the old path traverser and variables.
Sprite::Sprite(const Sprite& other) : node(), ScriptedSprite() {
    ReserveLikeEngine(touchedNames, kInitialCapacity);
    FillVariableSlots(kInitialCapacity);
    *this = other;
}

Sprite* Sprite::Create() { return new Sprite(); }

node* Sprite::Clone() const { return new Sprite(*this); }

Sprite::~Sprite() {
    // The lists are reset one sprite at a time, so the relation is not
    // mutual: every list that names this sprite lets go of it.
    touchedSprites.clear();
    while (!listedIn_.empty()) listedIn_.back()->Remove(this);
    // DummySprite is a static object destroyed at program exit and belongs to no level, so its
    // destructor must not reach for the world or the current level.
    if (this != &DummySprite) {
        ForgetTriggeringSpriteInLevel(this);
        SpriteWorld& world = GetSpriteWorld();
        // The world keeps a plain pointer to its main character, which would dangle once this
        // sprite is gone.
        if (world.GetMainCharacter() == this) world.SetMainCharacter(nullptr);
        world.SpriteRemoved(this);
    }
    delete pathTraverser;
    pathTraverser = nullptr;
    SetUserData(nullptr);
    for (Variable* v : variables) delete v;
    variables.clear();
}

// Tops the array up with new variables and never shrinks it: 4 slots and a request for 10 add 6,
// while 12 slots stay 12. Existing variables keep their addresses and values.
void Sprite::FillVariableSlots(std::size_t capacity) {
    if (variables.capacity() < capacity) variables.reserve(capacity);
    while (variables.size() < capacity) variables.push_back(new Variable(0));
}

void Sprite::NoteCollisionChange() const { TheSpriteCollisionIndex().Note(this); }

void Sprite::ForgetTouchedSprite(const Sprite* other) { touchedSprites.Remove(other); }

// ---- the touch list ----

namespace {
// One entry of the lists naming a sprite goes.
void Unlist(std::vector<TouchList*>& listedIn, const TouchList* list) {
    // Searches from the back and removes a single entry, because a list naming the sprite twice is
    // registered twice. The base of a reverse iterator lies one past its element, so stepping on
    // once before taking it gives the forward iterator of the match itself.
    auto it = std::find(listedIn.rbegin(), listedIn.rend(), list);
    if (it != listedIn.rend()) listedIn.erase(std::next(it).base());
}
}  // namespace

TouchList& TouchList::operator=(std::initializer_list<Sprite*> sprites) {
    // The old entries are unregistered first, and the new ones go through push_back so that each
    // sprite learns of this list.
    clear();
    for (Sprite* s : sprites) push_back(s);
    return *this;
}

void TouchList::push_back(Sprite* sprite) {
    items_.push_back(sprite);
    // One registration per entry, duplicates included; clear and Remove take back the same number.
    // A null entry is stored but registered nowhere.
    if (sprite) sprite->listedIn_.push_back(this);
}

void TouchList::clear() {
    // The back-references go while the entries are still readable. This dereferences each listed
    // sprite, so they must all be alive, which the sprite destructor ensures by leaving the lists
    // first.
    for (Sprite* s : items_)
        if (s) Unlist(s->listedIn_, this);
    items_.clear();
}

void TouchList::Remove(const Sprite* sprite) {
    if (!sprite) {
        // Null entries have no back-references to undo, so erasing them is enough.
        items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end());
        return;
    }
    // Only the sprite's register of lists is changed, which the const parameter would otherwise
    // forbid.
    auto* listed = const_cast<Sprite*>(sprite);
    for (auto it = items_.begin(); it != items_.end();) {
        if (*it != sprite) {
            ++it;
            continue;
        }
        // Each erased entry gives back one registration. The sprite destructor's loop depends on
        // this: listedIn_ shrinks with each call until it is empty.
        Unlist(listed->listedIn_, this);
        it = items_.erase(it);
    }
}

Sprite& Sprite::operator=(const Sprite& o) {
    // Without this test a self-assignment would delete the path traverser and then copy from the
    // deleted object.
    if (this == &o) return *this;
    // 1. behaviour (nothing while this one runs)
    behavior = o.behavior;
    // 2. path traverser
    delete pathTraverser;
    // Each sprite deletes its own traverser, so sharing the pointer would free it twice.
    pathTraverser = o.pathTraverser ? new PathStateMachineTraverser(*o.pathTraverser) : nullptr;
    // 3. plain copies
    id = o.id;
    movementPatternIndex = o.movementPatternIndex;
    markedForDeletion = o.markedForDeletion;
    name = o.name;
    map = o.map;
    x = o.x;
    y = o.y;
    screenX = o.screenX;
    screenY = o.screenY;
    spareFactorA = o.spareFactorA;
    spareFactorB = o.spareFactorB;
    spareValue = o.spareValue;
    sortedPriority = o.sortedPriority;
    requestedAnimation = o.requestedAnimation;
    previousAnimation = o.previousAnimation;
    animation = o.animation;
    frame = o.frame;
    delay = o.delay;
    spriteData = o.spriteData;
    mapContact = o.mapContact;
    collidesWithMap = o.collidesWithMap;
    collidesWithSprites = o.collidesWithSprites;
    collidesInOwnDisplayList = o.collidesInOwnDisplayList;
    passThroughSprites = o.passThroughSprites;
    passThroughMap = o.passThroughMap;
    visible = o.visible;
    mainCharacter = o.mainCharacter;
    displayList = o.displayList;
    velocityX = o.velocityX;
    velocityY = o.velocityY;
    bounce = o.bounce;
    frameDrivenMotion = o.frameDrivenMotion;
    frozen = o.frozen;
    frameMotionX = o.frameMotionX;
    frameMotionY = o.frameMotionY;
    frameMotionSignX = o.frameMotionSignX;
    frameMotionSignY = o.frameMotionSignY;
    directionX = o.directionX;
    directionY = o.directionY;
    spareFlag = o.spareFlag;
    speed = o.speed;
    // 4. reset, not copied
    flippedX = flippedY = 0;
    // The flips start over together with flipStateKnown, although flipState and previousFlipState
    // are copied further down.
    fixedFlipX = fixedFlipY = 0;
    previousFlippedX = previousFlippedY = 0;
    flipStateKnown = 0;
    autoFlip = 1;
    timeOfImpact = kNoImpact;
    // 5. contact segment
    contactSegment = o.contactSegment.IsSet() ? o.contactSegment : CollisionSegment();
    // 6. variables
    {
        // The copies are complete before the old variables are deleted. Their number follows the
        // source's slots, not its variableCount: a source with a count of 2 and 10 slots gives 10
        // variables.
        std::vector<Variable*> fresh;
        fresh.reserve(o.variables.capacity());
        for (const Variable* v : o.variables) {
            auto* copy = new Variable(0);
            *copy = *v;
            fresh.push_back(copy);
        }
        for (Variable* v : variables) delete v;
        variables = std::move(fresh);
        // The copied variables may carry behaviours, so the frame has to visit them again before
        // it can call them idle.
        variablesIdle = 0;
    }
    variableCount = o.variableCount;
    inactive = o.inactive;
    friction = o.friction;
    // 7. pointer arrays and names
    alarms = o.alarms;
    // Only pointers are copied in these three lists: both sprites then refer to the same shapes,
    // and neither may delete them.
    hitFrameShapes = o.hitFrameShapes;
    mapContacts = o.mapContacts;
    spriteContactShapes = o.spriteContactShapes;
    alarmCount = o.alarmCount;
    spareWord = o.spareWord;
    touchedNames = o.touchedNames;
    // 8.
    collisionType = o.collisionType;
    showCollisionShapes = o.showCollisionShapes;
    showCollisionBox = o.showCollisionBox;
    showDirection = o.showDirection;
    previousFrame = o.previousFrame;
    hotSpotPositioning = o.hotSpotPositioning;
    priority = o.priority;
    soundPending = o.soundPending;
    spareIndex = o.spareIndex;
    showPath = o.showPath;
    showMovementPattern = o.showMovementPattern;
    // 9. touched sprites: the relation stays mutual (entries of removed
    // sprites never remain, and none entries are skipped).
    touchedSprites.clear();
    // If the source touched A and B, this sprite lists A and B, and each of them gains an entry
    // for this one. The copy is thus also registered with both and can be unlinked when it goes.
    for (Sprite* s : o.touchedSprites) {
        if (!s || s == this) continue;
        touchedSprites.push_back(s);
        AppendGrowing(s->touchedSprites, this);
    }
    // 10.
    offPath = o.offPath;
    pathContact = o.pathContact;
    movementPattern = o.movementPattern;
    patternLineStartX = o.patternLineStartX;
    patternLineStartY = o.patternLineStartY;
    patternLineEndX = o.patternLineEndX;
    patternLineEndY = o.patternLineEndY;
    pattern = o.pattern;
    trajectory = o.trajectory;
    gravity = o.gravity;
    trajectorySpeed = o.trajectorySpeed;
    trajectoryStartX = o.trajectoryStartX;
    trajectoryStartY = o.trajectoryStartY;
    trajectoryDirectionX = o.trajectoryDirectionX;
    trajectoryDirectionY = o.trajectoryDirectionY;
    trajectoryTime = o.trajectoryTime;
    trajectoryState = o.trajectoryState;
    bounceLoss = o.bounceLoss;
    flipState = o.flipState;
    previousFlipState = o.previousFlipState;
    framesOffPath = o.framesOffPath;
    collidable = o.collidable;
    moveToActive = o.moveToActive;
    moveToRestoreSpeed = o.moveToRestoreSpeed;
    moveToX = o.moveToX;
    moveToY = o.moveToY;
    // 11. user data
    if (GetUserData()) {
        // The old data is dropped even when the source has none, so the target does not keep data
        // that belongs to its former state.
        SetUserData(nullptr);
        userDataClass = -1;
    }
    if (o.GetUserData()) {
        // The data is cloned because each sprite releases its own; the class index travels with
        // it.
        SetUserData(o.GetUserData()->Clone());
        userDataClass = o.userDataClass;
    }
    // 12. input state (the queue is neither copied nor cleared)
    input = o.input;
    // Noted once at the end, when map, frame, position and flags all have their new values.
    NoteCollisionChange();
    return *this;
}

Sprite* Sprite::Spawn() const {
    // The dummy stands for a name nothing has: its copy would join the level
    // on the dummy map, which no save can refer to.
    if (this == &DummySprite) return nullptr;
    auto* clone = new Sprite(*this);
    // The assignment copied the key and button state of this sprite, which a new sprite must not
    // start with.
    clone->input.Reset();
    // The level takes the clone over, so a refused one is not deleted here. During the call the
    // clone still has the flags of its source; the two below change only on an accepted clone.
    if (!GetSpriteWorld().AddSprite(clone)) return nullptr;
    clone->soundPending = 1;
    clone->mainCharacter = 0;
    return clone;
}

void Sprite::SetName(const char* text) {
    if (text) name = text;
}

void Sprite::SetInactive(std::uint8_t v) {
    inactive = v;
    NoteCollisionChange();
    // Only activating a sprite flagged as main character claims the role; deactivating it leaves
    // the world's pointer as it is.
    if (v == 0 && mainCharacter) GetSpriteWorld().SetMainCharacter(this);
}

void Sprite::SetMap(const char* mapName) {
    Map* m = mapName ? FindMapByName(mapName) : nullptr;
    if (!m) return;
    // Both refusals come before the first change, so a failed call keeps the old map together with
    // its alarms.
    if (m->GetKind() != kMapMaster && m->GetKind() != kMapStandard) return;
    map = m;
    // The attached alarms belong to the old map, and AddAlarm looks names up in the current one;
    // keeping them would mix alarms of two maps.
    alarms.clear();
    alarmCount = 0;
    NoteCollisionChange();
}

bool Sprite::AddAlarm(const char* alarmName) {
    if (!map || !alarmName) return false;
    Alarm* alarm = map->FindAlarm(alarmName);
    if (!alarm) return false;
    // There is no test for duplicates: attaching the same alarm twice makes two entries, and
    // alarmCount follows the list's size.
    AppendGrowing(alarms, alarm);
    alarmCount = static_cast<std::int32_t>(alarms.size());
    return true;
}

// A positive count rebuilds the array to exactly that size. From 10 slots, 3 copies the first
// three and drops the rest, while 12 copies ten and adds two new ones. Pointers obtained earlier
// from GetVariable are dead afterwards, even when the count stays the same. A negative count
// changes nothing.
void Sprite::SetVariableCount(std::int32_t n) {
    if (n < 0) return;
    variablesIdle = 0;
    variableCount = n;
    if (n > 0) {
        std::vector<Variable*> fresh;
        fresh.reserve(static_cast<std::size_t>(n));
        const std::size_t keep = std::min(variables.size(), static_cast<std::size_t>(n));
        for (std::size_t i = 0; i < keep; ++i) {
            auto* copy = new Variable(0);
            *copy = *variables[i];
            fresh.push_back(copy);
        }
        for (Variable* v : variables) delete v;
        variables = std::move(fresh);
        FillVariableSlots(static_cast<std::size_t>(n));
    } else {
        // A count of 0 does not empty the array: the variables present keep their values, and the
        // slots are filled up to the reserved capacity.
        FillVariableSlots(variables.capacity());
    }
}

Variable* Sprite::GetVariable(std::int32_t i) const {
    // The bound is the number of slots, not variableCount, so a new sprite with a count of 0 still
    // answers for indices 0 to 9.
    if (i < 0 || static_cast<std::size_t>(i) >= variables.size()) return nullptr;
    variablesIdle = 0;
    return variables[static_cast<std::size_t>(i)];
}

void Sprite::SetUserDataClass(std::int32_t i) {
    // The last index is itself valid, hence the strict comparison; an index outside the range
    // leaves the present data untouched.
    if (i < 0 || i > UserDataClassLastIndex) return;
    node* clone = CloneUserData(i);
    SetUserData(nullptr);
    userDataClass = i;
    SetUserData(clone);
}

void Sprite::SetPathStation(std::int32_t station) {
    if (!pathTraverser) return;
    pathTraverser->StopFollowing();
    pathTraverser->SetState(station);
}

void Sprite::SetPathTraverser(PathStateMachineTraverser* traverser) {
    // Handing in the traverser already held would otherwise delete it and keep the dead pointer.
    // Passing null detaches and deletes the present one.
    if (traverser == pathTraverser) return;
    delete pathTraverser;
    pathTraverser = traverser;
}

// ---- lookup ----

namespace {
// Walks the display lists in index order and stops at the first match. The cast relies on these
// lists holding nothing but sprites, and the walk ends at the list's end node rather than at null.
template <class Match>
Sprite* ScanCurrentLevel(Match match) {
    SpriteWorld& world = GetSpriteWorld();
    for (std::int32_t i = 0; i < kDisplayListCount; ++i) {
        NodeList* list = world.DisplayList(i);
        if (!list) continue;
        for (node* n = list->First(); !n->IsEnd(); n = n->Next()) {
            auto* s = static_cast<Sprite*>(n);
            if (match(*s)) return s;
        }
    }
    return nullptr;
}
}  // namespace

Sprite* FindSpriteByName(const char* name) {
    if (!name) return nullptr;
    // The engine's cursor sprite is never found by its own name, only by
    // this key, which matches its priority.
    if (std::strcmp(name, "KEL_CURSOR") == 0) return nullptr;
    if (std::strcmp(name, "KEL_CURSOR_ROSRUC_") == 0)
        return ScanCurrentLevel([](const Sprite& s) { return s.priority == kCursorSpritePriority; });
    // Only the name is compared, so inactive, invisible and marked-for-deletion sprites are found
    // as well.
    return ScanCurrentLevel([name](const Sprite& s) { return s.name.Equals(name); });
}

Sprite* FindSpriteById(std::int32_t id) {
    // Sprites start with id 0, so looking for 0 would find one that was given no number; a
    // negative id would turn into a large unsigned value in the comparison, -1 into 4294967295.
    if (id < 1) return nullptr;
    return ScanCurrentLevel([id](const Sprite& s) { return s.id == static_cast<std::uint32_t>(id); });
}

SpriteRef::SpriteRef(const char* name) : sprite_(FindSpriteByName(name)) {
    if (!sprite_) {
        sprite_ = &DummySprite;
        // Set again at each failed lookup, because callers can write through the handle and may
        // have given the shared dummy another map. Its other fields keep whatever was written to
        // them.
        DummySprite.map = &DummyMap;
    }
}

void InsertSpriteByPriority(NodeList& list, Sprite* sprite) {
    // With priorities 1, 3, 3, 5 a new 3 stops at the first 3 and becomes second, while a 9
    // reaches the end node and goes last. The list must already be in priority order, or the walk
    // stops too early.
    node* n = list.First();
    while (!n->IsEnd() && static_cast<Sprite*>(n)->priority < sprite->priority) n = n->Next();
    list.InsertBefore(sprite, n);
}

void ResortSprite(NodeList& list, Sprite* sprite, std::uint32_t queuedPriority) {
    // A sprite that is not in this list keeps its old sortedPriority too.
    if (!list.Contains(sprite)) return;
    sprite->sortedPriority = queuedPriority;
    // Unlinked before the search: its sortedPriority already equals the queued value, so a sprite
    // left in the list could be chosen as its own insertion point.
    list.Unlink(sprite);
    node* n = list.First();
    while (!n->IsEnd() && static_cast<Sprite*>(n)->sortedPriority < queuedPriority) n = n->Next();
    list.InsertBefore(sprite, n);
}

// ---- saved state ----

namespace {

// The contact lists point into shapes that the maps and the sprite data own
// and that the next frame's reset forgets: a save keeps their place in the
// record with a count of 0 instead of copies nobody would own.
void WriteRefs(Stream& st, const std::vector<CollisionShape*>& /*v*/) { st.WriteU32(0); }

// Shapes an older save still holds are read past and dropped.
void ReadShapeRefs(Stream& st, std::vector<CollisionShape*>& v) {
    v.clear();
    // The loop body runs only for records with a count above 0; for those WriteRefs makes, this
    // just empties the list.
    const std::uint32_t n = st.ReadCount(4);
    for (std::uint32_t i = 0; i < n && !st.Failed(); ++i) {
        CollisionShape* shape = nullptr;
        st.ReadObject(&shape, Stream::kBorrowed);
    }
}

}  // namespace

// The numbers mark the groups of the record. Load has no field names to go by, so order and width
// are the whole format. movementPattern, variablesIdle, collisionSlot and the input state are left
// out.
void Sprite::Save(Stream& st) const {
    name.Save(st);                  // 1
    behavior.Save(st);              // 2
    st.WriteObject(pathTraverser);  // 3
    st.WriteU32(id);                // 4
    st.WriteU8(markedForDeletion);  // 5
    st.WriteObject(map);            // 6
    st.WriteF32(x);                                         // 7
    st.WriteF32(y);
    st.WriteI32(screenX);
    st.WriteI32(screenY);
    st.WriteF32(spareFactorA);
    st.WriteF32(spareFactorB);
    st.WriteU32(spareValue);
    st.WriteU32(sortedPriority);
    st.WriteI32(animation);
    st.WriteI32(frame);
    st.WriteI32(delay);
    st.WriteI32(spriteData);
    st.WriteU8(collidesWithSprites);  // 8
    st.WriteU8(mapContact);
    st.WriteU8(visible);
    st.WriteU8(mainCharacter);
    st.WriteU8(collidesWithMap);
    st.WriteI32(requestedAnimation);  // 9
    st.WriteI32(previousAnimation);
    st.WriteI32(displayList);
    st.WriteF32(velocityX);
    st.WriteF32(velocityY);
    // The order inside the braces is the order in the record, and the loop in Load must list the
    // same nine fields the same way.
    for (std::uint8_t v : {bounce, flippedX, flippedY, fixedFlipX, fixedFlipY, previousFlippedX, previousFlippedY,
                           flipStateKnown, autoFlip})
        st.WriteU8(v);  // 10
    st.WriteI32(flipState);  // 11
    st.WriteI32(previousFlipState);
    st.WriteU8(frameDrivenMotion);  // 12
    st.WriteU8(frozen);
    st.WriteF32(frameMotionSignX);  // 13
    st.WriteF32(frameMotionSignY);
    st.WriteF32(directionX);
    st.WriteF32(directionY);
    st.WriteU8(frameMotionX);  // 14
    st.WriteU8(frameMotionY);
    st.WriteU8(spareFlag);
    st.WriteF32(speed);  // 15
    st.WriteF32(timeOfImpact);
    contactSegment.Save(st);  // 16
    st.WriteU8(collidesInOwnDisplayList);  // 17
    st.WriteU8(passThroughSprites);
    st.WriteU8(passThroughMap);
    st.WriteU8(trajectory);
    for (float v : {gravity, trajectorySpeed, trajectoryStartX, trajectoryStartY, trajectoryDirectionX,
                    trajectoryDirectionY})
        st.WriteF32(v);  // 18
    st.WriteI32(trajectoryTime);
    st.WriteF32(trajectoryState);
    st.WriteF32(bounceLoss);
    // 19: only the declared variables, never more than the array holds.
    const std::uint32_t saved = static_cast<std::uint32_t>(
        std::clamp<std::int64_t>(variableCount, 0, static_cast<std::int64_t>(variables.size())));
    // A count of 2 with 10 slots writes 2 variables, a count of 12 with 10 slots writes 10, and a
    // negative count writes none. Load takes this number as the new variableCount.
    st.WriteU32(saved);
    for (std::uint32_t i = 0; i < saved; ++i) variables[i]->Save(st);
    st.WriteU8(inactive);  // 20
    st.WriteF32(friction);  // 21
    st.WriteU32(static_cast<std::uint32_t>(alarms.size()));  // 22
    for (const Alarm* a : alarms) st.WriteObject(a);
    st.WriteU32(spareWord);  // 23
    st.WriteU32(static_cast<std::uint32_t>(touchedNames.size()));  // 24
    for (const String& n : touchedNames) n.Save(st);
    WriteRefs(st, hitFrameShapes);       // 25
    WriteRefs(st, mapContacts);          // 26
    WriteRefs(st, spriteContactShapes);  // 27
    st.WriteU32(static_cast<std::uint32_t>(touchedSprites.size()));  // 28
    for (const Sprite* s : touchedSprites) st.WriteObject(s);
    st.WriteU8(collisionType);  // 29
    st.WriteU8(showCollisionShapes);
    st.WriteU8(showCollisionBox);
    st.WriteU8(showDirection);
    st.WriteI32(previousFrame);  // 30
    st.WriteU8(hotSpotPositioning);  // 31
    st.WriteU32(priority);  // 32
    st.WriteU8(soundPending);  // 33
    st.WriteObject(nullptr);  // 34: a spare reference with no use, always none
    st.WriteI32(spareIndex);  // 35
    st.WriteU8(showPath);  // 36
    st.WriteU8(offPath);
    st.WriteU8(pathContact);
    st.WriteU8(moveToActive);
    st.WriteF32(moveToRestoreSpeed);  // 37
    st.WriteF32(moveToX);
    st.WriteF32(moveToY);
    st.WriteI32(framesOffPath);
    st.WriteU8(collidable);  // 38
    // The pattern is saved as its index; Load turns it back into a pointer.
    st.WriteI32(movementPatternIndex);  // 39
    st.WriteF32(patternLineStartX);
    st.WriteF32(patternLineStartY);
    st.WriteF32(patternLineEndX);
    st.WriteF32(patternLineEndY);
    st.WriteI32(pattern.vector);
    st.WriteF32(pattern.distance);
    st.WriteU8(pattern.loop);  // 40
    st.WriteU8(pattern.returnToOrigin);
    st.WriteU8(showMovementPattern);
    st.WriteF32(pattern.originX);  // 41
    st.WriteF32(pattern.originY);
    st.WriteI32(userDataClass);
    st.WriteObject(GetUserData());  // 42
}

// Expects a newly made sprite, since alarms, touched names and touched sprites are appended to
// what the lists hold. A bad value marks the stream as failed but does not stop the reading, so
// the caller has to ask the stream before using the sprite.
void Sprite::Load(Stream& st) {
    name.Load(st);
    behavior.Load(st);
    {
        PathStateMachineTraverser* t = nullptr;
        // The stream hands the object over and the sprite deletes it later. A record with none
        // leaves the present traverser in place.
        if (st.ReadObject(&t, Stream::kOwned) && t) SetPathTraverser(t);
    }
    st.ReadU32(&id);
    st.ReadU8(&markedForDeletion);
    {
        Map* m = nullptr;
        if (st.ReadObject(&m, Stream::kBorrowed)) map = m;
    }
    st.ReadF32(&x);
    st.ReadF32(&y);
    st.ReadI32(&screenX);
    st.ReadI32(&screenY);
    st.ReadF32(&spareFactorA);
    st.ReadF32(&spareFactorB);
    st.ReadU32(&spareValue);
    st.ReadU32(&sortedPriority);
    st.ReadI32(&animation);
    st.ReadI32(&frame);
    st.ReadI32(&delay);
    st.ReadI32(&spriteData);
    st.ReadU8(&collidesWithSprites);
    st.ReadU8(&mapContact);
    st.ReadU8(&visible);
    st.ReadU8(&mainCharacter);
    st.ReadU8(&collidesWithMap);
    st.ReadI32(&requestedAnimation);
    st.ReadI32(&previousAnimation);
    st.ReadI32(&displayList);
    // The display list names the list the re-sort unlinks the sprite from.
    if (displayList < 0 || displayList >= kDisplayListCount) st.MarkFailed();
    st.ReadF32(&velocityX);
    st.ReadF32(&velocityY);
    // Same nine fields in the same order as in Save; swapping two would exchange their values
    // without any error.
    for (std::uint8_t* v : {&bounce, &flippedX, &flippedY, &fixedFlipX, &fixedFlipY, &previousFlippedX,
                            &previousFlippedY, &flipStateKnown, &autoFlip})
        st.ReadU8(v);
    st.ReadI32(&flipState);
    st.ReadI32(&previousFlipState);
    st.ReadU8(&frameDrivenMotion);
    st.ReadU8(&frozen);
    st.ReadF32(&frameMotionSignX);
    st.ReadF32(&frameMotionSignY);
    st.ReadF32(&directionX);
    st.ReadF32(&directionY);
    st.ReadU8(&frameMotionX);
    st.ReadU8(&frameMotionY);
    st.ReadU8(&spareFlag);
    st.ReadF32(&speed);
    st.ReadF32(&timeOfImpact);
    contactSegment.Load(st);
    st.ReadU8(&collidesInOwnDisplayList);
    st.ReadU8(&passThroughSprites);
    st.ReadU8(&passThroughMap);
    st.ReadU8(&trajectory);
    for (float* v : {&gravity, &trajectorySpeed, &trajectoryStartX, &trajectoryStartY, &trajectoryDirectionX,
                     &trajectoryDirectionY})
        st.ReadF32(v);
    st.ReadI32(&trajectoryTime);
    // The arc's time counts frames from 0: one near the end of its range
    // would run out of it.
    if (trajectoryTime < 0 || trajectoryTime > kMaxTrajectoryTime) st.MarkFailed();
    st.ReadF32(&trajectoryState);
    st.ReadF32(&bounceLoss);
    {
        // Every variable record takes at least a byte.
        const std::uint32_t n = st.ReadCount(1);
        if (!st.Failed()) {
            // The count is limited before the cast, as 0x80000000 would become negative and
            // SetVariableCount would ignore it. A record of 2 variables leaves 2 slots, not the 10
            // the constructor made.
            SetVariableCount(static_cast<std::int32_t>(std::min<std::uint32_t>(n, 0x7FFFFFFF)));
            for (std::int32_t i = 0; i < variableCount && !st.Failed(); ++i)
                if (Variable* v = GetVariable(i)) v->Load(st);
        }
    }
    st.ReadU8(&inactive);
    st.ReadF32(&friction);
    {
        const std::uint32_t n = st.ReadCount(4);
        for (std::uint32_t i = 0; i < n && !st.Failed(); ++i) {
            Alarm* a = nullptr;
            if (st.ReadObject(&a, Stream::kBorrowed) && a) AppendGrowing(alarms, a);
        }
        // Taken from the list, not from the stored count, because references that read as null are
        // skipped.
        alarmCount = static_cast<std::int32_t>(alarms.size());
    }
    st.ReadU32(&spareWord);
    {
        const std::uint32_t n = st.ReadCount(4);
        for (std::uint32_t i = 0; i < n && !st.Failed(); ++i) {
            String s;
            s.Load(st);
            AppendGrowing(touchedNames, s);
        }
    }
    ReadShapeRefs(st, hitFrameShapes);
    ReadShapeRefs(st, mapContacts);
    ReadShapeRefs(st, spriteContactShapes);
    {
        const std::uint32_t n = st.ReadCount(4);
        for (std::uint32_t i = 0; i < n && !st.Failed(); ++i) {
            Sprite* s = nullptr;
            // Only this side of the relation is restored; the other sprite's own record brings its
            // side. Appending also registers this list with the sprite, so it can leave the list
            // when it is destroyed.
            if (st.ReadObject(&s, Stream::kBorrowed) && s && s != this) AppendGrowing(touchedSprites, s);
        }
    }
    st.ReadU8(&collisionType);
    st.ReadU8(&showCollisionShapes);
    st.ReadU8(&showCollisionBox);
    st.ReadU8(&showDirection);
    st.ReadI32(&previousFrame);
    st.ReadU8(&hotSpotPositioning);
    st.ReadU32(&priority);
    st.ReadU8(&soundPending);
    {
        // The spare reference has no use and is always written as none: a
        // record naming an object there is not one this program wrote.
        node* spare = nullptr;
        if (st.ReadObject(&spare, Stream::kBorrowed) && spare) st.MarkFailed();
    }
    st.ReadI32(&spareIndex);
    st.ReadU8(&showPath);
    st.ReadU8(&offPath);
    st.ReadU8(&pathContact);
    st.ReadU8(&moveToActive);
    st.ReadF32(&moveToRestoreSpeed);
    st.ReadF32(&moveToX);
    st.ReadF32(&moveToY);
    st.ReadI32(&framesOffPath);
    st.ReadU8(&collidable);
    st.ReadI32(&movementPatternIndex);
    st.ReadF32(&patternLineStartX);
    st.ReadF32(&patternLineStartY);
    st.ReadF32(&patternLineEndX);
    st.ReadF32(&patternLineEndY);
    st.ReadI32(&pattern.vector);
    st.ReadF32(&pattern.distance);
    // The pointer means nothing in a save, so it is looked up again by index; a negative index
    // stands for no pattern. The pattern table must therefore be filled before sprites are loaded.
    movementPattern = movementPatternIndex < 0 ? nullptr : GetMovementPattern(movementPatternIndex);
    st.ReadU8(&pattern.loop);
    st.ReadU8(&pattern.returnToOrigin);
    st.ReadU8(&showMovementPattern);
    st.ReadF32(&pattern.originX);
    st.ReadF32(&pattern.originY);
    st.ReadI32(&userDataClass);
    {
        node* data = nullptr;
        // The loaded object is attached as it is, without CloneUserData, because its class index
        // was read just above.
        if (st.ReadObject(&data, Stream::kOwned) && data) SetUserData(data);
    }
}
