/*
 * Steps a sprite through a machine whose states 0 to n-1 are its n points and whose higher states
 * are the ways between them. GoToStation unfolds the machine's next-hop table into route. While
 * following is set, a station's action calls AdvanceRoute to flag the next point, and the
 * transition tests read that plan instead of the keys. Update tests the current state's
 * transitions, takes at most one, then runs the action of the state it ends in, so a flag set in
 * one update steers the next.
 */
#include "engine/core/PathStateMachineTraverser.h"

#include <cmath>

#include "engine/core/EngineGlobals.h"
#include "engine/core/PathStateMachine.h"
#include "engine/core/ScriptHooks.h"
#include "engine/core/ScriptedSprite.h"
#include "engine/core/Stream.h"

KEL_DEFINE_CLASS(PathStateMachineTraverser, "PathStateMachineTraverser")
KEL_DEFINE_POOL(PathStateMachineTraverser)

bool IsPathKeyDown(const ScriptedSprite& sprite, std::uint8_t key) {
    return sprite.IsNetworkPlayer() ? sprite.IsOwnKeyDown(key) : IsKeyboardKeyDown(key);
}

PathStateMachineTraverser::PathStateMachineTraverser(PathStateMachine* m) : StateMachineTraverser(m), routeMachine(m) {
    ResizeToMachine();
    std::fill(route.begin(), route.end(), -1);
    std::fill(routeFlags.begin(), routeFlags.end(), 0);
}

std::int32_t PathStateMachineTraverser::GetPointCount() const {
    return routeMachine ? routeMachine->GetPointCount() : 0;
}

// Entries that still fit are kept, and new ones start as -1 and 0. Without a machine both tables
// become empty. routeLength is cut as well, because other methods use it as the bound when they
// index route.
void PathStateMachineTraverser::ResizeToMachine() {
    const auto n = static_cast<std::size_t>(GetPointCount());
    route.resize(n, -1);
    routeFlags.resize(n, 0);
    if (routeLength > static_cast<std::int32_t>(n)) routeLength = static_cast<std::int32_t>(n);
}

bool PathStateMachineTraverser::GetRouteFlag(std::int32_t point) const {
    return point >= 0 && static_cast<std::size_t>(point) < routeFlags.size() && routeFlags[static_cast<std::size_t>(point)];
}

// The planned points stay in route; only the flags and the mode are cleared, so the transition
// tests go back to keys.
void PathStateMachineTraverser::StopFollowing() {
    following = 0;
    std::fill(routeFlags.begin(), routeFlags.end(), 0);
}

void PathStateMachineTraverser::AppendPoint(std::int32_t p) {
    // A route visits each point at most once; the table never holds more.
    if (routeLength < 0 || static_cast<std::size_t>(routeLength) >= route.size()) return;
    route[static_cast<std::size_t>(routeLength++)] = p;
}

// Point i is stored here because AppendRoute adds only the points after it. A next hop of -2 means
// there is no way from i to j and leaves the route empty.
void PathStateMachineTraverser::MakeRoute(std::int32_t i, std::int32_t j) {
    routeLength = 0;
    if (!routeMachine || routeMachine->GetNextHop(i, j) == -2) return;
    AppendPoint(i);
    AppendRoute(i, j);
}

void PathStateMachineTraverser::AppendRoute(std::int32_t i, std::int32_t j) {
    // Zero-length edges can make the hop table circle. A real route of n
    // points takes fewer than 2n steps to unfold; the budget ends any other.
    int budget = 8 * GetPointCount() + 16;
    AppendRouteAt(i, j, budget);
}

// Next hop k splits the path into i to k, unfolded by the recursive call, and k to j, handled by
// the loop; -1 marks a direct step. If the hop from 0 to 3 is 2, and 0 to 2 and 2 to 3 are direct,
// the call appends 2 and then 3, which after MakeRoute's first entry gives 0, 2, 3.
void PathStateMachineTraverser::AppendRouteAt(std::int32_t i, std::int32_t j, int& budget) {
    if (!routeMachine) return;
    const std::int32_t n = routeMachine->GetPointCount();
    while (i >= 0 && j >= 0 && i < n && j < n) {
        // The budget is passed by reference, so all levels of the recursion draw on one count and
        // both depth and total work stay bounded.
        if (--budget < 0 || static_cast<std::size_t>(routeLength) >= route.size()) return;
        const std::int32_t k = routeMachine->GetNextHop(i, j);
        if (k == -2) return;
        if (k == -1) {
            // With i equal to j the point is already in the route, and adding it again would
            // duplicate it.
            if (i != j) AppendPoint(j);
            return;
        }
        AppendRouteAt(i, k, budget);
        i = k;
    }
}

