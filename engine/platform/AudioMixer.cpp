/*
 * Mixes playing buffers and audible sources into 16-bit stereo whenever Render is called. Both are
 * kept by id, and the calls that add or remove them take the mutex that Render holds for its whole
 * run, so nothing disappears while it is being mixed. Render works in chunks: it zeroes a float
 * accumulator, lets MixBuffer and the sources add to it, then clips and converts the sum. Each
 * buffer carries its own fixed-point position from chunk to chunk.
 */
#include "engine/platform/AudioMixer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace platform {
namespace {

// Ids are unique over every mixer of the process.
std::atomic<std::uint32_t> nextId{1};
// Buffers and sources draw from the same counter. It is atomic, so no mixer's lock is needed, and
// 0 stays free to mean failure.
std::uint32_t NewId() {
    std::uint32_t id = nextId.fetch_add(1);
    if (id == 0) id = nextId.fetch_add(1);  // after wrapping, 0 still names nothing
    return id;
}

// 10^(hundredths of a decibel / 2000); -10000 and below is silence.
float GainOf(std::int32_t hundredths) {
    if (hundredths <= -10000) return 0.0f;
    // Volume only attenuates; nothing is raised above full scale.
    if (hundredths >= 0) return 1.0f;
    // -2000 gives 10^-1 = 0.1, and -600 gives about 0.5.
    return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

constexpr std::uint32_t kChunkFrames = 1024;

}  // namespace

struct AudioMixer::Buffer {
    PcmFormat format;
    // May end in a partial frame, which can be read and written but is never played.
    std::vector<std::uint8_t> bytes;
    std::uint32_t frames = 0;
    // The upper half is the frame and the lower half the fraction: 1.5 frames is 0x180000000.
    std::uint64_t position = 0;  // frames, 32.32 fixed point
    std::uint64_t step = 0;      // per output frame, 32.32
    // ended is set only by playing out; Play, Stop and SetPosition clear it.
    bool playing = false, looping = false, lost = false, ended = false;
    std::int32_t volume = 0, pan = 0;
    // 0 means the format's own rate.
    std::uint32_t frequency = 0;
    float left = 1.0f, right = 1.0f;

    // Pan lowers the far side and leaves the near one: pan 2000 at full volume gives left 0.1 and
    // right 1. Must run after each change of volume or pan.
    void UpdateGains() {
        const float g = GainOf(volume);
        left = g * (pan > 0 ? GainOf(-pan) : 1.0f);
        right = g * (pan < 0 ? GainOf(pan) : 1.0f);
    }
    void UpdateStep() {
        const std::uint32_t hz = frequency ? frequency : format.samplesPerSecond;
        // Widened before the shift to keep the high bits. At a mix rate of 44100, a 22050 Hz
        // buffer steps by 0x80000000, half a frame.
        step = (static_cast<std::uint64_t>(hz) << 32) / kMixRate;
    }
    // In bytes and always at a frame's start; the fraction is dropped.
    std::uint32_t Cursor() const { return static_cast<std::uint32_t>(position >> 32) * format.blockAlign; }
};

AudioMixer::AudioMixer() = default;
AudioMixer::~AudioMixer() = default;

// Called before mutex_ is locked. The mutex is not recursive, so a hook that renders would
// otherwise block on its own thread's lock.
void AudioMixer::Use() {
    if (beforeUse_) beforeUse_();
}

// The pointer is good only while the buffer stays in the map, so use it under the lock.
AudioMixer::Buffer* AudioMixer::Find(BufferId id) {
    auto it = buffers_.find(id);
    return it == buffers_.end() ? nullptr : it->second.get();
}

AudioMixer::BufferId AudioMixer::CreateBuffer(const PcmFormat& format, std::uint32_t bytes) {
    if (!IsPlayablePcm(format) || bytes == 0 || bytes > kMaxBufferBytes) return 0;
    auto b = std::make_unique<Buffer>();
    b->format = format;
    // Whole frames only.
    b->frames = bytes / format.blockAlign;
    // Fewer bytes than one frame leave nothing to play, and later code relies on frames - 1 and on
    // a nonzero length.
    if (b->frames == 0) return 0;
    b->bytes.assign(bytes, SilenceByte(format));
    // Gains and step are ready before the buffer enters the map, where Render can reach it.
    b->UpdateGains();
    b->UpdateStep();
    Use();
    const BufferId id = NewId();
    std::lock_guard<std::mutex> lock(mutex_);
    buffers_[id] = std::move(b);
    return id;
}

void AudioMixer::DestroyBuffer(BufferId id) {
    Use();
    // Declared outside the locked block, so the memory is freed after the lock is released and
    // Render does not wait for it.
    std::unique_ptr<Buffer> gone;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = buffers_.find(id);
        if (it == buffers_.end()) return;
        gone = std::move(it->second);
        buffers_.erase(it);
    }
}

