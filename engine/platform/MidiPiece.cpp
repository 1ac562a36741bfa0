#include "engine/platform/MidiPiece.h"

#include <fluidsynth.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>

namespace platform {
namespace {

// The synthesiser's own level at a gain factor of 1.
constexpr double kBaseGain = 0.2;
// Idle synthesisers kept with their bank loaded (loading one takes a while).
constexpr std::size_t kIdleSynths = 4;

// Renders a block into nothing: the synthesiser and its player act on what
// they were told (a stop, a reset) only as they render.
void Flush(fluid_synth_t* s) {
    float scratch[2][64];
    fluid_synth_write_float(s, 64, scratch[0], 0, 1, scratch[1], 0, 1);
}

bool IsFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The process's synthesisers, made with one set of settings and the General
// MIDI bank. Never destroyed: pieces may outlive static destruction's order.
class FluidBank {
public:
    FluidBank() {
        // The library reports through its own log; a refused file is ours to report.
        for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, nullptr, nullptr);
        settings_ = new_fluid_settings();
        fluid_settings_setnum(settings_, "synth.sample-rate", 44100.0);
        fluid_settings_setint(settings_, "synth.reverb.active", 0);
        fluid_settings_setint(settings_, "synth.chorus.active", 0);
        fluid_settings_setint(settings_, "synth.cpu-cores", 1);
        fluid_settings_setstr(settings_, "player.timing-source", "sample");
        if (const char* env = std::getenv("QUORVEL_SOUNDFONT"); env && IsFile(env)) {
            font_ = env;
        } else {
            for (const char* p : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                                  "/usr/share/sounds/sf2/FluidR3_GM.sf2"})
                if (IsFile(p)) {
                    font_ = p;
                    break;
                }
        }
    }

    fluid_synth_t* Take() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!idle_.empty()) {
            fluid_synth_t* s = idle_.back();
            idle_.pop_back();
            return s;
        }
        fluid_synth_t* s = new_fluid_synth(settings_);
        if (s && !font_.empty() && fluid_synth_sfload(s, font_.c_str(), 1) == FLUID_FAILED) {
            std::fprintf(stderr, "midi: the bank %s could not be loaded\n", font_.c_str());
            font_.clear();
        }
        return s;
    }

    void Give(fluid_synth_t* s) {
        // Silent and at rest before another piece takes it: what still
        // sounds is cut (rendered before the reset, which would drop the
        // cut), then the channels go back to their defaults.
        fluid_synth_all_sounds_off(s, -1);
        Flush(s);
        fluid_synth_system_reset(s);
        Flush(s);
        fluid_synth_set_gain(s, static_cast<float>(kBaseGain));
        std::lock_guard<std::mutex> lock(mutex_);
        if (idle_.size() < kIdleSynths) {
            idle_.push_back(s);
            return;
        }
        delete_fluid_synth(s);
    }

    bool HasFont() const { return !font_.empty(); }

private:
    std::mutex mutex_;
    fluid_settings_t* settings_ = nullptr;
    std::vector<fluid_synth_t*> idle_;
    std::string font_;
};

FluidBank& Bank() {
    static FluidBank* bank = new FluidBank();
    return *bank;
}

}  // namespace

struct MidiPiece::Fluid {
    fluid_synth_t* synth = nullptr;
    fluid_player_t* player = nullptr;
};

std::unique_ptr<MidiPiece> MidiPiece::Load(std::span<const std::uint8_t> smf, std::string* why) {
    MidiFileInfo info;
    if (!CheckStandardMidiFile(smf, &info, why)) return nullptr;
    std::unique_ptr<MidiPiece> piece(new MidiPiece());
    piece->info_ = info;
    piece->bytes_.assign(smf.begin(), smf.end());
    piece->fluid_ = std::make_unique<Fluid>();
    Fluid& f = *piece->fluid_;
    f.synth = Bank().Take();
    if (!f.synth) {
        if (why) *why = "no synthesiser could be made";
        return nullptr;
    }
    f.player = new_fluid_player(f.synth);
    if (!f.player ||
        fluid_player_add_mem(f.player, piece->bytes_.data(), piece->bytes_.size()) != FLUID_OK) {
        if (why) *why = "the synthesiser refused the file";
        return nullptr;
    }
    return piece;
}

MidiPiece::~MidiPiece() {
    if (!fluid_) return;
    if (fluid_->player) {
        Stop();
        delete_fluid_player(fluid_->player);
    }
    if (fluid_->synth) Bank().Give(fluid_->synth);
}

bool MidiPiece::HasSoundFont() { return Bank().HasFont(); }

void MidiPiece::Play() {
    if (IsPlaying()) return;
    // A piece that played to its end starts again.
    if (pendingSeek_ < 0 && static_cast<std::uint32_t>(fluid_player_get_current_tick(fluid_->player)) >= info_.lastTick)
        Seek(0);
    fluid_player_play(fluid_->player);
}

void MidiPiece::Stop() {
    // The player stops as it next runs, and may start notes on the way: it
    // runs once into nothing, then what sounds is cut.
    fluid_player_stop(fluid_->player);
    Flush(fluid_->synth);
    fluid_synth_all_sounds_off(fluid_->synth, -1);
    Flush(fluid_->synth);
}

bool MidiPiece::IsPlaying() const { return fluid_player_get_status(fluid_->player) == FLUID_PLAYER_PLAYING; }

bool MidiPiece::Seek(std::uint32_t tick) {
    if (tick > info_.lastTick) return false;
    if (fluid_player_seek(fluid_->player, static_cast<int>(tick)) != FLUID_OK) return false;
    pendingSeek_ = tick;
    return true;
}

std::uint32_t MidiPiece::Tick() const {
    if (pendingSeek_ >= 0) return static_cast<std::uint32_t>(pendingSeek_);
    const int t = fluid_player_get_current_tick(fluid_->player);
    return t > 0 ? static_cast<std::uint32_t>(t) : 0;
}

void MidiPiece::SetRepeats(std::uint32_t repeats) {
    // The player counts the plays in all.
    const int plays = repeats >= static_cast<std::uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(repeats) + 1;
    fluid_player_set_loop(fluid_->player, plays);
}

void MidiPiece::SetGain(double factor) {
    gain_ = std::clamp(factor, 0.0, 10.0);
    fluid_synth_set_gain(fluid_->synth, static_cast<float>(kBaseGain * gain_));
}

bool MidiPiece::IsAudible() const { return IsPlaying() || fluid_synth_get_active_voice_count(fluid_->synth) > 0; }

void MidiPiece::RenderAdd(float* out, std::uint32_t frames) {
    left_.resize(frames);
    right_.resize(frames);
    const bool playing = IsPlaying();
    fluid_synth_write_float(fluid_->synth, static_cast<int>(frames), left_.data(), 0, 1, right_.data(), 0, 1);
    // The player has made its seek once it ran while playing.
    if (playing) pendingSeek_ = -1;
    for (std::uint32_t i = 0; i < frames; ++i) {
        out[2 * i] += left_[i];
        out[2 * i + 1] += right_[i];
    }
}

}  // namespace platform
