/*
 * Hands out the installed input host, or a default one whose viewport position comes from the
 * sprite world.
 */
#include "engine/frame/InputHost.h"

#include "engine/world/SpriteWorld.h"

float InputHost::ViewportX() const { return GetSpriteWorld().ViewportX(); }
float InputHost::ViewportY() const { return GetSpriteWorld().ViewportY(); }

namespace {
InputHost defaultHost;
InputHost* installed = nullptr;
}  // namespace

InputHost& GetInputHost() { return installed ? *installed : defaultHost; }
// Null restores the default; the host stays the caller's to free.
void SetInputHost(InputHost* host) { installed = host; }
