// MIDI data as a "midi" resource: the piece is made from it (a file that
// cannot be read ends the program, which the target catches), played,
// paused, resumed and mixed, and its record saved, loaded and saved again to
// the same bytes.
#include <cstddef>
#include <cstdint>

#include "engine/audio/MidiFile.h"
#include "engine/platform/ResourcePack.h"
#include "fuzz/FuzzAudio.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace fuzz_audio;
    Output();
    platform::RegisterResource("midi", "FUZZMIDI", {data, size});
    try {
        MidiFile piece("piece", "FUZZMIDI", size > 0 ? data[0] & 1 : 0);
        piece.Play();
        Run({}, 2, 1024);
        piece.Pause();
        piece.SetVolume(size > 1 ? (data[1] - 128) * 50 : 0);
        piece.Play();
        Run({}, 1, 1024);
        ExpectRoundTrip<MidiFile>(Record(piece, RecordPath()), RecordPath());
        piece.Stop();
    } catch (const platform::FatalErrorRaised&) {
        // "The MIDI file FUZZMIDI does not exist or its format is not supported."
    }
    platform::UnregisterResource("midi", "FUZZMIDI");
    return 0;
}
