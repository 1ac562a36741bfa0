#pragma once
// A long sound played through a looping buffer of two seconds, whose halves
// are refilled once per main-loop pass (Update): the half the play cursor
// has left gets the next second of data. A looping stream starts its data
// again as often as a half needs; a stream that does not loop plays silence
// after its data, stops once everything written has been played, and goes
// back to its start.
#include <cstdint>
#include <vector>

#include "engine/audio/SoundBase.h"

class StreamedSound : public SoundBase {
    KEL_DECLARE_CLASS(StreamedSound)

public:
    StreamedSound() = default;
    StreamedSound(const char* name, const char* file, std::uint8_t loop);

    void Load(Stream& stream) override;
    void Save(Stream& stream) const override;
    void Play() override;
    // Stops and goes back to the start of the data.
    void Stop() override;
    // Staging again.
    void RefillAfterLoss() override;
    // One refill step.
    void Update();

    std::uint32_t GetLastCursor() const { return lastCursor_; }
    std::uint32_t GetHalfSize() const { return halfSize_; }
    std::uint32_t GetEndPosition() const { return endPosition_; }
    bool IsEnding() const { return ending_ != 0; }
    // What was written into the buffer, kept to refill it after a loss.
    const std::vector<std::uint8_t>& Staging() const { return staging_; }

private:
    // Reads up to n bytes of data into out, from the start again when looping
    // (as often as n needs); the rest is silence. Returns the data bytes read
    // before the data ran out (n when it did not).
    std::uint32_t FillFromData(std::uint8_t* out, std::uint32_t n);
    // The data from its start into the whole buffer and staging.
    void RefillFromStart();
    // Copies staging into the whole buffer.
    void Restage();
    // Staging as the buffer held it when the record was saved, from the data
    // position and where the cursor was.
    void RebuildFromRecord();

    std::uint32_t lastCursor_ = 0;
    std::uint32_t halfSize_ = 0;
    std::uint32_t endPosition_ = 0;
    std::uint8_t ending_ = 0;
    std::vector<std::uint8_t> staging_;
};
