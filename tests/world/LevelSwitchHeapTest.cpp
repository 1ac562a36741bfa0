// The heap over 115 level switches of the real game, full screen with its
// fades: after the first round through the 23 levels, every later round ends
// with the heap in use where the first left it. (The level history, 4 bytes
// a switch, is kept for the whole run; a few bytes more are noise. What this
// guards against grew by megabytes a round.)
#include <gtest/gtest.h>

#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator answers for the heap (its header is clang's).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "engine/platform/AudioDevice.h"
#include "engine/platform/headless/HeadlessAudio.h"
#include "tests/world/RealGame.h"

using namespace real_game;

namespace {

std::size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

TEST(LevelSwitchHeapTest, TheHeapStaysFlatAfterTheFirstRound) {
    // The headless sound device keeps the latest mix for tests to read, and
    // its store grows to its bound (a minute of sound) as play goes on: a
    // tenth of a second here, which the first round fills.
    struct OwnAudio {
        OwnAudio() {
            auto audio = std::make_unique<platform::HeadlessAudio>();
            audio->keepFrames = platform::kMixRate / 10;
            platform::SetAudioDevice(std::move(audio));
        }
        ~OwnAudio() { platform::SetAudioDevice(nullptr); }
    } ownAudio;
    std::vector<std::size_t> heap, history;
    {
        RealGame game(RealGame::Options{true});
        ASSERT_TRUE(game.Start());
        for (int round = 0; round < 5; ++round) {
            // Each level is left as soon as it is current, while it fades in.
            for (std::int32_t k = 0; k < kLevelCount; ++k) ASSERT_TRUE(game.SwitchTo(k));
            heap.push_back(HeapInUse());
            history.push_back(TheGame->GetHistoryCapacity() * sizeof(std::int32_t));
        }
    }
    for (std::size_t round = 1; round < heap.size(); ++round)
        EXPECT_LE(heap[round] - (history[round] - history[0]), heap[0] + 4096)
            << "round " << round + 1 << " ended " << heap[round] - heap[0] << " bytes above the first";
}

}  // namespace
