#include "engine/audio/StreamedSound.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Stream.h"
#include "engine/platform/AudioMixer.h"

KEL_DEFINE_CLASS(StreamedSound, "StreamedSound")

StreamedSound::StreamedSound(const char* name, const char* file, std::uint8_t loop) : SoundBase(name, file, loop, 1) {
    if (!HasBuffer()) return;
    halfSize_ = BufferBytes() / 2;
    RefillFromStart();
}

std::uint32_t StreamedSound::FillFromData(std::uint8_t* out, std::uint32_t n) {
    std::uint32_t got = ReadData(out, n);
    if (got < n && loop_ && wave_.DataBytes() > 0) {
        // The data again from its start, as often as the space needs (a
        // read that gives nothing, from a file cut short, ends it).
        while (got < n) {
            RewindData();
            const std::uint32_t more = ReadData(out + got, n - got);
            if (more == 0) break;
            got += more;
        }
    }
    std::memset(out + got, platform::SilenceByte(wave_.Format()), n - got);
    dataPosition_ = wave_.Position();
    return got;
}

void StreamedSound::RefillFromStart() {
    platform::AudioMixer* m = Mixer();
    if (!m) return;
    const std::uint32_t size = m->BufferBytes(buffer_);
    RewindData();
    staging_.assign(size, platform::SilenceByte(wave_.Format()));
    const std::uint32_t got = FillFromData(staging_.data(), size);
    ending_ = 0;
    endPosition_ = 0;
    // Data shorter than the buffer ends within its first pass.
    if (!loop_ && got < size) {
        ending_ = 1;
        endPosition_ = got;
    }
    if (RestoreIfLost()) Restage();
}

void StreamedSound::Restage() {
    if (platform::AudioMixer* m = Mixer())
        m->Write(buffer_, 0, staging_.data(), static_cast<std::uint32_t>(staging_.size()));
}

void StreamedSound::Play() {
    platform::AudioMixer* m = Mixer();
    if (!m || (m->Status(buffer_) & platform::kBufferPlaying)) return;
    if (!m->SetPosition(buffer_, startPosition_)) m->SetPosition(buffer_, 0);
    // The buffer always loops; `loop` decides about the data.
    PlayRestoring(true);
}

void StreamedSound::Stop() {
    platform::AudioMixer* m = Mixer();
    if (!m) return;
    m->Stop(buffer_);
    startPosition_ = endPosition_ = lastCursor_ = 0;
    ending_ = 0;
    m->SetPosition(buffer_, 0);
    RefillFromStart();
}

void StreamedSound::RefillAfterLoss() { Restage(); }

void StreamedSound::Update() {
    platform::AudioMixer* m = Mixer();
    if (!m) return;
    const std::uint32_t status = m->Status(buffer_);
    if (!(status & platform::kBufferPlaying)) return;
    const std::uint32_t cursor = PlayCursor();
    const std::uint32_t size = static_cast<std::uint32_t>(staging_.size());
    if (size == 0) return;
    if (ending_) {
        // The end is reached once the cursor has moved as far as the data
        // went beyond where it last stood: everything written has played.
        const std::uint32_t toEnd = (endPosition_ + size - lastCursor_) % size;
        const std::uint32_t moved = (cursor + size - lastCursor_) % size;
        if (moved >= toEnd) {
            m->Stop(buffer_);
            endPosition_ = lastCursor_ = 0;
            ending_ = 0;
            // A stream paused and resumed before its end starts from its
            // start next time, as one that played through.
            startPosition_ = 0;
            m->SetPosition(buffer_, 0);
            RefillFromStart();
            return;
        }
        lastCursor_ = cursor;
        return;
    }
    const bool due = (cursor >= halfSize_ && lastCursor_ < halfSize_) || cursor < lastCursor_;
    if (!due) {
        lastCursor_ = cursor;
        return;
    }
    // The half the cursor is not in.
    const std::uint32_t offset = cursor < halfSize_ ? halfSize_ : 0;
    if (status & platform::kBufferLost) {
        if (!RestoreIfLost()) {
            lastCursor_ = cursor;
            return;
        }
        Restage();
    }
    const std::uint32_t got = FillFromData(staging_.data() + offset, halfSize_);
    if (!loop_ && got < halfSize_) {
        ending_ = 1;
        endPosition_ = offset + got;
    }
    if (m->Write(buffer_, offset, staging_.data() + offset, halfSize_) == platform::BufferResult::Lost &&
        RestoreIfLost())
        Restage();
    lastCursor_ = cursor;
}

