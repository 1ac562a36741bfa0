/*
 * Saves, loads, measures and prints scene records. Writing and decoding hand the same
 * TransferSceneFile layout to shared record helpers, so both directions follow one field order.
 * Measuring runs the sprite-data part of the layout with a counting io in place of a real one, and
 * the text summary quotes that size beside the record's contents.
 */
#include "tools/formats/SceneFileCodec.h"

#include <memory>
#include <sstream>

#include "engine/core/Stream.h"
#include "tools/formats/RecordIo.h"

namespace kelc {
namespace {

// Counts the bytes a layout would write, without writing them.
class SizeCounter {
public:
    // Tells a layout at compile time that this io loads no values. The class has to offer every
    // call the layout makes, so a new kind of field there needs a counter here too.
    static constexpr bool kReading = false;
    void U8(std::uint8_t&) { n_ += 1; }
    void U32(std::uint32_t&) { n_ += 4; }
    void I32(std::int32_t&) { n_ += 4; }
    void F32(float&) { n_ += 4; }
    void F64(double&) { n_ += 8; }
    // The bytes themselves are not looked at. A negative n would wrap and shrink the total, so n
    // has to be zero or more.
    void Bytes(std::uint8_t*, std::int32_t n) { n_ += static_cast<std::uint32_t>(n); }
    // Four bytes come ahead of the characters and no terminator follows, so "abc" counts as 7.
    void Str(std::string& s) { n_ += 4 + static_cast<std::uint32_t>(s.size()); }
    template <class T, class F>
    void List(std::vector<T>& items, std::uint32_t, F each) {
        // The count takes four bytes even when the list is empty. The items then go back through
        // the layout's own callback, so nested lists and strings are measured too.
        n_ += 4;
        for (T& item : items) each(item);
    }
    // Counting has no input to run out of and no way to fail, so the checks a layout makes always
    // pass here.
    bool Fits(std::uint32_t, std::uint32_t) const { return true; }
    bool Ok() const { return true; }
    void Fail(const char*) {}
    std::uint32_t Size() const { return n_; }

private:
    std::uint32_t n_ = 0;
};

}  // namespace

bool WriteSceneFile(const SceneFile& record, const std::string& path, std::string* error) {
    // The auto& parameter lets the record helper choose the io type; the lambda only names the
    // layout to run.
    return WriteRecordFile(record, path, error, [](auto& io, SceneFile& r) { TransferSceneFile(io, r); });
}

bool DecodeSceneFile(const std::uint8_t* data, std::size_t size, SceneFile* out, std::string* error) {
    return DecodeRecordFile(data, size, out, error, "scene file", [](auto& io, SceneFile& r) { TransferSceneFile(io, r); });
}

std::uint32_t SpriteDataBlockSize(const SceneFile& scene) {
    SizeCounter counter;
    // The layout takes its records by non-const reference because reading fills them in, so a
    // const scene has to be copied first.
    std::vector<SpriteDataEntry> copy = scene.spriteData;
    TransferSpriteDataBlock(counter, copy);
    return counter.Size();
}

std::string DescribeSceneFile(const SceneFile& s) {
    std::ostringstream o;
    o << "sprite data: " << s.spriteData.size() << " entries, " << SpriteDataBlockSize(s) << " bytes\n";
    for (const SpriteDataEntry& e : s.spriteData) {
        o << "  entry " << e.index << ": " << e.animations.size() << " animations";
        for (const AnimationRecord& a : e.animations) {
            // An animation with two frames and loop frame 0 prints like [2 loop 0 5 32x32 6
            // 32x32], each frame giving its bitmap and then its size.
            o << " [" << a.frames.size() << " loop " << a.loopFrame;
            for (const FrameRecord& f : a.frames) o << " " << f.bitmap << " " << f.width << "x" << f.height;
            o << "]";
        }
        o << "\n";
    }
    const LevelHeader& h = s.header;
    o << "level: world " << h.worldWidth << "x" << h.worldHeight << " at " << h.frameRate << " fps, view "
      << h.viewWidth << "x" << h.viewHeight << ", port " << h.port << ", failure level " << h.failureLevel
      << ", players " << h.requiredPlayers << "/" << h.maxPlayers << ", network " << int(h.networkLevel) << "\n";
    for (const SoundRecord& r : s.sounds)
        o << "sound " << r.kind << " \"" << r.name << "\" file \"" << r.file << "\" loop " << int(r.loop) << "\n";
    for (const MapRecord& m : s.maps)
        o << "map " << m.kind << " \"" << m.name << "\" bitmap \"" << m.bitmap << "\" " << m.shapes.size()
          << " shapes, " << m.alarms.size() << " alarms\n";
    for (const SpriteRecord& r : s.sprites)
        o << "sprite \"" << r.name << "\" on \"" << r.map << "\" data " << r.spriteData << " animation " << r.animation
          << " at (" << r.x << ", " << r.y << ") list " << r.displayList << " behaviour " << r.behavior.size() << "\n";
    // A text file takes precedence over a string value, and the number is printed only when
    // neither flag is set.
    for (const TextRecord& t : s.texts)
        o << "text \"" << t.name << "\" "
          << (t.hasTextFile     ? "file \"" + t.textFile + "\""
              : t.valueIsString ? "\"" + t.stringValue + "\""
                                : std::to_string(t.numberValue))
          << "\n";
    for (const PlainVariableRecord& v : s.variables) o << "variable \"" << v.name << "\"\n";
    for (const ParticleSystemRecord& p : s.particleSystems)
        o << "particles \"" << p.name << "\" " << p.particleCount << " on \"" << p.map << "\"\n";
    o << "cursor " << (s.cursor.present ? "present" : "none") << "\n";
    return o.str();
}

}  // namespace kelc
