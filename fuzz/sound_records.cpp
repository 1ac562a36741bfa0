// Save records of the level's sound objects: the first byte picks a Sound,
// a StreamedSound or a MidiFile, the rest is its record, over WAVE and MIDI
// resources of the target's own. A record that loads plays, is saved, and
// that save loads and saves to the same bytes; any other fails the stream.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/audio/MidiFile.h"
#include "engine/audio/Sound.h"
#include "engine/platform/ResourcePack.h"
#include "fuzz/FuzzAudio.h"

namespace {

void RegisterSources() {
    static const bool done = [] {
        // 0.2 s of 8-bit mono at 22,050 Hz, and two beats of a piano.
        std::vector<std::uint8_t> wave = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                          16, 0, 0, 0, 1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x22, 0x56, 0, 0, 1, 0, 8, 0,
                                          'd', 'a', 't', 'a', 0x3A, 0x11, 0, 0};
        for (int i = 0; i < 0x113A; ++i) wave.push_back(static_cast<std::uint8_t>(128 + (i * 7) % 101 - 50));
        const std::uint32_t riff = static_cast<std::uint32_t>(wave.size() - 8);
        for (int i = 0; i < 4; ++i) wave[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
        platform::RegisterResource("WAVE", "CLIP", wave);
        const std::vector<std::uint8_t> track = {0, 0xC0, 0, 0, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0, 0, 0x90,
                                                 64, 100, 0x83, 0x60, 0x80, 64, 0, 0, 0xFF, 0x2F, 0};
        std::vector<std::uint8_t> midi = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xE0, 'M', 'T', 'r', 'k',
                                          0, 0, 0, static_cast<std::uint8_t>(track.size())};
        midi.insert(midi.end(), track.begin(), track.end());
        platform::RegisterResource("midi", "TUNE", midi);
        return true;
    }();
    (void)done;
}

template <class T>
void LoadPlaySave(const std::uint8_t* data, std::size_t size) {
    using namespace fuzz_audio;
    auto object = std::make_unique<T>();
    auto in = Stream::FromMemory(data, static_cast<std::uint32_t>(size));
    object->Load(*in);
    if (in->Failed()) return;
    if constexpr (std::is_same_v<T, MidiFile>) {
        object->Play();
        Run({}, 1, 1024);
        object->Pause();
    } else if constexpr (std::is_same_v<T, StreamedSound>) {
        object->Play();
        Run({object.get()}, 1, 512);
        AdvanceHalf(*object);
    } else {
        object->Play();
        Run({}, 1, 512);
    }
    ExpectRoundTrip<T>(Record(*object, RecordPath()), RecordPath());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_audio::Output();
    RegisterSources();
    if (size < 1) return 0;
    switch (data[0] % 3) {
        case 0: LoadPlaySave<Sound>(data + 1, size - 1); break;
        case 1: LoadPlaySave<StreamedSound>(data + 1, size - 1); break;
        default: LoadPlaySave<MidiFile>(data + 1, size - 1); break;
    }
    return 0;
}
