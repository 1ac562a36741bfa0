#pragma once
// A short sound held whole in its buffer. Played again while it plays, it
// starts over only once it has played its restart percentage of the buffer.
#include <cstdint>

#include "engine/audio/SoundBase.h"

class Sound : public SoundBase {
    KEL_DECLARE_CLASS(Sound)

public:
    Sound() = default;
    // restartPercent is clamped to 0..100.
    Sound(const char* name, const char* file, std::uint8_t loop, std::int32_t restartPercent);

    void Load(Stream& stream) override;
    void Save(Stream& stream) const override;
    // Stopped: plays from the start position (from the start once it has
    // played to its end). Playing: starts over from the start when the
    // cursor is at or past the restart percentage of the buffer.
    void Play() override;
    // Stops; the next play starts from the start.
    void Stop() override;
    // The whole data again.
    void RefillAfterLoss() override;

    std::int32_t GetRestartPercent() const { return restartPercent_; }

private:
    std::int32_t restartPercent_ = 0;
};
