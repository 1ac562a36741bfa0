#pragma once
// The game's accessor of a sprite's local variables.
#include <cstdint>

class node;
class Variable;

struct VariableArray {
    // Local variable i of the sprite. An index the sprite does not have, or
    // an owner that is no sprite, gives a scratch variable holding 0, so a
    // carrier with too few variables cannot take the game down.
    static Variable& At(node* sprite, std::int32_t i);
};
