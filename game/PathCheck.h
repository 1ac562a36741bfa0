#pragma once
// The path check: the probe "antihax" walks the board with the monsters'
// walker before the first wave, between two waves and after the last. A
// probe that leaves at the bottom passes the check; one still on the board
// when its time runs out ends the game on "End_Game_Hax" with -5000.
//
// Two counters time a check: the sign's local variable 0 counts the updates
// since the check began (a check between waves lasts at least kMinimumCheck
// updates), the probe's local variable 0 the updates it has walked. Both rise
// after the transitions were tested, so a test in update n + 1 reads n.
#include <cstdint>

class node;

namespace controller {

// Updates a check other than the final one lasts at least.
inline constexpr std::int32_t kMinimumCheck = 180;

// State bodies, called with the entered flag.
void FirstPathCheck(std::int32_t entered);
// After wave k (1 to 9): the sign shows the next wave's number.
void PathCheckAfterWave(std::int32_t wave, std::int32_t entered);
void FinalPathCheck(std::int32_t entered);
void PathCheckFailed(std::int32_t entered);

// Conditions.
bool ProbeGone();
bool ProbeStuck(std::int32_t limit);
bool ProbeInactive();

}  // namespace controller
