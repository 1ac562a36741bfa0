#pragma once
// What the audio fuzz targets share: the headless sound output on a fake
// clock, fatal errors that throw, and a run of the mixer that moves time on
// with a refill step of every stream between its parts.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/StreamedSound.h"
#include "engine/core/Stream.h"
#include "engine/platform/AudioDevice.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FatalSink.h"
#include "engine/platform/headless/HeadlessAudio.h"

namespace fuzz_audio {

inline platform::HeadlessAudio& Output() {
    static platform::HeadlessAudio* audio = [] {
        platform::SetFatalHandler(platform::ThrowingFatalHandler);
        static platform::FakeClock clock;
        platform::SetClock(&clock);
        auto device = std::make_unique<platform::HeadlessAudio>();
        device->keepFrames = 8192;
        platform::HeadlessAudio* raw = device.get();
        platform::SetAudioDevice(std::move(device));
        raw->Open();
        return raw;
    }();
    return *audio;
}

// Mixes `steps` stretches of `frames` output frames, refilling the streams after each.
inline void Run(std::initializer_list<StreamedSound*> streams, int steps, std::uint32_t frames) {
    for (int i = 0; i < steps; ++i) {
        Output().MixFrames(frames);
        for (StreamedSound* s : streams)
            if (s) s->Update();
    }
}

// The object's record, written through a file stream.
inline std::vector<std::uint8_t> Record(const node& object, const char* path) {
    {
        Stream s(path, 1);
        object.Save(s);
        s.Close();
    }
    std::vector<std::uint8_t> bytes;
    if (std::FILE* f = std::fopen(path, "rb")) {
        std::uint8_t chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(f);
    }
    return bytes;
}

// The record loaded into a new object of type T, saved again: the same bytes.
template <class T>
void ExpectRoundTrip(const std::vector<std::uint8_t>& record, const char* path) {
    T loaded;
    auto in = Stream::FromMemory(record.data(), static_cast<std::uint32_t>(record.size()));
    loaded.Load(*in);
    if (in->Failed()) std::abort();  // a record we wrote reads whole
    if (Record(loaded, path) != record) std::abort();
}

// A temporary file for records, one per process (in memory where the
// system has a memory file system), removed at exit.
inline const char* RecordPath() {
    static std::string path = [] {
        std::string pattern = (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
        pattern += "/quorvel-fuzz-audio-XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd >= 0) ::close(fd);
        std::atexit([] { std::remove(RecordPath()); });
        return pattern;
    }();
    return path.c_str();
}

// Moves a stream's play cursor into its other half, as a second of play
// would, and runs its refill step: the refills without the second of mixing.
inline void AdvanceHalf(StreamedSound& s) {
    platform::AudioMixer& mixer = Output().Mixer();
    std::uint32_t cursor = 0;
    if (!s.HasBuffer() || !mixer.GetPosition(s.GetBufferId(), &cursor, nullptr)) return;
    const std::uint32_t half = s.GetHalfSize();
    mixer.SetPosition(s.GetBufferId(), cursor < half ? half + (cursor % half) : cursor % half);
    s.Update();
}

}  // namespace fuzz_audio
