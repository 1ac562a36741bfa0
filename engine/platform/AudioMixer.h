#pragma once
// The software mixer both audio backends share. It holds one buffer per
// sound, each in the sound's own PCM format, and plays them the way a sound
// card's secondary buffers play: a play cursor in bytes that runs through
// the buffer at the buffer's frequency, stopping at the end or wrapping when
// looping; volume in hundredths of a decibel (-10000 silent to 0 full) and
// pan (-10000 left only to 10000 right only). Other sources (MIDI synths)
// add their own samples. Render mixes all of it into 44,100 Hz 16-bit
// stereo; the backend decides when (the sound card's thread, or the
// headless device's clock).
//
// Buffers and sources are named by ids that no other mixer reuses, so an id
// kept after its mixer is gone names nothing: every operation on it fails
// quietly. All operations are safe from any thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <map>
#include <vector>

#include "engine/platform/PcmFormat.h"

namespace platform {

// Status bits of a buffer.
enum SoundBufferStatus : std::uint32_t {
    kBufferPlaying = 1,
    kBufferLost = 2,
    kBufferLooping = 4,
    // A buffer that was not looping played to its end and stopped by itself
    // (cleared by the next Play, Stop or SetPosition).
    kBufferEnded = 8,
};

enum class BufferResult { Ok, Lost, Invalid };

// A source of samples beside the buffers (a MIDI synthesiser). Its calls
// come with the mixer locked.
class MixerSource {
public:
    virtual ~MixerSource() = default;
    // Adds `frames` frames of interleaved stereo (full scale is +-1) to out.
    virtual void RenderAdd(float* out, std::uint32_t frames) = 0;
    // False while it has nothing to render (it is then not called).
    virtual bool IsAudible() const = 0;
};

class AudioMixer {
public:
    using BufferId = std::uint32_t;
    using SourceId = std::uint32_t;
    // The largest buffer the mixer makes.
    static constexpr std::uint32_t kMaxBufferBytes = 64u << 20;

    AudioMixer();
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Called before every operation but Render, outside the lock (the
    // headless device mixes up to its clock there).
    void SetBeforeUse(std::function<void()> hook) { beforeUse_ = std::move(hook); }

    // ---- buffers ----
    // A stopped buffer of `bytes` bytes of silence at the start; 0 when the
    // format is not playable or the size is 0 or above kMaxBufferBytes.
    BufferId CreateBuffer(const PcmFormat& format, std::uint32_t bytes);
    void DestroyBuffer(BufferId id);
    std::uint32_t BufferBytes(BufferId id);
    // Copies bytes into the buffer at offset; the range must lie inside it.
    BufferResult Write(BufferId id, std::uint32_t offset, const void* data, std::uint32_t size);
    // What the buffer holds (for checks).
    bool Read(BufferId id, std::uint32_t offset, void* out, std::uint32_t size);
    // Plays from the play cursor; playing again only changes the looping flag.
    BufferResult Play(BufferId id, bool looping);
    // Stops; the play cursor stays where it is.
    bool Stop(BufferId id);
    // The play cursor, aligned down to the block; an offset outside the
    // buffer is refused.
    bool SetPosition(BufferId id, std::uint32_t offset);
    // The play cursor and a write cursor (where writing is safe: a little
    // ahead of the play cursor while it plays), in bytes.
    bool GetPosition(BufferId id, std::uint32_t* play, std::uint32_t* write);
    std::uint32_t Status(BufferId id);
    // A lost buffer comes back stopped, holding silence.
    bool Restore(BufferId id);
    // Clamped to -10000..0 and -10000..10000.
    bool SetVolume(BufferId id, std::int32_t hundredthsOfDecibel);
    bool SetPan(BufferId id, std::int32_t pan);
    // Samples per second to play at; 0 goes back to the format's own rate.
    bool SetFrequency(BufferId id, std::uint32_t samplesPerSecond);
    // What happens when another program takes the sound card: every buffer
    // stops, its content is gone and it reports itself lost until restored.
    void LoseAllBuffers();
    std::uint32_t PlayingBufferCount();

    // ---- sources ----
    SourceId AddSource(std::unique_ptr<MixerSource> source);
    void RemoveSource(SourceId id);
    // Calls f with the source of that id and type, with the mixer locked;
    // false when there is none.
    template <class S, class F>
    bool WithSource(SourceId id, F&& f) {
        if (beforeUse_) beforeUse_();
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = sources_.find(id);
        if (it == sources_.end()) return false;
        S* s = dynamic_cast<S*>(it->second.get());
        if (!s) return false;
        f(*s);
        return true;
    }

    // ---- output ----
    // Mixes `frames` frames of interleaved 16-bit stereo at 44,100 Hz,
    // moving every playing buffer on.
    void Render(std::int16_t* out, std::uint32_t frames);

private:
    struct Buffer;
    void Use();
    Buffer* Find(BufferId id);
    // f(buffer) with the mixer locked, or `none` when no buffer has the id.
    template <class R, class F>
    R OnBuffer(BufferId id, R none, F&& f) {
        Use();
        std::lock_guard<std::mutex> lock(mutex_);
        Buffer* b = Find(id);
        return b ? f(*b) : none;
    }
    void MixBuffer(Buffer& b, float* acc, std::uint32_t frames);

    std::function<void()> beforeUse_;
    std::mutex mutex_;
    // By id, so buffers mix in the order they were made.
    std::map<BufferId, std::unique_ptr<Buffer>> buffers_;
    std::map<SourceId, std::unique_ptr<MixerSource>> sources_;
    std::vector<float> scratch_;
};

}  // namespace platform
