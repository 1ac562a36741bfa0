/*
 * Holds the state of touch-sensitive map zones and copies, extends, draws and streams it. Added
 * shapes are stored as clones, so the caller keeps its own object, while the triggering sprite is
 * only pointed at. Save and Load go through the fields in one order and must change together.
 */
#include "engine/world/Alarm.h"

#include "engine/core/EngineGlobals.h"
#include "engine/core/Stream.h"
#include "engine/world/Map.h"
#include "engine/world/MapServices.h"

KEL_DEFINE_CLASS(Alarm, "Alarm")

Alarm NullAlarm;

Alarm::Alarm() = default;

Alarm::Alarm(const Alarm& other) : node() { *this = other; }

Alarm& Alarm::operator=(const Alarm& other) {
    if (this == &other) return *this;
    behavior = other.behavior;
    id = other.id;
    name = other.name;
    active = other.active;
    shapes = other.shapes;
    triggeringSprite = other.triggeringSprite;
    triggerMode = other.triggerMode;
    showShapes = other.showShapes;
    // The user data is cloned so that two alarms never share one object; without data the class
    // becomes -1, whatever the source held. The node's own links are left alone.
    node* data = other.GetUserData();
    SetUserData(data ? data->Clone() : nullptr);
    userDataClass = data ? other.userDataClass : -1;
    return *this;
}

Alarm::~Alarm() = default;

node* Alarm::Clone() const { return new Alarm(*this); }

void Alarm::SetName(const char* text) {
    if (text) name = text;
}

void Alarm::SetUserDataClass(std::int32_t i) {
    // An index out of range leaves both the class and the data as they were, so the two stay
    // matched.
    if (i < 0 || i > UserDataClassLastIndex) return;
    userDataClass = i;
    SetUserData(CloneUserData(i));
}

void Alarm::AddSegment(const CollisionSegment& segment) {
    if (segment.lengthX == 0 && segment.lengthY == 0) return;
    shapes.PushFront(segment.Clone());
}

void Alarm::AddCircle(const CollisionCircle& circle) { shapes.PushFront(circle.Clone()); }

void Alarm::DrawShapes(const Map& map) const {
    const float ox = map.GetWorldX();
    const float oy = map.GetWorldY();
    MapServices& services = GetMapServices();
    // Nodes of any other type are skipped. A circle at x 10 on a map at world x 100 is drawn at
    // 110.
    for (node* n = shapes.First(); n != shapes.End(); n = n->next) {
        if (const auto* s = dynamic_cast<const CollisionSegment*>(n))
            services.DrawDebugLine(s->x + ox, s->y + oy, s->x + s->ExtentX() + ox, s->y + s->ExtentY() + oy,
                                   kShapeColour);
        else if (const auto* c = dynamic_cast<const CollisionCircle*>(n))
            services.DrawDebugCircle(c->x + ox, c->y + oy, c->radius, kShapeColour);
    }
}

void Alarm::Save(Stream& s) const {
    behavior.Save(s);
    s.WriteU32(id);
    name.Save(s);
    s.WriteU8(active);
    shapes.Save(s);
    s.WriteObject(triggeringSprite);
    s.WriteU32(triggerMode);
    s.WriteU8(showShapes);
    s.WriteI32(userDataClass);
    s.WriteObject(GetUserData());
}

void Alarm::Load(Stream& s) {
    behavior.Load(s);
    s.ReadU32(&id);
    name.Clear();
    name.Load(s);
    s.ReadU8(&active);
    shapes.Clear();
    LoadListOf<CollisionShape>(shapes, s);
    // The sprite belongs to its display list; only a sprite may stand here.
    node* sprite = nullptr;
    s.ReadObject(&sprite, Stream::kBorrowed, "Sprite");
    triggeringSprite = sprite;
    s.ReadU32(&triggerMode);
    s.ReadU8(&showShapes);
    s.ReadI32(&userDataClass);
    // The saved object itself comes back, not a new clone of the class's prototype, so changes
    // made to it are kept.
    node* data = nullptr;
    s.ReadObject(&data, Stream::kOwned);
    SetUserData(data);
}
