/*
 * Builds a path machine from a stream and works out the shortest routes between its points. Read
 * fills it in file order: states with their transitions, points, edges and optional collision
 * segments; then ComputeShortestPaths turns the float weights into whole-number distances and next
 * hops. The three tables are square, stored row by row and indexed by Cell, with the start point
 * choosing the row. Points must be in before edges, because an edge's weight is measured at the
 * moment it is added. Later weight changes reach the routes only when ComputeShortestPaths runs
 * again.
 */
#include "engine/core/PathStateMachine.h"

#include <cmath>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Node.h"
#include "engine/core/ScriptHooks.h"
#include "engine/core/ScriptedSprite.h"
#include "engine/core/Stream.h"

namespace {
CollisionSegmentFactory segmentFactory = nullptr;
}

void SetCollisionSegmentFactory(CollisionSegmentFactory factory) { segmentFactory = factory; }

// A negative n gives an empty machine. Only the tables are filled here; points stay absent until
// AddPoint brings them, so HasPoint can be false for an index that InRange accepts.
PathStateMachine::PathStateMachine(std::int32_t n) : pointCount(n > 0 ? n : 0) {
    const std::size_t cells = static_cast<std::size_t>(pointCount) * static_cast<std::size_t>(pointCount);
    weights.assign(cells, -1.0f);
    distances.assign(cells, -1);
    nextHops.assign(cells, -2);
    for (std::int32_t i = 0; i < pointCount; ++i) {
        weights[Cell(i, i)] = 0.0f;
        distances[Cell(i, i)] = 0;
        nextHops[Cell(i, i)] = -1;
    }
    points.reserve(static_cast<std::size_t>(pointCount));
}

PathStateMachine::PathStateMachine(const PathStateMachine& other)
    : StateMachine(other),
      pointCount(other.pointCount),
      points(other.points),
      weights(other.weights),
      distances(other.distances),
      nextHops(other.nextHops) {
    for (const auto& s : other.segments) segments.emplace_back(s->Clone());
}

PathStateMachine& PathStateMachine::operator=(const PathStateMachine& other) {
    if (this == &other) return *this;
    // Segments are cloned into a temporary first, so an exception thrown by a clone leaves this
    // machine as it was.
    PathStateMachine copy(other);
    StateMachine::operator=(copy);
    pointCount = copy.pointCount;
    points = std::move(copy.points);
    weights = std::move(copy.weights);
    distances = std::move(copy.distances);
    nextHops = std::move(copy.nextHops);
    segments = std::move(copy.segments);
    return *this;
}

PathStateMachine::~PathStateMachine() = default;

void PathStateMachine::AddPoint(float x, float y) {
    if (static_cast<std::int32_t>(points.size()) < pointCount) points.push_back({x, y});
}

double PathStateMachine::Distance(std::int32_t i, std::int32_t j) const {
    if (!HasPoint(i) || !HasPoint(j)) return 0.0;
    const double dx = static_cast<double>(points[static_cast<std::size_t>(i)].x) - points[static_cast<std::size_t>(j)].x;
    const double dy = static_cast<double>(points[static_cast<std::size_t>(i)].y) - points[static_cast<std::size_t>(j)].y;
    return std::sqrt(dx * dx + dy * dy);
}

// The edge runs one way; the way back needs its own call. For points (0, 0) and (3, 4) the weight
// is 5.
void PathStateMachine::AddEdge(std::int32_t from, std::int32_t to) {
    if (!InRange(from, to)) return;
    weights[Cell(from, to)] = static_cast<float>(Distance(from, to));
}

void PathStateMachine::AddSegment(const node& segment) { segments.emplace_back(segment.Clone()); }

float PathStateMachine::GetWeight(std::int32_t i, std::int32_t j) const {
    return InRange(i, j) ? weights[Cell(i, j)] : -1.0f;
}
std::int32_t PathStateMachine::GetDistance(std::int32_t i, std::int32_t j) const {
    return InRange(i, j) ? distances[Cell(i, j)] : -1;
}
std::int32_t PathStateMachine::GetNextHop(std::int32_t i, std::int32_t j) const {
    return InRange(i, j) ? nextHops[Cell(i, j)] : -2;
}
void PathStateMachine::SetWeight(std::int32_t i, std::int32_t j, float w) {
    if (InRange(i, j)) weights[Cell(i, j)] = w;
}

