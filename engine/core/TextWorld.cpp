/*
 * Keeps one borrowed world pointer and falls back to a shared default without one.
 */
#include "engine/core/TextWorld.h"

namespace {
TextWorld& NullWorld() {
    static TextWorld null;
    return null;
}
TextWorld* installed = nullptr;
}  // namespace

TextWorld& GetTextWorld() { return installed ? *installed : NullWorld(); }
void SetTextWorld(TextWorld* world) { installed = world; }
