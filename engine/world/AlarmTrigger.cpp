/*
 * Decides which alarms a sprite sets off. CheckAlarms builds the sprite's box once, tests it
 * against an active alarm's shapes until one touches, then lets the trigger mode choose between
 * firing and waiting. Behaviours run inside that loop, so the array and its alarms must stay valid
 * meanwhile.
 */
#include "engine/world/AlarmTrigger.h"

#include "engine/world/Alarm.h"
#include "engine/world/MapServices.h"

namespace {
// The sum is made in 64 bits and clamped, as it may not fit in 32: 2147483640 moved by 10 gives
// 2147483647.
std::int32_t Offset(std::int32_t edge, std::int32_t by) {
    const std::int64_t v = std::int64_t{edge} + by;
    return static_cast<std::int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}
}  // namespace

Rect AlarmTestBox(const AlarmProbe& p) {
    const std::int32_t x = TruncateToInt(p.x);
    const std::int32_t y = TruncateToInt(p.y);
    return Rect{Offset(p.frameRect.left, x), Offset(p.frameRect.top, y), Offset(p.frameRect.right, x),
                Offset(p.frameRect.bottom, y)};
}

bool AlarmShapeTouches(const node& shape, const Rect& box, float dx, float dy) {
    const float left = static_cast<float>(box.left), right = static_cast<float>(box.right);
    const float top = static_cast<float>(box.top), bottom = static_cast<float>(box.bottom);
    if (const auto* s = dynamic_cast<const CollisionSegment*>(&shape)) {
        if (!SegmentIntersectsRect(s->x, s->y, s->x + s->directionX * s->lengthX, s->y + s->directionY * s->lengthY,
                                   left, right, top, bottom))
            return false;
        // With normal (0, 1), direction (0, 1) gives 1 and no touch, while (0, -1) gives -1 and a
        // touch. A sprite at rest gives 0, which also touches.
        return s->normalX * dx + s->normalY * dy <= 0;
    }
    if (const auto* c = dynamic_cast<const CollisionCircle*>(&shape))
        return CircleIntersectsRect(c->x, c->y, c->radius, left, right, top, bottom);
    return false;
}

void CheckAlarms(const AlarmProbe& probe, Alarm* const* alarms, std::size_t count) {
    if (!alarms) return;
    const Rect box = AlarmTestBox(probe);
    for (std::size_t i = 0; i < count; ++i) {
        Alarm* a = alarms[i];
        if (!a) continue;
        // Cleared before the skip below, so that an inactive or empty alarm keeps no sprite from
        // an earlier check.
        a->SetTriggeringSprite(nullptr);
        const NodeList& shapes = a->GetShapes();
        if (!a->IsActive() || shapes.IsEmpty()) continue;
        bool touched = false;
        for (node* n = shapes.First(); n != shapes.End() && !touched; n = n->next)
            touched = AlarmShapeTouches(*n, box, probe.directionX, probe.directionY);
        if (!touched) {
            if (a->GetTriggerMode() != kAlarmEveryCheck) a->SetTriggerMode(kAlarmOnceArmed);
            continue;
        }
        if (a->GetTriggerMode() == kAlarmEveryCheck) {
            a->SetTriggeringSprite(probe.sprite);
            a->Fire();
        } else if (a->GetTriggerMode() == kAlarmOnceArmed) {
            // Set before the behaviour runs, so that a mode chosen by the behaviour is not
            // overwritten.
            a->SetTriggerMode(kAlarmOnceFired);
            a->SetTriggeringSprite(probe.sprite);
            a->Fire();
        }
    }
}