namespace {
// A weight truncated toward zero; negative (no edge) and not-a-number give -1,
// lengths beyond i32 the largest i32.
std::int32_t TruncateWeight(float w) {
    // Negated so that not-a-number, which fails this comparison, is caught too.
    if (!(w >= 0.0f)) return -1;
    // The constant rounds to 2147483648 as a float; the next smaller float, 2147483520, still fits
    // the cast below.
    if (w >= 2147483647.0f) return 2147483647;
    return static_cast<std::int32_t>(w);
}
}  // namespace

// A next hop of -1 means a direct edge or the point itself, -2 no route, and otherwise an
// intermediate point k, not necessarily a neighbour of i: the route is that from i to k followed
// by that from k to j. With weights 3.7 from 0 to 1 and 4.9 from 1 to 2, the lengths are 3 and 4,
// so 0 to 2 gets distance 7 and next hop 1.
void PathStateMachine::ComputeShortestPaths() {
    const std::int32_t n = pointCount;
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t j = 0; j < n; ++j) {
            const float w = weights[Cell(i, j)];
            distances[Cell(i, j)] = TruncateWeight(w);
            if (i == j)
                nextHops[Cell(i, j)] = -1;
            else
                nextHops[Cell(i, j)] = w == -1.0f || !(w >= 0.0f) ? -2 : -1;
        }
    // k must be the outermost loop: each pass builds on routes that already use the points below k
    // in between.
    for (std::int32_t k = 0; k < n; ++k)
        for (std::int32_t i = 0; i < n; ++i) {
            const std::int32_t ik = distances[Cell(i, k)];
            if (ik == -1) continue;
            for (std::int32_t j = 0; j < n; ++j) {
                const std::int32_t kj = distances[Cell(k, j)];
                if (kj == -1) continue;
                // Summed wide: long routes must not wrap into short ones.
                const std::int64_t sum = static_cast<std::int64_t>(ik) + kj;
                // A route too long for i32 is passed over; a pair without another route keeps -1
                // and -2.
                if (sum > 2147483647) continue;
                std::int32_t& ij = distances[Cell(i, j)];
                // Only a strictly shorter route replaces one, so among equals the first found
                // stays, a direct edge before a detour.
                if (ij == -1 || ij > sum) {
                    ij = static_cast<std::int32_t>(sum);
                    nextHops[Cell(i, j)] = k;
                }
            }
        }
}

void PathStateMachine::Draw(const ScriptedSprite& sprite, std::uint32_t colour) const {
    const float ox = sprite.GetMapWorldX(), oy = sprite.GetMapWorldY();
    const std::int32_t stations = pointCount < GetStateCount() ? pointCount : GetStateCount();
    for (std::int32_t i = 0; i < stations; ++i) {
        if (!HasPoint(i)) continue;
        for (const Transition& t : states[static_cast<std::size_t>(i)].transitions) {
            // Only targets past the stations count as ways. With 3 points, transitions from state
            // 0 to 3 and from 3 to 1 draw a line from point 0 to point 1; a direct transition from
            // 0 to 1 draws nothing.
            if (t.target < pointCount || !HasState(t.target)) continue;
            for (const Transition& u : states[static_cast<std::size_t>(t.target)].transitions) {
                if (u.target < 0 || u.target >= pointCount || !HasPoint(u.target)) continue;
                DrawDebugLine(GetPointX(i) + ox, GetPointY(i) + oy, GetPointX(u.target) + ox,
                              GetPointY(u.target) + oy, colour);
            }
        }
    }
}

namespace {
// Smallest records: a path state is 22 bytes, a path transition 23, a point 8,
// an edge 8, a segment pair its first flag.
constexpr std::uint32_t kPathStateBytes = 22;
// Six 4-byte fields would be 24; here there are five, plus three single bytes, making 23.
constexpr std::uint32_t kPathTransitionBytes = 23;

// A value such as 0xFFFFFFFF becomes -1, which AddEdge then ignores as out of range.
std::int32_t AsIndex(std::uint32_t v) { return v > 0x7FFFFFFFu ? -1 : static_cast<std::int32_t>(v); }

// Read field by field because the record takes 25 bytes in the stream, without the padding a
// struct may have.
bool ReadSegment(Stream& stream, CollisionSegmentRecord* r) {
    return stream.ReadF32(&r->x1) && stream.ReadF32(&r->y1) && stream.ReadF32(&r->x2) && stream.ReadF32(&r->y2) &&
           stream.ReadU32(&r->collisionId) && stream.ReadU8(&r->passThrough) && stream.ReadU32(&r->data);
}
}  // namespace

