/*
 * Resolves a sprite's local variable by index, with one shared fallback.
 */
#include "game/VariableArray.h"

#include "engine/core/Variable.h"
#include "engine/world/Sprite.h"

Variable& VariableArray::At(node* owner, std::int32_t i) {
    if (auto* sprite = dynamic_cast<Sprite*>(owner))
        if (Variable* v = sprite->GetVariable(i)) return *v;
    static Variable scratch;
    // Reset per call, since an earlier caller may have written to it.
    scratch.SetInt(0);
    return scratch;
}
