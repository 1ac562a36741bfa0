// The single-board walkers: state machine 2, which every monster and the path
// probe carry, and the four variants 0, 1, 5 and 6 that the game file holds
// and no object carries. The variants steer by the combined ray test, so
// every active sprite, monsters included, is in their way; state machine 2
// only minds built towers and the board's walls, so monsters pass through
// one another.
#include "game/GameTables.h"
#include "game/MonsterWalker.h"

namespace walker {

namespace {

// Only these three names count as towers for TowerAhead and PathBlocked; a tower sprite with
// another name would not stop a walker of state machine 2.
constexpr const char* kTowerNames[] = {"sphere_tower_general", "slow_tower_general", "range_tower_general"};

}  // namespace

// Up to three ray tests, one per name, stopping at the first hit. Since each test is given a name,
// other monsters on the ray are not reported.
bool TowerAhead(Sprite& walker, std::uint32_t direction, std::uint32_t distance) {
    for (const char* name : kTowerNames)
        if (walker.RayTestSprites(direction, distance, name)) return true;
    return false;
}

// The map is tested only when no tower was hit.
bool PathBlocked(Sprite& walker, std::uint32_t direction, std::uint32_t distance) {
    return TowerAhead(walker, direction, distance) || walker.RayTestMap(direction, distance, -1);
}

// Each Free test is the exact negation of its Blocked partner, so for the same direction and
// distance one of the two holds. kAnySpriteAhead leaves the map out, so a wall alone does not
// satisfy it. A test value outside the enum falls through to false, and the whole condition then
// fails.
bool Holds(Sprite& walker, const Look& look) {
    switch (look.test) {
        case Look::kPathFree: return !PathBlocked(walker, look.direction, look.distance);
        case Look::kPathBlocked: return PathBlocked(walker, look.direction, look.distance);
        case Look::kTowerAhead: return TowerAhead(walker, look.direction, look.distance);
        case Look::kAnyFree: return !walker.RayTest(look.direction, look.distance, 2);
        case Look::kAnyBlocked: return walker.RayTest(look.direction, look.distance, 2);
        case Look::kAnySpriteAhead: return walker.RayTestSprites(look.direction, look.distance, nullptr) != nullptr;
    }
    return false;
}

// Moves first, then turns. A step with dy sets both coordinates at once, one with only dx touches
// x alone, and a zero step leaves the position as it is. Slot 43, Jump(16, -20, kRight), takes a
// monster at (100, 200) to (116, 180) and points it along (1, 0).
void Enter(Sprite& walker, const Step& step) {
    // A jump, not a one-frame move.
    if (step.dy != 0)
        walker.SetPosition(walker.GetX() + static_cast<float>(step.dx), walker.GetY() + static_cast<float>(step.dy));
    else if (step.dx != 0)
        walker.SetX(walker.GetX() + static_cast<float>(step.dx));
    // Rows stand in the order right, left, down, up and are picked by the direction's number, so
    // the direction constants must run from 0 to 3 in that order. Y grows downwards, hence +1 for
    // down and negative dy for upward hops.
    static constexpr float kUnit[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    walker.SetDirection(kUnit[step.direction][0], kUnit[step.direction][1], 0);
}

namespace {

// Slot serves both as the table index and as the template argument, so the two cannot drift apart.
template <int Slot, Step S>
void State() {
    SetStateFunction(Slot, &WalkerState<Slot, S>);
}

// The looks keep their written order, and WalkerCondition joins them with "and". With no looks at
// all the condition would hold for any sprite owner.
template <int Slot, Look... Looks>
void Condition() {
    SetConditionFunction(Slot, &WalkerCondition<Slot, Looks...>);
}

// These helpers must stay constexpr, because their results are used as template arguments. Face
// has no offset, so entering such a state only turns the walker.
constexpr Step Face(std::uint32_t direction) { return Step{0, 0, direction}; }
constexpr Step Jump(std::int32_t dx, std::int32_t dy, std::uint32_t direction) { return Step{dx, dy, direction}; }
// Free, Blocked and Tower see only built towers and, for the first two, the map; the Any helpers
// below see every other active sprite as well.
constexpr Look Free(std::uint32_t d, std::uint32_t n) { return Look{Look::kPathFree, d, n}; }
constexpr Look Blocked(std::uint32_t d, std::uint32_t n) { return Look{Look::kPathBlocked, d, n}; }
constexpr Look Tower(std::uint32_t d, std::uint32_t n) { return Look{Look::kTowerAhead, d, n}; }
constexpr Look AnyFree(std::uint32_t d, std::uint32_t n) { return Look{Look::kAnyFree, d, n}; }
constexpr Look AnyBlocked(std::uint32_t d, std::uint32_t n) { return Look{Look::kAnyBlocked, d, n}; }
constexpr Look AnySprite(std::uint32_t d, std::uint32_t n) { return Look{Look::kAnySpriteAhead, d, n}; }

// State machine 0: seven states, no hops.
void FillVariant0() {
    State<0, Face(kUp)>();             // ClimbOnLeft
    State<1, Face(kDown)>();           // WalkDown
    State<2, Face(kLeft)>();           // WalkLeft
    State<3, Face(kRight)>();          // WalkRight
    // A sidestep of 3 pixels to the left before heading down; as dy is 0, only x is written.
    State<4, Jump(-3, 0, kDown)>();    // DownFromLeft
    State<5, Jump(3, 0, kDown)>();     // DownFromRight
    State<6, Face(kUp)>();             // ClimbOnRight
    Condition<7, AnyFree(kDown, 10)>();
    // Needs something below and a sprite to the right. A map wall on the right does not count,
    // which sets this pair apart from slots 17 and 18.
    Condition<8, AnyBlocked(kDown, 10), AnySprite(kRight, 10)>();
    Condition<9, AnyBlocked(kDown, 10), AnySprite(kLeft, 10)>();
    Condition<10, AnyBlocked(kDown, 10)>();
    Condition<11, AnyFree(kLeft, 10)>();
    Condition<12, AnyBlocked(kDown, 10), AnyFree(kRight, 25)>();
    Condition<13, AnyBlocked(kDown, 10), AnyFree(kLeft, 25)>();
    Condition<14, AnyBlocked(kDown, 10)>();
    Condition<15, AnyFree(kRight, 10)>();
    Condition<16, AnyBlocked(kDown, 10)>();
    Condition<17, AnyBlocked(kRight, 5)>();
    Condition<18, AnyBlocked(kLeft, 10)>();
    Condition<19, AnyFree(kDown, 10)>();
}

// State machine 1: looks one pixel ahead; uneven hops.
void FillVariant1() {
    // The hops differ in both axes: this one goes 15 across and 10 up, the one to the left 15
    // across and 18 up.
    State<20, Jump(15, -10, kRight)>();  // HopRight
    State<21, Face(kUp)>();              // ClimbOnLeft
    State<22, Jump(-15, -18, kLeft)>();  // HopLeft
    State<23, Face(kDown)>();            // WalkDown
    State<24, Face(kLeft)>();            // WalkLeft
    State<25, Face(kRight)>();           // WalkRight
    State<26, Jump(-3, 0, kDown)>();     // DownFromLeft
    State<27, Jump(3, 0, kDown)>();      // DownFromRight
    State<28, Face(kUp)>();              // ClimbOnRight
    Condition<29, AnyFree(kRight, 1)>();
    Condition<30, AnyFree(kLeft, 1)>();
    Condition<31, AnyFree(kDown, 10)>();
    Condition<32, AnyBlocked(kDown, 1), AnySprite(kRight, 1)>();
    Condition<33, AnyBlocked(kDown, 1), AnySprite(kLeft, 1)>();
    Condition<34, AnyBlocked(kDown, 1)>();
    Condition<35, AnyBlocked(kDown, 1), AnyFree(kRight, 1)>();
    Condition<36, AnyBlocked(kDown, 1), AnyFree(kLeft, 1)>();
    Condition<37, AnyBlocked(kDown, 1)>();
    Condition<38, AnyBlocked(kDown, 5)>();
    Condition<39, AnyBlocked(kRight, 1)>();
    Condition<40, AnyBlocked(kLeft, 1)>();
    Condition<41, AnyFree(kDown, 10)>();
}

// State machine 2, MonsterWalker.
void FillMonsterWalker() {
    // Slots 42 to 50 are the states, 51 to 65 the conditions. Both climbs do the same on entry,
    // yet each keeps its own slot.
    State<42, Face(kUp)>();              // ClimbOnLeft
    State<43, Jump(16, -20, kRight)>();  // HopRight
    State<44, Jump(-16, -20, kLeft)>();  // HopLeft
    State<45, Face(kDown)>();            // WalkDown
    State<46, Face(kLeft)>();            // WalkLeft
    State<47, Face(kRight)>();           // WalkRight
    State<48, Jump(-5, 0, kDown)>();     // DownFromLeft
    State<49, Jump(5, 0, kDown)>();      // DownFromRight
    State<50, Face(kUp)>();              // ClimbOnRight
    Condition<51, Free(kLeft, 15)>();
    Condition<52, Free(kRight, 15)>();
    Condition<53, Free(kDown, 10)>();
    // The tower look comes first, so the ground is tested only when a tower stands within 10
    // pixels on that side. A wall there does not satisfy it.
    Condition<54, Tower(kLeft, 10), Blocked(kDown, 10)>();
    Condition<55, Tower(kRight, 10), Blocked(kDown, 10)>();
    Condition<56, Blocked(kDown, 10)>();
    // This and the next condition exclude each other: one wants the right free and the left
    // blocked, the other the reverse. With a tower 20 pixels to the left and nothing within 30 to
    // the right, slot 57 holds and 58 fails at its second look. If both sides are free, or both
    // blocked, neither holds.
    Condition<57, Blocked(kDown, 10), Free(kRight, 30), Blocked(kLeft, 30)>();
    Condition<58, Blocked(kDown, 10), Blocked(kRight, 30), Free(kLeft, 30)>();
    Condition<59, Blocked(kDown, 10)>();
    Condition<60, Blocked(kUp, 16)>();
    Condition<61, Blocked(kUp, 16)>();
    Condition<62, Blocked(kDown, 10)>();
    Condition<63, Blocked(kLeft, 10)>();
    Condition<64, Blocked(kRight, 10)>();
    Condition<65, Free(kDown, 10)>();
}

// State machine 5: MonsterWalker's design with 20-pixel hops.
void FillVariant5() {
    State<114, Jump(20, -20, kRight)>();  // HopRight
    State<115, Face(kUp)>();              // ClimbOnLeft
    State<116, Jump(-20, -20, kLeft)>();  // HopLeft
    State<117, Face(kDown)>();            // WalkDown
    State<118, Face(kLeft)>();            // WalkLeft
    State<119, Face(kRight)>();           // WalkRight
    State<120, Jump(-3, 0, kDown)>();     // DownFromLeft
    State<121, Jump(3, 0, kDown)>();      // DownFromRight
    State<122, Face(kUp)>();              // ClimbOnRight
    Condition<123, AnyFree(kRight, 15)>();
    Condition<124, AnyFree(kLeft, 15)>();
    Condition<125, AnyFree(kDown, 10)>();
    Condition<126, AnyBlocked(kDown, 10), AnySprite(kRight, 10)>();
    Condition<127, AnyBlocked(kDown, 10), AnySprite(kLeft, 10)>();
    Condition<128, AnyBlocked(kDown, 10)>();
    // Here the left-free case comes first: 129 corresponds to slot 58 and 130 to slot 57, the
    // other way round from state machine 2. Another monster within 30 pixels also counts as
    // blocking a side.
    Condition<129, AnyBlocked(kDown, 10), AnyBlocked(kRight, 30), AnyFree(kLeft, 30)>();
    Condition<130, AnyBlocked(kDown, 10), AnyBlocked(kLeft, 30), AnyFree(kRight, 30)>();
    Condition<131, AnyBlocked(kUp, 16)>();
    Condition<132, AnyBlocked(kUp, 16)>();
    Condition<133, AnyBlocked(kDown, 10)>();
    Condition<134, AnyBlocked(kDown, 10)>();
    Condition<135, AnyBlocked(kRight, 10)>();
    Condition<136, AnyBlocked(kLeft, 10)>();
    Condition<137, AnyFree(kDown, 10)>();
}

// State machine 6: as 5 with 17-pixel hops and no way out of a climb.
void FillVariant6() {
    State<138, Jump(16, -17, kRight)>();  // HopRight
    State<139, Face(kUp)>();              // ClimbOnLeft
    State<140, Jump(-16, -17, kLeft)>();  // HopLeft
    State<141, Face(kDown)>();            // WalkDown
    State<142, Face(kLeft)>();            // WalkLeft
    State<143, Face(kRight)>();           // WalkRight
    State<144, Jump(-3, 0, kDown)>();     // DownFromLeft
    State<145, Jump(3, 0, kDown)>();      // DownFromRight
    State<146, Face(kUp)>();              // ClimbOnRight
    Condition<147, AnyFree(kRight, 10)>();
    Condition<148, AnyFree(kLeft, 10)>();
    Condition<149, AnyFree(kDown, 10)>();
    Condition<150, AnyBlocked(kDown, 10), AnySprite(kRight, 10)>();
    Condition<151, AnyBlocked(kDown, 10), AnySprite(kLeft, 10)>();
    Condition<152, AnyBlocked(kDown, 10)>();
    Condition<153, AnyBlocked(kDown, 10), AnyBlocked(kRight, 30), AnyFree(kLeft, 30)>();
    Condition<154, AnyBlocked(kDown, 10), AnyBlocked(kLeft, 30), AnyFree(kRight, 30)>();
    // Both look down, where slots 131 and 132 of state machine 5 look up; none of this machine's
    // conditions looks up.
    Condition<155, AnyBlocked(kDown, 10)>();
    Condition<156, AnyBlocked(kDown, 10)>();
    Condition<157, AnyBlocked(kRight, 10)>();
    Condition<158, AnyBlocked(kLeft, 10)>();
    Condition<159, AnyFree(kDown, 10)>();
}

// The five slot ranges, 0 to 19, 20 to 41, 42 to 65, 114 to 137 and 138 to 159, do not overlap, so
// the order of these calls does not matter. A new walker needs slots outside them, or it would
// replace an entry set here.
void FillWalkers() {
    FillVariant0();
    FillVariant1();
    FillMonsterWalker();
    FillVariant5();
    FillVariant6();
}

const GameTableFillerRegistration registration(&FillWalkers);

}  // namespace

}  // namespace walker