std::unique_ptr<PathStateMachine> PathStateMachine::Read(Stream& stream) {
    std::uint32_t stateCount = 0, pointTotal = 0;
    stateCount = stream.ReadCount(kPathStateBytes);
    if (!stream.Failed()) {
        pointTotal = stream.ReadCount(8);
        if (pointTotal > kMaxPoints) {
            stream.MarkFailed();
            // The constructor below still runs, and with 0 it allocates no tables for the refused
            // count.
            pointTotal = 0;
        }
    }
    auto machine = std::make_unique<PathStateMachine>(static_cast<std::int32_t>(pointTotal));
    if (stream.Failed()) return machine;

    machine->states.reserve(stateCount);
    for (std::uint32_t s = 0; s < stateCount && !stream.Failed(); ++s) {
        std::int32_t function = -1, action = 0;
        std::uint32_t smooth = 0, targetPoint = 0;
        std::uint8_t key = 255, flag = 0;
        // The chain reads in file order and stops at the first failure, so the fields after it
        // keep their defaults.
        stream.ReadI32(&function) && stream.ReadU32(&smooth) && stream.ReadU8(&key) && stream.ReadU32(&targetPoint) &&
            stream.ReadU8(&flag) && stream.ReadI32(&action);
        State state(GetStateFunction(function), smooth, key, flag, action, AsIndex(targetPoint));
        const std::uint32_t transitionCount = stream.ReadCount(kPathTransitionBytes);
        for (std::uint32_t t = 0; t < transitionCount && !stream.Failed(); ++t) {
            std::uint32_t target = 0, parameter = 0, pathParameter = 0;
            std::int32_t condition = -1, kind = 0;
            std::uint8_t always = 0, reenter = 0, tkey = 255;
            stream.ReadU32(&target) && stream.ReadI32(&condition) && stream.ReadU8(&always) &&
                stream.ReadU8(&reenter) && stream.ReadU8(&tkey) && stream.ReadU32(&parameter) &&
                stream.ReadU32(&pathParameter) && stream.ReadI32(&kind);
            state.AddTransition(Transition(AsIndex(target), kind, AsIndex(pathParameter),
                                           GetConditionFunction(condition), always, reenter, tkey,
                                           static_cast<std::int32_t>(parameter)));
        }
        machine->AddState(state);
    }
    std::uint32_t initial = 0;
    // Set once the states are in, since an index the machine does not hold is ignored.
    if (stream.ReadU32(&initial)) machine->SetInitialState(AsIndex(initial));

    for (std::uint32_t p = 0; p < pointTotal && !stream.Failed(); ++p) {
        float x = 0, y = 0;
        if (stream.ReadF32(&x) && stream.ReadF32(&y)) machine->AddPoint(x, y);
    }
    const std::uint32_t edgeCount = stream.ReadCount(8);
    for (std::uint32_t e = 0; e < edgeCount && !stream.Failed(); ++e) {
        std::uint32_t from = 0, to = 0;
        if (stream.ReadU32(&from) && stream.ReadU32(&to)) machine->AddEdge(AsIndex(from), AsIndex(to));
    }
    std::uint8_t segmentsFlag = 0;
    if (stream.ReadU8(&segmentsFlag) && segmentsFlag) {
        const std::uint32_t pairs = stream.ReadCount(1);
        for (std::uint32_t i = 0; i < pairs && !stream.Failed(); ++i) {
            std::uint8_t present = 0;
            // An absent pair consists of this one byte, hence the minimum of 1 given to ReadCount.
            if (!stream.ReadU8(&present) || !present) continue;
            for (int half = 0; half < 2 && !stream.Failed(); ++half) {
                // The first half's flag was read above; the second half has its own and may be
                // missing.
                if (half == 1 && (!stream.ReadU8(&present) || !present)) break;
                CollisionSegmentRecord record;
                if (!ReadSegment(stream, &record)) break;
                // The record is read even when no factory is installed, so that the next flag is
                // found at the right place.
                if (segmentFactory) {
                    std::unique_ptr<node> segment(segmentFactory(record));
                    if (segment) machine->segments.push_back(std::move(segment));
                }
            }
        }
    }
    // Also runs after a failure further up in the edges or segments, so the routes match the edges
    // that were taken in.
    machine->ComputeShortestPaths();
    return machine;
}
