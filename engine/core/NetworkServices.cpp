/*
 * Keeps one unowned pointer to the session service; while it is null, callers share a do-nothing
 * object.
 */
#include "engine/core/NetworkServices.h"

namespace {
NetworkServices& NullNetwork() {
    static NetworkServices null;
    return null;
}
NetworkServices* installed = nullptr;
}  // namespace

NetworkServices& Network() { return installed ? *installed : NullNetwork(); }
void SetNetworkServices(NetworkServices* services) { installed = services; }
