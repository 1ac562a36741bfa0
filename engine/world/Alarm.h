#pragma once
// A named trigger zone of a map: collision shapes in map coordinates and a
// Behavior that runs, with the alarm as owner, when an attached sprite
// touches the zone (see AlarmTrigger.h).
#include <cstdint>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Node.h"
#include "engine/core/String.h"
#include "engine/world/CollisionShape.h"
#include "engine/core/Behavior.h"

class Map;

// Trigger modes: fires in every check that finds a touch; fires once and is
// armed; has fired and waits for a check without a touch.
constexpr std::uint32_t kAlarmEveryCheck = 0;
constexpr std::uint32_t kAlarmOnceArmed = 1;
constexpr std::uint32_t kAlarmOnceFired = 2;

class Alarm : public node {
    KEL_DECLARE_CLASS(Alarm)

public:
    Alarm();
    Alarm(const Alarm& other);
    Alarm& operator=(const Alarm& other);
    ~Alarm() override;

    node* Clone() const override;
    void Load(Stream& stream) override;
    void Save(Stream& stream) const override;

    std::uint32_t GetId() const { return id; }
    void SetId(std::uint32_t v) { id = v; }
    // Null is ignored.
    void SetName(const char* text);
    const char* GetName() const { return name.c_str(); }
    void SetActive(std::uint8_t v) { active = v; }
    std::uint8_t IsActive() const { return active; }
    void SetShowShapes(std::uint8_t v) { showShapes = v; }
    std::uint8_t GetShowShapes() const { return showShapes; }
    // Mode 1 when true, 0 when false.
    void SetTriggerOnce(std::uint8_t once) { triggerMode = once ? kAlarmOnceArmed : kAlarmEveryCheck; }
    std::uint32_t GetTriggerMode() const { return triggerMode; }
    void SetTriggerMode(std::uint32_t v) { triggerMode = v; }
    // 0 <= i <= UserDataClassLastIndex: a fresh clone of that prototype;
    // otherwise nothing.
    void SetUserDataClass(std::int32_t i);
    std::int32_t GetUserDataClass() const { return userDataClass; }

    // A copy at the front of the zone, unless both lengths are 0.
    void AddSegment(const CollisionSegment& segment);
    void AddCircle(const CollisionCircle& circle);
    const NodeList& GetShapes() const { return shapes; }

    // The sprite that fired the alarm in the current check, for the alarm's
    // behaviour functions; null otherwise.
    node* GetTriggeringSprite() const { return triggeringSprite; }
    void SetTriggeringSprite(node* sprite) { triggeringSprite = sprite; }

    Behavior& GetBehavior() { return behavior; }
    // Runs the behaviour with the alarm as owner.
    void Fire() { behavior.Run(this); }

    // Debug outline of the zone, moved by the map's world position.
    void DrawShapes(const Map& map) const;
    static constexpr std::uint32_t kShapeColour = 0x00C8FF64;

private:
    std::uint32_t id = 0;
    String name;
    std::uint8_t active = 1;
    std::uint32_t triggerMode = kAlarmEveryCheck;
    std::uint8_t showShapes = 0;
    std::int32_t userDataClass = -1;
    NodeList shapes;
    node* triggeringSprite = nullptr;
    Behavior behavior;
};

// A default alarm, built at start-up; nothing hands it out.
extern Alarm NullAlarm;