std::uint32_t AudioMixer::BufferBytes(BufferId id) {
    return OnBuffer(id, 0u, [](Buffer& b) { return static_cast<std::uint32_t>(b.bytes.size()); });
}

BufferResult AudioMixer::Write(BufferId id, std::uint32_t offset, const void* data, std::uint32_t size) {
    return OnBuffer(id, BufferResult::Invalid, [&](Buffer& b) {
        if (b.lost) return BufferResult::Lost;
        // Subtracting avoids the wrap that offset + size could have. In a buffer of 100 bytes,
        // offset 90 takes 10 bytes but not 11.
        if (offset > b.bytes.size() || size > b.bytes.size() - offset) return BufferResult::Invalid;
        if (size) std::memcpy(b.bytes.data() + offset, data, size);
        return BufferResult::Ok;
    });
}

// Unlike Write, this also works on a lost buffer.
bool AudioMixer::Read(BufferId id, std::uint32_t offset, void* out, std::uint32_t size) {
    return OnBuffer(id, false, [&](Buffer& b) {
        if (offset > b.bytes.size() || size > b.bytes.size() - offset) return false;
        if (size) std::memcpy(out, b.bytes.data() + offset, size);
        return true;
    });
}

// Does not rewind: playback goes on from the current position, and on a playing buffer only the
// looping changes.
BufferResult AudioMixer::Play(BufferId id, bool looping) {
    return OnBuffer(id, BufferResult::Invalid, [&](Buffer& b) {
        if (b.lost) return BufferResult::Lost;
        b.looping = looping;
        b.playing = true;
        b.ended = false;
        return BufferResult::Ok;
    });
}

// The position stays, so a later Play resumes there.
bool AudioMixer::Stop(BufferId id) {
    return OnBuffer(id, false, [](Buffer& b) {
        b.playing = false;
        b.ended = false;
        return true;
    });
}

bool AudioMixer::SetPosition(BufferId id, std::uint32_t offset) {
    return OnBuffer(id, false, [&](Buffer& b) {
        if (offset >= b.bytes.size()) return false;
        // Rounds down to a whole frame. With 10 bytes and 4-byte frames, offset 9 gives frame 2,
        // which is held to the last one, 1.
        const std::uint32_t frame = std::min(offset / b.format.blockAlign, b.frames - 1);
        b.position = static_cast<std::uint64_t>(frame) << 32;
        b.ended = false;
        return true;
    });
}

bool AudioMixer::GetPosition(BufferId id, std::uint32_t* play, std::uint32_t* write) {
    return OnBuffer(id, false, [&](Buffer& b) {
        const std::uint32_t cursor = b.Cursor();
        if (play) *play = cursor;
        if (write) {
            // A hundredth of a second ahead while playing.
            std::uint32_t ahead = 0;
            // At 22050 Hz with 2-byte frames this is 220 * 2 = 440 bytes. The floor of one frame
            // covers rates below 100.
            if (b.playing) ahead = std::max<std::uint32_t>(1, b.format.samplesPerSecond / 100) * b.format.blockAlign;
            // Wraps at the last whole frame, leaving out any partial one.
            const std::uint32_t size = b.frames * b.format.blockAlign;
            *write = static_cast<std::uint32_t>((static_cast<std::uint64_t>(cursor) + ahead) % size);
        }
        return true;
    });
}

