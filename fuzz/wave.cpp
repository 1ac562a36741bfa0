// WAVE data as a "WAVE" resource: a sound and a streamed sound are made from
// it, played, mixed with refills, and their records saved, loaded and saved
// again to the same bytes. Any bytes give a playing sound or a silent one.
#include <cstddef>
#include <cstdint>

#include "engine/audio/Sound.h"
#include "engine/platform/ResourcePack.h"
#include "fuzz/FuzzAudio.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fuzz_audio;
    Output();
    platform::RegisterResource("WAVE", "FUZZWAVE", {data, size});
    {
        const std::uint8_t loop = size > 0 ? data[size - 1] & 1 : 0;
        Sound sound("sound", "FUZZWAVE", loop, 50);
        StreamedSound stream("stream", "FUZZWAVE", loop);
        sound.SetVolume(-300);
        stream.SetPan(2000);
        sound.Play();
        stream.Play();
        Run({&stream}, 2, 512);
        for (int half = 0; half < 3; ++half) AdvanceHalf(stream);
        sound.Play();  // past half of a short sound: it starts over
        ExpectRoundTrip<Sound>(Record(sound, RecordPath()), RecordPath());
        ExpectRoundTrip<StreamedSound>(Record(stream, RecordPath()), RecordPath());
        sound.PauseIfPlaying();
        stream.PauseIfPlaying();
        sound.ResumeIfPaused();
        stream.ResumeIfPaused();
        Run({&stream}, 1, 512);
        stream.Stop();
        sound.Stop();
    }
    platform::UnregisterResource("WAVE", "FUZZWAVE");
    return 0;
}
