// Feeds arbitrary bytes to the map, alarm and wrap-splitter save records, then
// uses what loaded: draws it into a small back buffer, scrolls it and looks up
// grid cells, so that whatever a record lets through is also safe to use.
// The first byte picks the record: 0 a map, 1 an alarm, 2 a splitter, 3 a
// list of maps by object reference.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/Node.h"
#include "engine/core/Stream.h"
#include "engine/world/Alarm.h"
#include "engine/world/AlarmTrigger.h"
#include "engine/world/BitmapCache.h"
#include "engine/world/Map.h"
#include "engine/world/MapServices.h"
#include "engine/world/WrapRectSplitter.h"


namespace {

class FuzzServices : public MapServices {
public:
    FuzzServices() : back(64, 48) {}
    float ViewX() const override { return 13.5f; }
    float ViewY() const override { return -7.0f; }
    float ViewWidth() const override { return 64; }
    float ViewHeight() const override { return 48; }
    float ScrollDeltaX() const override { return 3; }
    float ScrollDeltaY() const override { return -2; }
    platform::Surface* BackSurface() override { return &back; }
    // Every plain name is a small bitmap.
    std::unique_ptr<platform::Surface> LoadBitmapSurface(const String&, const String&, std::uint32_t key) override {
        auto s = std::make_unique<platform::Surface>(40, 30);
        s->Fill(0x00336699);
        s->SetColorKey(key);
        return s;
    }
    bool BitmapFileExists(const String&, const String&) override { return false; }
    platform::Surface back;
};

void Use(Map& map) {
    for (int frame = 0; frame < 3; ++frame) map.Draw();
    const float probes[][4] = {{0, 0, 40, 30}, {-1e30f, -1e30f, 1e30f, 1e30f}, {map.worldX, map.worldY, 1, 1}};
    for (const auto& p : probes) {
        const CellRange r = map.GetCellRange(p[0], p[1], p[2], p[3]);
        std::size_t seen = 0;
        for (int c = r.firstColumn; c <= r.lastColumn && seen < 100000; ++c)
            for (int row = r.firstRow; row <= r.lastRow && seen < 100000; ++row)
                seen += map.GetGrid().Cell(c, row).size() + 1;
    }
    for (node* n = map.GetAlarms().First(); n != map.GetAlarms().End(); n = n->next) {
        Alarm* a = static_cast<Alarm*>(n);
        AlarmProbe probe;
        probe.frameRect = Rect{0, 0, 8, 8};
        probe.x = 3;
        probe.y = 4;
        CheckAlarms(probe, &a, 1);
        a->DrawShapes(map);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 1 << 16) return 0;
    static FuzzServices services;
    SetMapServices(&services);
    auto stream = Stream::FromMemory(data + 1, static_cast<std::uint32_t>(size - 1));
    switch (data[0] % 4) {
        case 0: {
            Map map;
            map.Load(*stream);
            Use(map);
            break;
        }
        case 1: {
            Alarm alarm;
            alarm.Load(*stream);
            Map map;
            map.AddAlarmCopy(alarm);
            Use(map);
            break;
        }
        case 2: {
            WrapRectSplitter splitter;
            if (splitter.Load(*stream)) {
                splitter.Update(-17, 23, 5, 5);
                splitter.Update(2147483647, -2147483647 - 1, -5, 5);
            }
            break;
        }
        case 3: {
            NodeList maps;
            LoadListOf<Map>(maps, *stream);
            for (node* n = maps.First(); n != maps.End(); n = n->next) Use(*static_cast<Map*>(n));
            break;
        }
    }
    BitmapCache::Clear();
    return 0;
}