std::uint32_t AudioMixer::Status(BufferId id) {
    return OnBuffer(id, 0u, [](Buffer& b) {
        std::uint32_t s = 0;
        if (b.playing) s |= kBufferPlaying;
        // Looping is reported only while the buffer plays.
        if (b.playing && b.looping) s |= kBufferLooping;
        if (b.lost) s |= kBufferLost;
        if (b.ended) s |= kBufferEnded;
        return s;
    });
}

// Only lifts the mark. The contents have to be written again, and playback does not resume by
// itself.
bool AudioMixer::Restore(BufferId id) {
    return OnBuffer(id, false, [](Buffer& b) {
        b.lost = false;
        return true;
    });
}

bool AudioMixer::SetVolume(BufferId id, std::int32_t v) {
    return OnBuffer(id, false, [&](Buffer& b) {
        b.volume = std::clamp(v, -10000, 0);
        b.UpdateGains();
        return true;
    });
}

bool AudioMixer::SetPan(BufferId id, std::int32_t pan) {
    return OnBuffer(id, false, [&](Buffer& b) {
        b.pan = std::clamp(pan, -10000, 10000);
        b.UpdateGains();
        return true;
    });
}

bool AudioMixer::SetFrequency(BufferId id, std::uint32_t hz) {
    return OnBuffer(id, false, [&](Buffer& b) {
        // 0 goes back to the format's rate. A refused value leaves the old rate in force.
        if (hz != 0 && (hz < 100 || hz > 200000)) return false;
        b.frequency = hz;
        b.UpdateStep();
        return true;
    });
}

// The buffers keep their ids, positions and settings; Write and Play answer Lost until Restore.
// Sources are not touched.
void AudioMixer::LoseAllBuffers() {
    Use();
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [id, b] : buffers_) {
        b->lost = true;
        b->playing = false;
        std::fill(b->bytes.begin(), b->bytes.end(), SilenceByte(b->format));
    }
}

std::uint32_t AudioMixer::PlayingBufferCount() {
    Use();
    std::lock_guard<std::mutex> lock(mutex_);
    std::uint32_t n = 0;
    for (const auto& [id, b] : buffers_) n += b->playing ? 1 : 0;
    return n;
}

AudioMixer::SourceId AudioMixer::AddSource(std::unique_ptr<MixerSource> source) {
    if (!source) return 0;
    Use();
    const SourceId id = NewId();
    std::lock_guard<std::mutex> lock(mutex_);
    sources_[id] = std::move(source);
    return id;
}

void AudioMixer::RemoveSource(SourceId id) {
    Use();
    std::unique_ptr<MixerSource> gone;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = sources_.find(id);
    if (it == sources_.end()) return;
    gone = std::move(it->second);
    sources_.erase(it);
    // Destroyed with the lock held: a source's teardown may not race its render.
    gone.reset();
}