void StreamedSound::Save(Stream& s) const {
    SoundBase::Save(s);
    s.WriteU32(lastCursor_);
    s.WriteU32(halfSize_);
    s.WriteU32(endPosition_);
    s.WriteU8(ending_);
    s.WriteU8(IsPlaying() ? 1 : 0);
    s.WriteU32(PlayCursor());
}

void StreamedSound::RebuildFromRecord() {
    const auto size = static_cast<std::uint32_t>(staging_.size());
    const std::uint32_t half = size / 2;
    const std::int64_t dataBytes = wave_.DataBytes();
    const std::uint8_t silence = platform::SilenceByte(wave_.Format());
    std::fill(staging_.begin(), staging_.end(), silence);
    if (size == 0 || half == 0) return;
    // The buffer, read on from offset `first`, held `count` bytes of the
    // stream ending just before data offset `dataPosition`; the rest was the
    // silence after the end.
    std::uint32_t first = 0, count = size;
    if (ending_) {
        const std::uint32_t afterEnd = endPosition_ - endPosition_ % half + half;  // the end's half is over
        first = afterEnd % size;
        count = size - (afterEnd - endPosition_);
    } else {
        first = lastCursor_ - lastCursor_ % half;  // the cursor's half was the oldest
    }
    std::vector<std::uint8_t> run(count, silence);
    std::int64_t index = static_cast<std::int64_t>(dataPosition_) - count;
    for (std::uint32_t k = 0; k < count;) {
        std::int64_t at = index + k;
        std::uint32_t n = count - k;
        if (loop_) {
            if (dataBytes == 0) break;
            at = ((at % dataBytes) + dataBytes) % dataBytes;
            n = static_cast<std::uint32_t>(std::min<std::int64_t>(n, dataBytes - at));
            wave_.ReadAt(static_cast<std::uint32_t>(at), run.data() + k, n);
        } else if (at < 0) {
            n = static_cast<std::uint32_t>(std::min<std::int64_t>(n, -at));
        } else if (at >= dataBytes) {
            break;
        } else {
            n = static_cast<std::uint32_t>(std::min<std::int64_t>(n, dataBytes - at));
            wave_.ReadAt(static_cast<std::uint32_t>(at), run.data() + k, n);
        }
        k += n;
    }
    const std::uint32_t toEnd = std::min(count, size - first);
    std::memcpy(staging_.data() + first, run.data(), toEnd);
    std::memcpy(staging_.data(), run.data() + toEnd, count - toEnd);
}

void StreamedSound::Load(Stream& s) {
    std::uint32_t kept = 0;
    if (!LoadBase(s, 1, &kept)) return;
    std::uint32_t lastCursor = 0, halfSize = 0, endPosition = 0, cursor = 0;
    bool ending = false, playing = false;
    if (!s.ReadU32(&lastCursor) || !s.ReadU32(&halfSize) || !s.ReadU32(&endPosition) || !s.ReadBool(&ending) ||
        !s.ReadBool(&playing) || !s.ReadU32(&cursor))
        return;
    platform::AudioMixer* m = Mixer();
    if (!m) {
        // Silent: the record is kept as it was read.
        lastCursor_ = lastCursor;
        halfSize_ = halfSize;
        endPosition_ = endPosition;
        ending_ = ending ? 1 : 0;
        dataPosition_ = kept;
        return;
    }
    const std::uint32_t size = m->BufferBytes(buffer_);
    halfSize_ = size / 2;
    lastCursor_ = Clamped(lastCursor);
    endPosition_ = Clamped(endPosition);
    // A looping stream never ends.
    ending_ = ending && !loop_ ? 1 : 0;
    const std::uint32_t dataBytes = wave_.DataBytes();
    std::uint32_t position = kept;
    // Past the data's end, a looping stream is as far into its data again.
    if (loop_ && kept > dataBytes)
        position = dataBytes ? kept % dataBytes : 0;
    else
        position = std::min(kept, dataBytes);
    RewindData();
    SkipData(position);
    dataPosition_ = position;
    staging_.assign(size, platform::SilenceByte(wave_.Format()));
    RebuildFromRecord();
    if (RestoreIfLost()) Restage();
    m->SetPosition(buffer_, Clamped(cursor));
    if (playing) Play();
}
