#pragma once
// A state machine laid over a graph of points ("stations") of a map: states 0
// to n - 1 stand for the stations, further states for the ways between them.
// It keeps the shortest routes between its points.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/StateMachine.h"

class node;
class ScriptedSprite;

// A collision segment as the game file stores it beside a path machine.
struct CollisionSegmentRecord {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::uint32_t collisionId = 0;
    std::uint8_t passThrough = 0;
    std::uint32_t data = 0;
};
// Makes the world's collision segment for a record (null: none). Until the
// world installs one, segments read from the game file are dropped.
using CollisionSegmentFactory = node* (*)(const CollisionSegmentRecord& record);
void SetCollisionSegmentFactory(CollisionSegmentFactory factory);

class PathStateMachine : public StateMachine {
public:
    // Points beyond this many make a machine's record fail: the route tables
    // grow with the square of the count and their computation with its cube.
    static constexpr std::uint32_t kMaxPoints = 256;

    // n points; weights 0 on the diagonal and -1 (no edge) elsewhere; distances
    // 0 and -1; next hops -1 and -2.
    explicit PathStateMachine(std::int32_t n = 0);
    PathStateMachine(const PathStateMachine& other);
    PathStateMachine& operator=(const PathStateMachine& other);
    ~PathStateMachine() override;

    // Appends a point (ignored once all n points are there).
    void AddPoint(float x, float y);
    // Euclidean distance between points i and j in double precision (0 when
    // either point is missing).
    double Distance(std::int32_t i, std::int32_t j) const;
    // The edge from i to j, weighted with Distance; ignored outside the points.
    void AddEdge(std::int32_t from, std::int32_t to);
    // Appends a clone of the segment.
    void AddSegment(const node& segment);
    // Shortest routes from the weights (Floyd-Warshall over the truncated lengths).
    void ComputeShortestPaths();
    // Debug lines for the ways between stations, offset by the sprite's map.
    void Draw(const ScriptedSprite& sprite, std::uint32_t colour) const;

    std::int32_t GetPointCount() const { return pointCount; }
    bool HasPoint(std::int32_t i) const { return i >= 0 && i < static_cast<std::int32_t>(points.size()); }
    float GetPointX(std::int32_t i) const { return HasPoint(i) ? points[static_cast<std::size_t>(i)].x : 0.0f; }
    float GetPointY(std::int32_t i) const { return HasPoint(i) ? points[static_cast<std::size_t>(i)].y : 0.0f; }
    // Matrix entries; out of range gives the "none" value (-1, -1, -2).
    float GetWeight(std::int32_t i, std::int32_t j) const;
    std::int32_t GetDistance(std::int32_t i, std::int32_t j) const;
    std::int32_t GetNextHop(std::int32_t i, std::int32_t j) const;
    void SetWeight(std::int32_t i, std::int32_t j, float w);
    std::size_t GetSegmentCount() const { return segments.size(); }
    const node* GetSegment(std::size_t i) const { return i < segments.size() ? segments[i].get() : nullptr; }

    // Reads a game-file path-state-machine record and computes its routes.
    // Indices the machine does not hold (edges, the initial state) are
    // ignored; a count the data cannot hold, or more than kMaxPoints points,
    // fails the stream. Always returns a machine; check the stream.
    static std::unique_ptr<PathStateMachine> Read(Stream& stream);

private:
    bool InRange(std::int32_t i, std::int32_t j) const {
        return i >= 0 && j >= 0 && i < pointCount && j < pointCount;
    }
    std::size_t Cell(std::int32_t i, std::int32_t j) const {
        return static_cast<std::size_t>(i) * static_cast<std::size_t>(pointCount) + static_cast<std::size_t>(j);
    }

    struct Point {
        float x, y;
    };
    std::int32_t pointCount;
    std::vector<Point> points;
    std::vector<float> weights;
    std::vector<std::int32_t> distances;
    std::vector<std::int32_t> nextHops;
    std::vector<std::unique_ptr<node>> segments;
};
