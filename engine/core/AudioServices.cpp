#include "engine/core/AudioServices.h"

namespace {
AudioServices& NullAudio() {
    static AudioServices null;
    return null;
}
AudioServices* installed = nullptr;
}  // namespace

AudioServices& Audio() { return installed ? *installed : NullAudio(); }
void SetAudioServices(AudioServices* services) { installed = services; }
