#include "engine/frame/InputHost.h"

namespace {
InputHost defaultHost;
InputHost* installed = nullptr;
}  // namespace

InputHost& GetInputHost() { return installed ? *installed : defaultHost; }
void SetInputHost(InputHost* host) { installed = host; }
