#pragma once
// Runs a path state machine for one sprite: moves it from station to station
// by keys, by the game's conditions, or along the shortest route to a station.
#include <cstdint>
#include <vector>

#include "engine/core/StateMachineTraverser.h"

class PathStateMachine;
class ScriptedSprite;

class PathStateMachineTraverser : public StateMachineTraverser {
    KEL_DECLARE_CLASS(PathStateMachineTraverser)
    KEL_POOLED_CLASS(PathStateMachineTraverser)

public:
    // Route sized to the machine's points (all -1), flags all 0, not
    // following, enabled. The factory's traverser has no machine until Load.
    explicit PathStateMachineTraverser(PathStateMachine* machine = nullptr);
    PathStateMachineTraverser(const PathStateMachineTraverser& other) = default;
    PathStateMachineTraverser& operator=(const PathStateMachineTraverser& other) = default;
    ~PathStateMachineTraverser() override = default;

    node* Clone() const override { return new PathStateMachineTraverser(*this); }
    // The save record. Load fails the stream on a record that does not fit its
    // machine (state, route points, a route machine other than the machine).
    void Load(Stream& stream) override;
    void Save(Stream& stream) const override;

    // One update for the sprite (the owner must be a ScriptedSprite for the
    // path tests and actions; other owners only get the function states).
    void Update(node* owner) override;

    // Plans the route to station s and follows it when there is one.
    void GoToStation(std::int32_t s);
    void StopFollowing();
    bool IsFollowing() const { return following != 0; }
    void MakeRoute(std::int32_t i, std::int32_t j);
    void AppendRoute(std::int32_t i, std::int32_t j);
    void AdvanceRoute();
    bool IsRouteDecision() const;

    bool IsEnabled() const { return enabled != 0; }
    void SetEnabled(bool on) { enabled = on ? 1 : 0; }
    PathStateMachine* GetPathMachine() const { return routeMachine; }
    std::int32_t GetRouteLength() const { return routeLength; }
    const std::vector<std::int32_t>& GetRoute() const { return route; }
    bool GetRouteFlag(std::int32_t point) const;
    std::int32_t GetPointCount() const;

private:
    friend bool PathStationReached(const PathStateMachineTraverser&, const ScriptedSprite&, std::int32_t,
                                   std::int32_t);
    friend bool PathKeyCondition(const PathStateMachineTraverser&, const ScriptedSprite&, std::int32_t, std::uint8_t,
                                 std::uint8_t);
    friend bool PathRouteDecision(const PathStateMachineTraverser&, const ScriptedSprite&, std::uint8_t, std::uint8_t);
    friend void PathArrive(PathStateMachineTraverser&, std::uint32_t, ScriptedSprite&, std::uint8_t);
    friend void PathMoveToward(const PathStateMachineTraverser&, ScriptedSprite&, std::int32_t, std::uint8_t,
                               std::uint32_t, std::uint8_t);

    void AppendRouteAt(std::int32_t i, std::int32_t j, int& budget);
    void AppendPoint(std::int32_t p);
    void ResizeToMachine();
    bool TransitionHolds(const struct Transition& t, ScriptedSprite* sprite, node* owner);
    static std::int32_t FindPathMachineIndex(const PathStateMachine* m);

    std::uint8_t following = 0;
    std::int32_t routeLength = 0;
    std::vector<std::int32_t> route;
    PathStateMachine* routeMachine = nullptr;
    std::uint8_t enabled = 1;
    std::vector<std::uint8_t> routeFlags;
};

// The transition tests and state actions of path machines.
bool PathStationReached(const PathStateMachineTraverser& traverser, const ScriptedSprite& sprite, std::int32_t point,
                        std::int32_t tolerance);
bool PathKeyCondition(const PathStateMachineTraverser& traverser, const ScriptedSprite& sprite,
                      std::int32_t pathParameter, std::uint8_t key, std::uint8_t always);
bool PathRouteDecision(const PathStateMachineTraverser& traverser, const ScriptedSprite& sprite, std::uint8_t key,
                       std::uint8_t always);
void PathArrive(PathStateMachineTraverser& traverser, std::uint32_t entered, ScriptedSprite& sprite,
                std::uint8_t flag);
void PathMoveToward(const PathStateMachineTraverser& traverser, ScriptedSprite& sprite, std::int32_t targetPoint,
                    std::uint8_t key, std::uint32_t smoothFactor, std::uint8_t flag);
