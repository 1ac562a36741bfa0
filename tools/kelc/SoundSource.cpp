/*
 * Turns YAML sound recipes into 8-bit WAVE files. ReadSoundSource checks each field as it unrolls
 * templates and loops, reports faults to the diagnostics and still keeps the faulty recipe, so one
 * run can show several errors. Synthesise relies on the limits checked there and tests few of them
 * again, so look at the diagnostics before rendering what was read. WriteWaveFile chains the rest:
 * Synthesise mixes the voices into samples and EncodeWave puts the RIFF headers around them.
 */
#include "tools/kelc/SoundSource.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <set>

#include "tools/kelc/OutputFile.h"
#include "tools/kelc/SourceFields.h"

namespace kelc {
namespace {

// The error text in ReadSoundSource spells this limit out as 20000, so the two must change
// together.
constexpr double kMaxLengthMs = 20000;
constexpr double kPi = 3.14159265358979323846;

// The cast to unsigned char matters: std::toupper is undefined for a negative char, which bytes
// above 127 can be.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

// Compares the way ReadSoundSource detects duplicates, so a name matches at most one sound of a
// source read without errors.
bool SoundSource::Has(const std::string& name) const {
    for (const SoundRecipe& s : sounds)
        if (Upper(s.name) == Upper(name)) return true;
    return false;
}

SoundSource ReadSoundSource(const std::string& path, Diagnostics& diag) {
    SoundSource out;
    SourceFields f(path, diag);
    YAML::Node root = f.Load();
    // Load has already reported why the file could not be read.
    if (!root) return out;
    if (!f.ExpectMap(root, "the sound source")) return out;
    f.CheckKeys(root, {"templates", "sounds"});
    const Templates templates = ReadTemplates(f, root);
    std::set<std::string> names;
    ForEachRecord(f, templates, root["sounds"], "a sound", [&](const YAML::Node& n) {
        f.CheckKeys(n, {"name", "length_ms", "seed", "voices", "for", "use"});
        SoundRecipe s;
        s.at = f.Place(n);
        s.name = f.Text(n, "name", "");
        if (s.name.empty() || s.name.find_first_of(" \t/\\") != std::string::npos)
            f.Error(n, "a sound needs a name without blanks or slashes");
        // A record repeated by "for" needs a loop variable in its name: with three passes and a
        // fixed name, the second and third are reported here.
        if (!names.insert(Upper(s.name)).second) f.Error(n, "the sound \"" + s.name + "\" is made twice");
        s.lengthMs = f.Float(n, "length_ms", 0);
        if (s.lengthMs <= 0 || s.lengthMs > kMaxLengthMs) f.Error(n, "a sound lasts more than 0 and at most 20000 ms");
        s.seed = static_cast<std::uint32_t>(f.Int(n, "seed", 1, 1, 0xFFFFFFFF));
        // The voices are unrolled while the sound's own loop variables are still in force, so a
        // voice's formulas can use them.
        ForEachRecord(f, templates, n["voices"], "a voice", [&](const YAML::Node& vn) {
            f.CheckKeys(vn, {"wave", "from_hz", "to_hz", "hz", "start_ms", "length_ms", "volume", "attack_ms",
                             "release_ms", "for", "use"});
            Voice v;
            const std::string wave = f.Text(vn, "wave", "sine");
            if (wave == "sine")
                v.wave = Voice::kSine;
            else if (wave == "square")
                v.wave = Voice::kSquare;
            else if (wave == "triangle")
                v.wave = Voice::kTriangle;
            else if (wave == "saw")
                v.wave = Voice::kSaw;
            else if (wave == "noise")
                v.wave = Voice::kNoise;
            else
                f.Error(vn, "the wave \"" + wave + "\" is not sine, square, triangle, saw or noise");
            // "hz" serves as the default for both ends of the sweep. With hz 440 and to_hz 220 the
            // voice falls from 440 to 220; with from_hz 880 alone it stays at 880, because to_hz
            // defaults to from_hz and not to hz.
            v.fromHz = v.toHz = f.Float(vn, "hz", 440);
            v.fromHz = f.Float(vn, "from_hz", static_cast<float>(v.fromHz));
            v.toHz = f.Float(vn, "to_hz", static_cast<float>(v.fromHz));
            // 11025 is half of kWaveRate, the highest pitch that rate can represent. The number is
            // written out, so it does not follow a change of the rate.
            if (v.fromHz <= 0 || v.toHz <= 0 || v.fromHz > 11025 || v.toHz > 11025)
                f.Error(vn, "a pitch lies above 0 and at most 11025 Hz");
            v.startMs = f.Float(vn, "start_ms", 0);
            // Without a length the voice runs to the end of its sound: a start at 100 in a sound
            // of 400 ms gives 300. A start at or past the end gives zero or less, which the next
            // check reports.
            v.lengthMs = f.Float(vn, "length_ms", static_cast<float>(s.lengthMs - v.startMs));
            // The 0.001 ms of slack absorbs rounding, since the start and the length have both
            // passed through float.
            if (v.startMs < 0 || v.lengthMs <= 0 || v.startMs + v.lengthMs > s.lengthMs + 0.001)
                f.Error(vn, "a voice lies within its sound");
            v.volume = f.Float(vn, "volume", 0.5f);
            if (v.volume < 0 || v.volume > 1) f.Error(vn, "a volume is 0 to 1");
            v.attackMs = f.Float(vn, "attack_ms", 2);
            v.releaseMs = f.Float(vn, "release_ms", 10);
            if (v.attackMs < 0 || v.releaseMs < 0) f.Error(vn, "attack and release are not negative");
            s.voices.push_back(v);
        });
        if (s.voices.empty()) f.Error(n, "a sound has at least one voice");
        out.sounds.push_back(std::move(s));
    });
    return out;
}

// Adds every voice into one buffer of doubles and converts to bytes only at the end, so clipping
// applies to the finished mix and not to single voices.
std::vector<std::uint8_t> Synthesise(const SoundRecipe& recipe) {
    // 40 ms gives 40 * 22050 / 1000 = 882 samples; a fraction of a sample is dropped.
    const std::size_t n = static_cast<std::size_t>(recipe.lengthMs * kWaveRate / 1000.0);
    std::vector<double> mix(n, 0.0);
    // One generator state runs through all the voices, so reordering noise voices or changing the
    // length of one alters the noise of those after it. A zero seed is replaced by 1.
    std::uint32_t noise = recipe.seed ? recipe.seed : 1;
    for (const Voice& v : recipe.voices) {
        const std::size_t first = static_cast<std::size_t>(v.startMs * kWaveRate / 1000.0);
        const std::size_t count = static_cast<std::size_t>(v.lengthMs * kWaveRate / 1000.0);
        const double attack = v.attackMs * kWaveRate / 1000.0, release = v.releaseMs * kWaveRate / 1000.0;
        double phase = 0;
        // The second condition keeps a voice inside the buffer when the slack allowed by the
        // reader lets it end slightly late.
        for (std::size_t i = 0; i < count && first + i < n; ++i) {
            // Runs from 0 at the first sample to exactly 1 at the last, so the sweep reaches toHz;
            // a voice of one sample would otherwise divide by zero.
            const double t = count > 1 ? static_cast<double>(i) / static_cast<double>(count - 1) : 0;
            const double hz = v.fromHz + (v.toHz - v.fromHz) * t;
            // The phase is accumulated from the current pitch, which keeps the waveform continuous
            // while the pitch sweeps. At 441 Hz each sample adds 0.02, so a cycle takes 50
            // samples.
            phase += hz / kWaveRate;
            // Only the fraction of a cycle is kept; the shapes below expect a phase from 0 up to
            // but not including 1.
            phase -= std::floor(phase);
            double s = 0;
            switch (v.wave) {
                case Voice::kSine:
                    s = std::sin(2 * kPi * phase);
                    break;
                case Voice::kSquare:
                    s = phase < 0.5 ? 1 : -1;
                    break;
                case Voice::kTriangle:
                    // Rises from -1 at phase 0 to 1 at 0.5, then falls back through 0 at 0.75.
                    s = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
                    break;
                case Voice::kSaw:
                    s = 2 * phase - 1;
                    break;
                case Voice::kNoise:
                    noise = noise * 1664525u + 1013904223u;
                    // The upper 24 bits, divided by 2^23 and shifted down by 1, give a value from
                    // -1 up to just below 1.
                    s = static_cast<double>(noise >> 8) / static_cast<double>(1u << 23) - 1.0;
                    break;
            }
            double env = 1;
            // Counts the current sample too, so it is 1 at the last one and the release ends just
            // above zero.
            const double left = static_cast<double>(count - i);
            if (attack > 0 && static_cast<double>(i) < attack) env = static_cast<double>(i) / attack;
            // Where attack and release overlap in a short voice the smaller factor wins, so
            // neither ramp is cut off by the other.
            if (release > 0 && left < release) env = std::min(env, left / release);
            mix[first + i] += s * env * v.volume;
        }
    }
    std::vector<std::uint8_t> samples(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Voices add up without scaling: two peaks of 0.8 make 1.6, which is cut to 1 here.
        // Without the clamp the byte below would wrap around.
        double x = std::clamp(mix[i], -1.0, 1.0);
        // Maps -1 to 1, 0 to 128 and 1 to 255, so silence sits exactly on 128 and the byte 0 does
        // not occur.
        samples[i] = static_cast<std::uint8_t>(std::lround(128 + x * 127));
    }
    return samples;
}

std::vector<std::uint8_t> EncodeWave(const std::vector<std::uint8_t>& samples) {
    std::vector<std::uint8_t> out;
    // WAVE numbers are little-endian; writing byte by byte gives that order on any host.
    auto u16 = [&](std::uint32_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    // Copies exactly four characters without the terminator, so a tag must be four long, hence the
    // blank in "fmt ".
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size());
    tag("RIFF");
    // Counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk, 8 for the data
    // header, then the samples and any padding. 882 samples give 918; 883 give 920.
    u32(36 + dataBytes + (dataBytes & 1));
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(kWaveRate);
    u32(kWaveRate);  // bytes per second
    u16(1);          // block align
    u16(8);          // bits per sample
    tag("data");
    // The true sample count, without the padding byte, which only the RIFF size above includes.
    u32(dataBytes);
    out.insert(out.end(), samples.begin(), samples.end());
    if (dataBytes & 1) out.push_back(0);  // chunks are padded to even sizes
    return out;
}

bool WriteWaveFile(const SoundRecipe& recipe, const std::string& path, std::string* error) {
    // The whole file is built in memory before the path is touched.
    return WriteFileIfChanged(path, EncodeWave(Synthesise(recipe)), error);
}

}  // namespace kelc