// An s that is not a point is ignored and leaves the present route running. Otherwise the old plan
// is wiped before the new one is made, so a failed plan ends with following at 0.
void PathStateMachineTraverser::GoToStation(std::int32_t s) {
    if (!routeMachine || routeMachine->GetPointCount() == 0) return;
    const std::int32_t n = routeMachine->GetPointCount();
    if (s < 0 || s >= n) return;
    following = 0;
    std::fill(routeFlags.begin(), routeFlags.end(), 0);
    std::fill(route.begin(), route.end(), -1);
    routeLength = 0;
    if (currentState >= 0 && currentState < n) {
        MakeRoute(currentState, s);
    } else if (const State* state = routeMachine->GetState(currentState)) {
        // Between stations the route has to start at a point the sprite can reach from its way: a
        // is reached by a transition of the way itself, b through a further way. If several
        // transitions qualify, the last one found counts.
        std::int32_t a = -1, b = -1;
        for (const Transition& t : state->transitions) {
            if (t.target >= 0 && t.target < n) {
                a = t.target;
            } else if (const State* way = routeMachine->GetState(t.target)) {
                for (const Transition& u : way->transitions)
                    if (u.target >= 0 && u.target < n) {
                        b = u.target;
                        break;
                    }
            }
        }
        // The start nearer to s wins, and a tie goes to a: with distances 120 and 80 the route
        // starts at b. A missing or unreachable start costs 100000, so it loses to any start with
        // a smaller distance.
        auto cost = [&](std::int32_t c) {
            if (c < 0) return std::int64_t{100000};
            const std::int32_t d = routeMachine->GetDistance(c, s);
            return d == -1 ? std::int64_t{100000} : std::int64_t{d};
        };
        if (a >= 0 || b >= 0) MakeRoute(cost(a) <= cost(b) ? a : b, s);
    }
    // A route that is empty or starts with -1 has no start to follow.
    if (routeLength > 0 && route[0] >= 0) following = 1;
}

// Rebuilds the flags from the current state on each call, so at most one point is flagged. At
// station 2 on the route 0, 2, 3 it looks for a way out of 2 that leads to 3 and sets flag 3,
// which lets the kind-1 transition with path parameter 3 hold.
void PathStateMachineTraverser::AdvanceRoute() {
    std::fill(routeFlags.begin(), routeFlags.end(), 0);
    if (!routeMachine) return;
    const std::int32_t n = routeMachine->GetPointCount();
    std::int32_t at = -1;
    for (std::int32_t p = 0; p < routeLength; ++p)
        if (route[static_cast<std::size_t>(p)] == currentState) {
            at = p;
            break;
        }
    // A state that is not on the route leaves all flags at 0 but does not end the following.
    if (at < 0) return;
    if (at + 1 >= routeLength || route[static_cast<std::size_t>(at + 1)] == -1) {
        StopFollowing();
        return;
    }
    const std::int32_t next = route[static_cast<std::size_t>(at + 1)];
    const State* station = routeMachine->GetState(currentState);
    if (!station || next < 0 || next >= n) return;
    for (const Transition& t : station->transitions) {
        // Targets below n are points; only ways are searched for the next station.
        if (t.target < n) continue;
        const State* way = routeMachine->GetState(t.target);
        if (!way) continue;
        for (const Transition& u : way->transitions)
            if (u.target == next) {
                routeFlags[static_cast<std::size_t>(next)] = 1;
                return;
            }
    }
}

// Decides whether a sprite on a way should turn round to reach the start of its route. On a way
// towards 1 with a reverse way to 0, the route 0, 2 gives true, while the route 0, 1 gives false
// because the sprite is already heading for its second point.
bool PathStateMachineTraverser::IsRouteDecision() const {
    if (!routeMachine) return false;
    const std::int32_t n = routeMachine->GetPointCount();
    const State* state = routeMachine->GetState(currentState);
    if (!state) return false;
    const std::int32_t first = route.empty() ? -1 : route[0];
    const std::int32_t second = route.size() < 2 ? -1 : route[1];
    bool leadsToFirst = false;
    for (const Transition& t : state->transitions) {
        // This returns at once, so a direct transition to the second point overrules a way back
        // found earlier in the list.
        if (second != -1 && t.target == second) return false;
        if (t.target < n) continue;
        const State* way = routeMachine->GetState(t.target);
        if (!way) continue;
        for (const Transition& u : way->transitions)
            if (u.target >= 0 && u.target < n) {
                if (u.target == first && first != -1) leadsToFirst = true;
                break;
            }
    }
    return leadsToFirst;
}

