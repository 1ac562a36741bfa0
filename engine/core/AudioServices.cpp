/*
 * Chooses the audio service callers get: the installed one, else the default, else a silent static
 * one created on first use.
 */
#include "engine/core/AudioServices.h"

namespace {
AudioServices& NullAudio() {
    static AudioServices null;
    return null;
}
AudioServices* installed = nullptr;
AudioServices* fallback = nullptr;
}  // namespace

AudioServices& Audio() {
    if (installed) return *installed;
    return fallback ? *fallback : NullAudio();
}
void SetAudioServices(AudioServices* services) { installed = services; }
void SetDefaultAudioServices(AudioServices* services) { fallback = services; }
