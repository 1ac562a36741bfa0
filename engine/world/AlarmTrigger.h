#pragma once
// The sprite's alarm check, run once per frame for every updated sprite after
// its velocity step: the sprite's box is tested against the shapes of each
// alarm it is attached to, and a touched alarm runs its behaviour with the
// sprite recorded as the triggering sprite, every check while touched or once
// per entry. The trigger state belongs to the alarm, not to the pair of alarm
// and sprite, so any attached sprite that does not touch re-arms a once-alarm.
#include <cstddef>

#include "engine/core/Geometry.h"

class Alarm;
class node;

// What the check needs of the sprite.
struct AlarmProbe {
    // Recorded as the alarm's triggering sprite.
    node* sprite = nullptr;
    // The current frame's collision rectangle for the flip state.
    Rect frameRect;
    // Position relative to the sprite's map.
    float x = 0, y = 0;
    // Unit direction of motion.
    float directionX = 0, directionY = 0;
};

// The box tested: the frame rectangle moved by the position, each coordinate
// truncated toward zero. Alarm shapes are in map coordinates, so no map
// offset is added.
Rect AlarmTestBox(const AlarmProbe& probe);

// Whether a shape of the zone touches the box: a circle when it meets the box,
// a segment when it meets the box and the sprite does not move along its
// normal (normal . direction <= 0).
bool AlarmShapeTouches(const node& shape, const Rect& box, float directionX, float directionY);

// Checks the alarms in order; each fired alarm runs its behaviour before the
// next is tested.
void CheckAlarms(const AlarmProbe& probe, Alarm* const* alarms, std::size_t count);