// Half the speed is added because a sprite moving straight through the point in steps of that
// length comes within half a step of it. At speed 4 and tolerance 2 the distance must be below 4
// pixels; exactly 4 does not count.
bool PathStationReached(const PathStateMachineTraverser& traverser, const ScriptedSprite& sprite, std::int32_t point,
                        std::int32_t tolerance) {
    const PathStateMachine* m = traverser.routeMachine;
    if (!m || !m->HasPoint(point)) return false;
    const double dx = static_cast<double>(m->GetPointX(point)) - sprite.GetReferenceX();
    const double dy = static_cast<double>(m->GetPointY(point)) - sprite.GetReferenceY();
    return std::sqrt(dx * dx + dy * dy) < static_cast<double>(sprite.GetSpeed()) * 0.5 + tolerance;
}

bool PathKeyCondition(const PathStateMachineTraverser& traverser, const ScriptedSprite& sprite,
                      std::int32_t pathParameter, std::uint8_t key, std::uint8_t always) {
    // While a route is followed the keys are ignored, so held keys cannot pull the sprite off its
    // plan.
    if (traverser.following) return traverser.GetRouteFlag(pathParameter);
    return key == 255 ? always != 0 : IsPathKeyDown(sprite, key);
}

bool PathRouteDecision(const PathStateMachineTraverser& traverser, const ScriptedSprite& sprite, std::uint8_t key,
                       std::uint8_t always) {
    if (traverser.following) return traverser.IsRouteDecision();
    return key == 255 ? always != 0 : IsPathKeyDown(sprite, key);
}

// The station action runs in each update spent there, but the stop applies only on a plain entry:
// a transition with reenter set gives entered 2 and lets the sprite keep its direction.
void PathArrive(PathStateMachineTraverser& traverser, std::uint32_t entered, ScriptedSprite& sprite,
                std::uint8_t flag) {
    if (traverser.following) traverser.AdvanceRoute();
    if (entered == 1 && flag) sprite.SetDirection(0, 0, 0);
}

void PathMoveToward(const PathStateMachineTraverser& traverser, ScriptedSprite& sprite, std::int32_t targetPoint,
                    std::uint8_t key, std::uint32_t smoothFactor, std::uint8_t flag) {
    const PathStateMachine* m = traverser.routeMachine;
    if (!m || !m->HasPoint(targetPoint)) return;
    sprite.SetDirection(m->GetPointX(targetPoint) - sprite.GetReferenceX(),
                        m->GetPointY(targetPoint) - sprite.GetReferenceY(), smoothFactor);
    // With flag set the sprite moves only while the key is held. Following a route or having no
    // key (255) exempts it, since no key press is then expected.
    if (flag && !traverser.following && key != 255 && !IsPathKeyDown(sprite, key)) sprite.SetDirection(0, 0, 0);
}

bool PathStateMachineTraverser::TransitionHolds(const Transition& t, ScriptedSprite* sprite, node* owner) {
    switch (t.kind) {
        case -1:
            // Only the low byte of the result counts, so 0x100 is false.
            if (t.condition) return (static_cast<unsigned>(t.condition(owner)) & 0xFFu) != 0;
            return t.always == 1;
        case 0:
            // The target state index doubles as the point index, which works because the first
            // states are the points.
            return sprite && PathStationReached(*this, *sprite, t.target, t.parameter);
        case 1:
            return sprite && PathKeyCondition(*this, *sprite, t.pathParameter, t.key, t.always);
        case 2:
            return sprite && PathRouteDecision(*this, *sprite, t.key, t.always);
        default:
            return false;
    }
}

void PathStateMachineTraverser::Update(node* owner) {
    if (!machine || machine->GetStateCount() == 0) return;
    const State* state = machine->GetState(currentState);
    if (!state) return;
    ScriptedSprite* sprite = dynamic_cast<ScriptedSprite*>(owner);
    // A condition is game code that can act on this traverser. If generation has changed after the
    // call, the update ends before it uses the transition or state it was holding.
    const std::uint32_t start = generation;
    // The first update skips the transitions so that the starting state's action runs at least
    // once before the state can be left.
    if (firstStep) {
        firstStep = 0;
    } else {
        for (const Transition& t : state->transitions) {
            const bool holds = TransitionHolds(t, sprite, owner);
            if (generation != start) return;
            // A transition that holds but names no state is passed over, and the later ones still
            // get their turn.
            if (!holds || !machine->HasState(t.target)) continue;
            currentState = t.target;
            entered = t.reenter ? 2 : 1;
            break;
        }
        state = machine->GetState(currentState);
    }
    switch (state->action) {
        case -1:
            // A true result ends the update here, leaving entered as it is.
            if (CallStateFunction(state->function, owner)) return;
            break;
        case 0:
            if (sprite) PathArrive(*this, entered, *sprite, state->flag);
            break;
        case 1:
            if (sprite) PathMoveToward(*this, *sprite, state->targetPoint, state->key, state->smoothFactor, state->flag);
            break;
        default:
            break;
    }
    // The entry is reported to one action only; later updates in the same state see 0.
    entered = 0;
}

