// Reads a particle system's save record and runs it for a few frames on a
// map with walls, drawing into a small back buffer: any particle fields,
// counts, sizes and positions.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Node.h"
#include "engine/core/Stream.h"
#include "engine/world/ParticleSystem.h"
#include "engine/world/ParticleWorld.h"

namespace {

// One static instance serves every input, so the state kept here outlives a single run. The traps
// in ForEachShapeInCell and PutPixel turn an out-of-range request into a crash that the fuzzer
// reports.
class FuzzWorld : public ParticleWorld {
public:
    node mapObject;
    std::uint32_t pixels = 0;

    NodeList* CurrentParticleSystems() override { return &systems; }
    node* FindMapByName(const char*) override { return &mapObject; }
    ParticleMapKind MapKind(const node*) override { return ParticleMapKind::Standard; }
    float MapWorldX(const node*) override { return 3.5f; }
    float MapWorldY(const node*) override { return -2.0f; }
    // The cell counts are the size divided by 64, rounded up: 300 / 64 gives 5 columns and 200 /
    // 64 gives 4 rows. ForEachShapeInCell checks against the same 5 and 4, so change them
    // together.
    bool MapGrid(const node*, ParticleMapGrid* grid) override {
        *grid = ParticleMapGrid{300, 200, 64, 5, 4};
        return true;
    }
    void ForEachShapeInCell(const node*, std::int32_t c, std::int32_t r,
                            const ParticleShapeVisitor& visit) override {
        if (c < 0 || c >= 5 || r < 0 || r >= 4) __builtin_trap();
        ParticleShape floor;
        floor.x1 = 0;
        floor.x2 = 300;
        floor.y1 = floor.y2 = 150;
        floor.normalY = -1;
        // A true result from the visitor ends the walk, so the ball is offered only when the floor
        // did not settle the matter.
        if (visit(floor)) return;
        ParticleShape ball;
        ball.isCircle = true;
        // The ball moves with the cell: column 2, row 1 puts its centre at (148, 94).
        ball.centreX = 64.0f * c + 20;
        ball.centreY = 64.0f * r + 30;
        ball.radius = 8;
        visit(ball);
    }
    bool ReadMapReference(Stream& stream, node** map) override {
        std::uint8_t b = 0;
        *map = nullptr;
        // A reference takes one byte here, and its low bit chooses between the map and none. At
        // the end of the data the map stays null and the read fails.
        if (!stream.ReadU8(&b)) return false;
        if (b & 1) *map = &mapObject;
        return true;
    }
    float ViewportX() override { return 1.5f; }
    bool LockPixels(std::int32_t* w, std::int32_t* h) override {
        *w = 32;
        *h = 24;
        return true;
    }
    void PutPixel(std::int32_t x, std::int32_t y, platform::Colorref) override {
        if (x < 0 || y < 0 || x >= 32 || y >= 24) __builtin_trap();
        ++pixels;
    }
    NodeList systems;
};

void NoOp(node*) {}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 18) return 0;
    static FuzzWorld world;
    // Runs once, on the first input within the size limit, because the tables and the world must
    // be in place before a system loads. The last index is 1 for two entries, as it is an index
    // and not a count.
    static bool once = [] {
        BehaviorFunctionTable = AllocateFunctionTable<BehaviorFunction>(2);
        BehaviorFunctionTable[0] = &NoOp;
        BehaviorFunctionTable[1] = &NoOp;
        BehaviorFunctionLastIndex = 1;
        SetParticleWorld(&world);
        return true;
    }();
    (void)once;
    auto stream = Stream::FromMemory(data, static_cast<std::uint32_t>(size));
    auto system = std::make_unique<ParticleSystem>();
    system->Load(*stream);
    if (stream->Failed()) return 0;
    for (int f = 0; f < 8; ++f) system->UpdateAndDraw();
    // The clone is owned separately and is destroyed before the system it came from.
    std::unique_ptr<ParticleSystem> copy(static_cast<ParticleSystem*>(system->Clone()));
    copy->SetMap("any");
    copy->UpdateAndDraw();
    return 0;
}