namespace {

// One sample of frame i, channel c, as a float of full scale 1.
template <int Bits>
inline float SampleAt(const std::uint8_t* p) {
    // 8-bit samples are unsigned around 128: 0 becomes -1 and 255 becomes 127/128.
    if constexpr (Bits == 8) {
        return (static_cast<int>(*p) - 128) * (1.0f / 128.0f);
    } else {
        // Put together from bytes, low one first, so neither alignment nor the host's byte order
        // matters.
        const auto v = static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
        return v * (1.0f / 32768.0f);
    }
}

// Mixes a buffer of `Bits` bits and `Channels` channels into acc, linearly
// interpolated at its step; returns false when it played to its end.
template <int Bits, int Channels>
bool MixInto(const std::uint8_t* data, std::uint32_t frames, bool looping, std::uint64_t& position,
             std::uint64_t step, float left, float right, float* acc, std::uint32_t n) {
    constexpr std::uint32_t block = Channels * (Bits / 8);
    const std::uint64_t end = static_cast<std::uint64_t>(frames) << 32;
    for (std::uint32_t i = 0; i < n; ++i) {
        // Tested before each read, so frame is always below frames.
        if (position >= end) {
            if (!looping) return false;
            // The remainder keeps the overshoot, so loops do not drift: in 10 frames, position
            // 10.25 goes on at 0.25.
            position %= end;
        }
        const auto frame = static_cast<std::uint32_t>(position >> 32);
        const float t = static_cast<float>(position & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
        std::uint32_t nextFrame = frame + 1;
        // The last frame blends into the first when looping; otherwise it is held.
        if (nextFrame >= frames) nextFrame = looping ? 0 : frame;
        const std::uint8_t* a = data + static_cast<std::size_t>(frame) * block;
        const std::uint8_t* b = data + static_cast<std::size_t>(nextFrame) * block;
        float l0 = SampleAt<Bits>(a), l1 = SampleAt<Bits>(b);
        // Mono feeds both sides with the same sample.
        float r0 = l0, r1 = l1;
        if constexpr (Channels == 2) {
            r0 = SampleAt<Bits>(a + Bits / 8);
            r1 = SampleAt<Bits>(b + Bits / 8);
        }
        // With samples 0.2 and 0.6 and t = 0.5, 0.4 is added, scaled by the gain. Adding keeps
        // what other buffers put there.
        acc[2 * i] += (l0 + (l1 - l0) * t) * left;
        acc[2 * i + 1] += (r0 + (r1 - r0) * t) * right;
        position += step;
    }
    // Checked again after the last step, so a buffer that ends exactly with this chunk stops now
    // and not one chunk later.
    if (position >= end) {
        if (!looping) return false;
        position %= end;
    }
    return true;
}

}  // namespace

void AudioMixer::MixBuffer(Buffer& b, float* acc, std::uint32_t n) {
    const std::uint8_t* d = b.bytes.data();
    bool more = true;
    const bool silent = b.left == 0.0f && b.right == 0.0f;
    if (silent) {
        // Nothing to hear, but the cursor runs on.
        const std::uint64_t end = static_cast<std::uint64_t>(b.frames) << 32;
        // The same distance as n single steps in MixInto.
        b.position += b.step * n;
        if (b.position >= end) {
            if (b.looping)
                b.position %= end;
            else
                more = false;
        }
    } else if (b.format.bitsPerSample == 8 && b.format.channels == 1) {
        // The format is chosen once per chunk, which keeps these branches out of the sample loop.
        more = MixInto<8, 1>(d, b.frames, b.looping, b.position, b.step, b.left, b.right, acc, n);
    } else if (b.format.bitsPerSample == 8) {
        more = MixInto<8, 2>(d, b.frames, b.looping, b.position, b.step, b.left, b.right, acc, n);
    } else if (b.format.channels == 1) {
        more = MixInto<16, 1>(d, b.frames, b.looping, b.position, b.step, b.left, b.right, acc, n);
    } else {
        more = MixInto<16, 2>(d, b.frames, b.looping, b.position, b.step, b.left, b.right, acc, n);
    }
    if (!more) {
        // Played to its end: it stops there and the cursor goes back to the start.
        b.playing = false;
        b.ended = true;
        b.position = 0;
    }
}

void AudioMixer::Render(std::int16_t* out, std::uint32_t frames) {
    // Held for all chunks, so a control call waits until the whole request is mixed.
    std::lock_guard<std::mutex> lock(mutex_);
    // The size is fixed, so only the first call allocates.
    scratch_.resize(2 * kChunkFrames);
    while (frames > 0) {
        const std::uint32_t n = std::min(frames, kChunkFrames);
        float* acc = scratch_.data();
        std::fill(acc, acc + 2 * n, 0.0f);
        for (auto& [id, b] : buffers_)
            if (b->playing) MixBuffer(*b, acc, n);
        // Sources add to the same accumulator as the buffers, before any clipping.
        for (auto& [id, s] : sources_)
            if (s->IsAudible()) s->RenderAdd(acc, n);
        for (std::uint32_t i = 0; i < 2 * n; ++i) {
            // Clipping acts on the finished sum: 0.8 + 0.7 = 1.5 is cut to 1 and becomes 32767.
            // The low end is -32767.
            const float v = std::clamp(acc[i], -1.0f, 1.0f) * 32767.0f;
            out[i] = static_cast<std::int16_t>(std::lrint(v));
        }
        // out must have room for two samples per requested frame.
        out += 2 * n;
        frames -= n;
    }
}

}  // namespace platform