std::int32_t PathStateMachineTraverser::FindPathMachineIndex(const PathStateMachine* m) {
    if (!m) return -1;
    // The bound is the last valid index, not a count, so it is included.
    for (std::int32_t i = 0; i <= PathStateMachineLastIndex; ++i)
        if (GetPathStateMachine(i) == m) return i;
    return -1;
}

// Load reads the fields in exactly this order and with these widths, so a change here needs the
// same change there.
void PathStateMachineTraverser::Save(Stream& stream) const {
    stream.WriteI32(FindPathMachineIndex(routeMachine == machine ? routeMachine : nullptr));
    stream.WriteU32(static_cast<std::uint32_t>(currentState));
    stream.WriteU32(entered);
    stream.WriteU8(firstStep);
    stream.WriteU8(following);
    stream.WriteU32(static_cast<std::uint32_t>(routeLength));
    stream.WriteU32(static_cast<std::uint32_t>(route.size()));
    for (std::int32_t p : route) stream.WriteI32(p);
    stream.WriteU32(static_cast<std::uint32_t>(routeFlags.size()));
    for (std::uint8_t f : routeFlags) stream.WriteU8(f);
    stream.WriteI32(FindPathMachineIndex(routeMachine));
    stream.WriteU8(enabled);
}

void PathStateMachineTraverser::Load(Stream& stream) {
    // The machine and route are dropped first, so a short or rejected record leaves a traverser
    // whose Update does nothing.
    machine = nullptr;
    routeMachine = nullptr;
    route.clear();
    routeFlags.clear();
    routeLength = 0;
    following = 0;
    std::int32_t index = -1, routeIndex = -1;
    std::uint32_t state = 0, enteredValue = 0, length = 0;
    bool first = false, follow = false;
    if (!(stream.ReadI32(&index) && stream.ReadU32(&state) && stream.ReadU32(&enteredValue) &&
          stream.ReadBool(&first) && stream.ReadBool(&follow) && stream.ReadU32(&length)))
        return;
    std::vector<std::int32_t> readRoute(stream.ReadCount(4));
    for (auto& p : readRoute) stream.ReadI32(&p);
    std::vector<std::uint8_t> readFlags(stream.ReadCount(1));
    for (auto& f : readFlags) stream.ReadU8(&f);
    std::uint8_t on = 1;
    if (!(stream.ReadI32(&routeIndex) && stream.ReadU8(&on))) return;

    // The record must fit: table indices (or -1), one machine for states and
    // route, a state of it, route points of it.
    PathStateMachine* m = GetPathStateMachine(index);
    PathStateMachine* rm = GetPathStateMachine(routeIndex);
    if ((index != -1 && !m) || (routeIndex != -1 && !rm) || m != rm) return stream.MarkFailed();
    if (state > 0x7FFFFFFFu || enteredValue > 2) return stream.MarkFailed();
    // A machine without states accepts any state number, since Update returns before using it.
    if (m && m->GetStateCount() > 0 && !m->HasState(static_cast<std::int32_t>(state))) return stream.MarkFailed();
    const std::uint32_t n = m ? static_cast<std::uint32_t>(m->GetPointCount()) : 0;
    if (length > n) return stream.MarkFailed();
    // The tables are fitted to the machine's point count, whatever sizes the record had, because
    // other methods index them by point.
    readRoute.resize(n, -1);
    readFlags.resize(n, 0);
    for (std::int32_t p : readRoute)
        if (p < -1 || p >= static_cast<std::int32_t>(n)) return stream.MarkFailed();

    // The members are set only after the last check, so a rejected record is never partly taken
    // over.
    machine = m;
    routeMachine = rm;
    currentState = static_cast<std::int32_t>(state);
    entered = enteredValue;
    firstStep = first ? 1 : 0;
    following = follow ? 1 : 0;
    routeLength = static_cast<std::int32_t>(length);
    route = std::move(readRoute);
    routeFlags = std::move(readFlags);
    enabled = on;
}
