/*
 * Owns one behaviour object and runs it through an installed function. The object comes from the
 * class registry or, when that yields none, from a local class that stores nothing. Copies clone
 * it, and a running flag keeps a run from nesting and the object from being replaced or reloaded
 * under its own run.
 */
#include "engine/world/WorldBehavior.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/Node.h"
#include "engine/core/Stream.h"

namespace {
BehaviorRunner runner = nullptr;

// The empty behaviour's save record: no entries and three empty maps.
class EmptyBehavior : public node {
public:
    node* Clone() const override { return new EmptyBehavior(); }
    void Save(Stream& s) const override {
        // One entry count and three map counts, all 0.
        for (int i = 0; i < 4; ++i) s.WriteU32(0);
    }
    void Load(Stream& s) override {
        std::uint32_t entries = 0;
        if (!s.ReadU32(&entries)) return;
        // Entries cannot be read without the scripting classes.
        if (entries != 0) {
            s.MarkFailed();
            return;
        }
        // The values of each map are read and dropped, only to bring the stream past the record.
        for (int map = 0; map < 3 && !s.Failed(); ++map) {
            const std::uint32_t n = s.ReadCount(4);
            std::uint32_t v;
            for (std::uint32_t i = 0; i < n && s.ReadU32(&v); ++i) {
            }
        }
    }
};

std::unique_ptr<node> MakeBehavior() {
    if (node* b = CreateObjectByClassName("Behavior")) return std::unique_ptr<node>(b);
    return std::make_unique<EmptyBehavior>();
}
}  // namespace

void SetBehaviorRunner(BehaviorRunner r) { runner = r; }

WorldBehavior::WorldBehavior() : behavior_(MakeBehavior()) {}

// The running flag is not copied: a copy made during a run starts idle.
WorldBehavior::WorldBehavior(const WorldBehavior& other) : behavior_(other.behavior_->Clone()) {}

WorldBehavior& WorldBehavior::operator=(const WorldBehavior& other) {
    // Never while it runs: the entries being run would be freed under it.
    if (this != &other && !running_) behavior_.reset(other.behavior_->Clone());
    return *this;
}

WorldBehavior::~WorldBehavior() = default;

void WorldBehavior::Run(node* owner) {
    // Without a runner a behaviour does nothing.
    if (!runner || running_) return;
    running_ = true;
    runner(behavior_.get(), owner);
    running_ = false;
}

void WorldBehavior::Save(Stream& stream) const { behavior_->Save(stream); }
void WorldBehavior::Load(Stream& stream) {
    if (running_) {
        stream.MarkFailed();
        return;
    }
    behavior_->Load(stream);
}
