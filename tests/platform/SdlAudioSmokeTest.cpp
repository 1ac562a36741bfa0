// The sdl sound output on SDL's "disk" driver, which writes what the audio
// thread is fed to a file: a sound played through the mixer reaches it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "engine/platform/sdl/SdlAudio.h"
#include "support/TempDir.h"

namespace {

TEST(SdlAudio, TheAudioThreadPlaysTheMixersSounds) {
    TempDir dir;
    const std::string file = dir / "out.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    ::setenv("SDL_DISKAUDIODELAY", "1", 1);
    {
        platform::SdlAudio audio;
        ASSERT_TRUE(audio.Open()) << "SDL's disk audio driver did not open";
        EXPECT_TRUE(audio.IsOpen());
        platform::AudioMixer& m = audio.Mixer();
        const platform::PcmFormat mono{1, 8, 22050, 22050, 1};
        const auto id = m.CreateBuffer(mono, 2205);
        const std::vector<std::uint8_t> loud(2205, 224);
        m.Write(id, 0, loud.data(), 2205);
        m.Play(id, true);
        for (int i = 0; i < 100 && std::ifstream(file, std::ios::ate).tellg() < 44100 * 4; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        audio.Close();
        EXPECT_FALSE(audio.IsOpen());
    }
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
    ::unsetenv("SDL_DISKAUDIODELAY");
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> raw((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GE(raw.size(), 4096u);
    // 16-bit stereo: (224 - 128) / 128 of full scale on both sides.
    // The thread may have played silence before the sound started.
    const auto* samples = reinterpret_cast<const std::int16_t*>(raw.data());
    const std::size_t count = raw.size() / 2;
    std::size_t first = 0;
    while (first < count && samples[first] == 0) ++first;
    ASSERT_LT(first + 2000, count) << "nothing was heard";
    for (std::size_t i = first; i < first + 2000; ++i) ASSERT_NEAR(samples[i], 24575, 2) << i;
}

}  // namespace
