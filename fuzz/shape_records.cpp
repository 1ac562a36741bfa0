// Saved collision shapes: a list of object references to segments and
// circles, and the scene files' shape records.
#include <cstddef>
#include <cstdint>

#include "engine/core/Node.h"
#include "engine/core/Stream.h"
#include "engine/world/CollisionShape.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    {
        auto stream = Stream::FromMemory(data, static_cast<std::uint32_t>(size));
        NodeList list;
        list.Load(*stream);
        // Sweep whatever was read against itself: no input may hang a test.
        CollisionSegment probe(0, 0, 10, 0, 0, 0, 0);
        for (node* n = list.First(); !n->IsEnd(); n = n->Next()) {
            auto* shape = dynamic_cast<CollisionShape*>(n);
            if (!shape) continue;
            if (auto* s = dynamic_cast<CollisionSegment*>(shape)) {
                probe.SweepAgainstSegment(*s, 0, 0, 0, 0, s->x, s->y, s->lengthX);
                s->SweepAgainstSegment(probe, 0, 0, 0, 0, s->directionX, s->directionY, s->timeOfImpact);
            } else if (auto* c = dynamic_cast<CollisionCircle*>(shape)) {
                probe.SweepAgainstCircle(*c, 0, 0, 0, 0, c->x, c->y, c->radius);
                c->SweepAgainstSegment(probe, 0, 0, 0, 0, c->x, c->y, c->radius);
                CollisionCircle other(1, 1, 1, 0, 0);
                c->SweepAgainstCircle(other, 0, 0, 0, 0, c->y, c->x, c->contactX);
            }
        }
    }
    {
        auto stream = Stream::FromMemory(data, static_cast<std::uint32_t>(size));
        CollisionShapeRecord record;
        while (ReadCollisionShapeRecord(*stream, record)) {
        }
    }
    return 0;
}
