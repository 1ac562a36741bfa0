/*
 * Checks a map's whole life on a faked level: construction and its fatal errors, scrolling and
 * drawing, the shared bitmap surfaces, copying, and saving and loading. The fake environment
 * supplies bitmaps, world size, view position and back buffer, and a map reads them when it is
 * built or drawn, so a test sets them before that step. Draw both moves the map by one frame and
 * paints it, which is why position checks follow a Draw call. Save records are built in memory and
 * some are altered byte by byte to see that Load refuses them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/ClassRegistry.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Stream.h"
#include "engine/frame/display/Display.h"
#include "engine/platform/FatalSink.h"
#include "engine/world/BitmapCache.h"
#include "engine/world/Map.h"
#include "support/StreamBytes.h"
#include "world/FakeMapServices.h"

namespace {

class MapTest : public testing::Test {
protected:
    // The 300 pixel bitmap in a world of 1000 leaves a horizontal range of 0 to 700. World and
    // bitmap are equally high, so there is no vertical range.
    MapTest() {
        env.AddBitmap("BG", 300, 200);
        env.worldWidth = 1000;
        env.worldHeight = 200;
    }
    std::unique_ptr<Map> Standard(float x = 0) {
        return std::make_unique<Map>("strip", "BG", kMapStandard, 0, static_cast<int>(x), 0, 0, 0, 0, 1000, 480);
    }
    FakeMapServices env;
};

// Without parallax the speed is added once per Draw and the result held in range: 690 + 5 * 3 =
// 705 ends at 700, and 5 - 4 * 3 = -7 ends at 0. A non-zero parallax replaces the speed by its
// share of the view's move, so 100 + 0.5 * 10 gives 105 and the speed of 7 plays no part.
TEST_F(MapTest, StandardMapScrollsWithinItsRange) {
    struct Case {
        const char* what;
        float startX, speed, parallax, viewDelta;
        int frames;
        float endX;
    };
    const Case cases[] = {
        {"speed 3 stops exactly at the range", 690, 3, 0, 0, 5, 700},
        {"speed -3 stops exactly at 0", 5, -3, 0, 0, 4, 0},
        {"parallax 0.5 of a 10 pixel scroll", 100, 7, 0.5f, 10, 1, 105},
        {"parallax ignores the speed", 100, 7, 1, 0, 3, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto map = Standard(c.startX);
        map->SetScrollSpeedX(c.speed);
        map->SetParallaxX(c.parallax);
        env.deltaX = c.viewDelta;
        for (int i = 0; i < c.frames; ++i) map->Draw();
        EXPECT_FLOAT_EQ(map->GetWorldX(), c.endX);
    }
    // A bitmap as wide as the world has no range: it never moves along x.
    env.worldWidth = 300;
    auto wide = Standard();
    wide->SetScrollSpeedX(3);
    wide->SetParallaxX(1);
    env.deltaX = 10;
    wide->Draw();
    EXPECT_EQ(wide->GetWorldX(), 0);
}

// The screen column is the map's world x minus the view's x. The three active frames give 2 - 0 =
// 2, 3 - 2 = 1 and 4 - 4 = 0, so the row of letters slides one column left per frame.
TEST_F(MapTest, ParallaxHalfMovesTheMapHalfAsFarOnTheScreen) {
    env.back = platform::Surface(8, 1);
    env.bitmaps["ROW"] = platform::Surface(4, 1);
    for (int x = 0; x < 4; ++x) env.bitmaps["ROW"].SetPixel(x, 0, 'a' + x);
    // The colour key is a Colorref while the surface holds pixels, so the key's pixel must be
    // converted to match it.
    env.bitmaps["ROW"].SetPixel(1, 0, platform::PixelFromColorref('K'));  // the colour key: transparent
    env.worldWidth = 40;
    env.viewWidth = 8;
    env.viewHeight = 1;
    Map map("row", "ROW", kMapStandard, 0, 2, 0, 0, 0, 0, 40, 1);
    // The level's copy acquires the bitmap with the final key.
    map.SetColorKey('K');
    map.SetTransparent(1);
    map.SetParallaxX(0.5f);
    Map copy(map);
    auto frame = [&](float viewX, float delta) {
        env.viewX = viewX;
        env.deltaX = delta;
        env.back.Fill('.');
        copy.Draw();
        std::string row;
        for (int x = 0; x < 8; ++x) row += static_cast<char>(env.back.PixelAt(x, 0));
        return row;
    };
    EXPECT_EQ(frame(0, 0), "..a.cd..");
    // The view moves 2 to the right: the map follows by 1, so it shifts 1 left.
    EXPECT_EQ(frame(2, 2), ".a.cd...");
    EXPECT_EQ(frame(4, 2), "a.cd....");
    env.inactive = true;
    EXPECT_EQ(frame(4, 0), "........");
}

// The first map's rectangle is given in world coordinates, and the view at 100 is subtracted: 100
// to 740 becomes 0 to 640. The second one shows 4 columns by 2 rows, hence 8 pixels on a buffer
// cleared to 0.
TEST_F(MapTest, DisplayRectangleLimitsWhatIsShown) {
    env.viewX = 100;
    Map fixed("f", "BG", kMapStandard, 0, 0, 0, 1, 100, 0, 740, 480);
    EXPECT_EQ(fixed.displayRect, (Rect{0, 0, 640, 480}));
    env.viewX = 0;
    env.back = platform::Surface(20, 4);
    env.back.Fill(0);
    env.viewWidth = 20;
    env.viewHeight = 4;
    Map clipped("c", "BG", kMapStandard, 0, 0, 0, 0, 5, 1, 9, 3);
    clipped.Draw();
    EXPECT_EQ(clipped.destRect, (Rect{5, 1, 9, 3}));
    EXPECT_EQ(clipped.sourceRect, (Rect{5, 1, 9, 3}));
    int drawn = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 20; ++x) drawn += env.back.PixelAt(x, y) != 0;
    EXPECT_EQ(drawn, 8);
}

// A pixel's value is 10 * y + x, so it tells where it came from. With the view at (2, 1) the
// screen origin shows 12, and screen (2, 1) shows picture (4, 2), which is 24. The map itself
// stays at world x 0.
TEST_F(MapTest, MasterMapShowsTheViewedPartAtTheOrigin) {
    platform::Surface pic(6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) pic.SetPixel(x, y, static_cast<std::uint32_t>(10 * y + x));
    env.bitmaps["WORLD"] = pic;
    env.viewWidth = 3;
    env.viewHeight = 2;
    env.back = platform::Surface(3, 2);
    Map master("world", "WORLD", kMapMaster, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(PaletteFileName.str(), "WORLD");
    env.viewX = 2;
    env.viewY = 1;
    master.Draw();
    EXPECT_EQ(env.back.PixelAt(0, 0), 12u);
    EXPECT_EQ(env.back.PixelAt(2, 1), 24u);
    EXPECT_EQ(master.GetViewportX(), -2);
    EXPECT_EQ(master.GetWorldX(), 0);
}

// BROKEN is listed as a file but has no bitmap behind it, so it exists and still fails to load.
// SMALL is one pixel narrower than the view. The fatal error arrives as an exception out of the
// constructor; returning normally is the failure.
TEST_F(MapTest, BitmapProblemsEndTheProgramWithTheirMessages) {
    env.files["BROKEN"] = 1;
    env.AddBitmap("SMALL", 639, 480);
    struct Case {
        const char* bitmap;
        std::uint32_t kind;
        std::string text;
    };
    const Case cases[] = {
        {"NONE", kMapStandard, "The bitmap file NONE does not exist."},
        {"BROKEN", kMapWrapping, "Error loading the BROKEN bitmap file."},
        {"SMALL", kMapMaster,
         "For the bitmap file SMALL to be a master map, its height and width must be greater or equal to the "
         "height and width of the viewport."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bitmap);
        try {
            Map m("m", c.bitmap, c.kind, 0, 0, 0, 0, 0, 0, 100, 100);
            ADD_FAILURE() << "no fatal error";
        } catch (const platform::FatalErrorRaised& e) {
            EXPECT_EQ(e.text(), c.text);
            EXPECT_EQ(e.caption(), "Exit error.");
        }
    }
}

TEST_F(MapTest, MapsShareOneSurfacePerBitmapAndKey) {
    auto a = Standard();
    auto b = Standard();
    EXPECT_EQ(a->GetSurface(), b->GetSurface());
    EXPECT_EQ(BitmapCache::EntryCount(), 1u);
    EXPECT_EQ(BitmapCache::ReferenceCount(a->GetSurface()), 2u);
    Map keyed("k", "BG", kMapStandard, 0, 0, 0, 0, 0, 0, 10, 10);
    // Setting the key leaves the surface already held in place; the reference count further down
    // still includes this map.
    keyed.SetColorKey(0xFF);
    Map keyedCopy(keyed);  // acquires with the new key: a second surface
    EXPECT_NE(keyedCopy.GetSurface(), a->GetSurface());
    EXPECT_EQ(BitmapCache::EntryCount(), 2u);
    a.reset();
    EXPECT_EQ(BitmapCache::ReferenceCount(b->GetSurface()), 2u);  // b and keyed
    // This map's key has changed since it acquired its surface, so the release has to go by the
    // surface held. Going by the key would leave the first cache entry behind after b is gone.
    keyed.ReleaseBitmap();
    b.reset();
    EXPECT_EQ(BitmapCache::EntryCount(), 1u);
    keyedCopy.ReleaseBitmap();
    EXPECT_EQ(BitmapCache::EntryCount(), 0u);
    // A map without a bitmap releases nothing; a failed load is tried again.
    Map none;
    none.ReleaseBitmap();
    none.bitmapFile = "LATER";
    none.AcquireBitmap();
    EXPECT_EQ(none.GetSurface(), nullptr);
    env.AddBitmap("LATER", 4, 4);
    none.AcquireBitmap();
    EXPECT_NE(none.GetSurface(), nullptr);
}

// Transparency switches one bit of the blit flags and leaves the other set. A user data class past
// the last index becomes -1 with no data. Offsets of 2.5 and -2.5 give 2 and -2, where std::round
// would go away from zero, and a wrapping map reports 0 whatever its offset.
TEST_F(MapTest, SettersAndRounding) {
    Map m;
    m.SetTransparent(1);
    EXPECT_EQ(m.GetBltFlags(), 0x01008000u);
    m.SetTransparent(0);
    EXPECT_EQ(m.GetBltFlags(), 0x01000000u);
    m.SetUserDataClass(UserDataClassLastIndex + 1);
    EXPECT_EQ(m.GetUserDataClass(), -1);
    EXPECT_EQ(m.GetUserData(), nullptr);
    EXPECT_STREQ(m.GetClassName(), "Map");

    const std::pair<float, int> rounding[] = {{-2.5f, -2}, {2.5f, 2}, {2.6f, 3}, {-2.6f, -3}, {0.4f, 0}};
    for (const auto& [offset, expected] : rounding) {
        m.kind = kMapStandard;
        m.offsetX = offset;
        EXPECT_EQ(m.GetViewportX(), expected) << offset;
        m.kind = kMapWrapping;
        EXPECT_EQ(m.GetViewportX(), 0);
    }
}

TEST_F(MapTest, CopyOwnsItsAlarmsShapesAndGrid) {
    auto map = Standard(20);
    map->SetCellSize(64);
    map->AddCollisionSegment(CollisionSegment(10, 10, 90, 10, 1, 0, 0));
    Alarm alarm;
    alarm.SetName("gate");
    alarm.AddCircle(CollisionCircle(5, 5, 3, 0, 0));
    map->AddAlarmCopy(alarm);
    Map copy(*map);
    // The original goes before the checks, so a shape, alarm or grid cell still shared with it
    // would be a dangling pointer here.
    map.reset();
    EXPECT_EQ(copy.GetShapes().GetCount(), 1u);
    EXPECT_EQ(copy.GetGrid().Cell(1, 0).size(), 1u);
    ASSERT_NE(copy.FindAlarm("gate"), nullptr);
    EXPECT_EQ(copy.FindAlarm("gate")->GetShapes().GetCount(), 1u);
    EXPECT_FLOAT_EQ(copy.GetWorldX(), 20);
    EXPECT_NE(copy.GetSurface(), nullptr);
}

// The Draw before saving moves the map from 40 to 42.5, so the record holds a position other than
// the starting one. Texts are not part of the record, while surface and grid are made again by
// Load.
TEST_F(MapTest, SaveAndLoadKeepEveryFieldAndRebuildTheRest) {
    auto map = Standard(40);
    map->SetId(7);
    map->SetScrollSpeedX(2.5f);
    map->SetParallaxY(0.25f);
    map->SetColorKey(0x00FF00FF);
    map->SetTransparent(1);
    map->SetCellSize(129);
    map->AddCollisionSegment(CollisionSegment(0, 50, 200, 50, 3, 0, 0));
    map->AddCollisionCircle(CollisionCircle(150, 150, 20, 4, 1));
    Alarm a;
    a.SetName("zone");
    map->AddAlarmCopy(a);
    map->AddText(nullptr);
    map->Draw();

    const auto bytes = WrittenBytes([&](Stream& s) { map->Save(s); });
    Map loaded;
    auto in = ReaderOver(bytes);
    loaded.Load(*in);
    ASSERT_FALSE(in->Failed());
    EXPECT_TRUE(in->AtEnd());
    // Saving the loaded map again must give identical bytes, which exposes a saved field that Load
    // drops or changes.
    EXPECT_EQ(WrittenBytes([&](Stream& s) { loaded.Save(s); }), bytes);
    EXPECT_TRUE(loaded.GetTexts().empty());
    EXPECT_EQ(loaded.GetCellSize(), 130u);
    EXPECT_NE(loaded.GetSurface(), nullptr);
    for (std::uint32_t c = 0; c < loaded.GetGridColumns(); ++c)
        for (std::uint32_t r = 0; r < loaded.GetGridRows(); ++r)
            EXPECT_EQ(loaded.GetGrid().Cell(c, r).size(), map->GetGrid().Cell(c, r).size()) << c << "," << r;
    // Scrolls on by its parallax from where it was saved.
    loaded.SetParallaxX(0.5f);
    env.deltaX = 4;
    loaded.Draw();
    EXPECT_FLOAT_EQ(loaded.GetWorldX(), map->GetWorldX() + 2);
}

TEST_F(MapTest, LoadRejectsRecordsThatCannotBeRight) {
    Map wrapping("w", "BG", kMapWrapping, 0, 0, 0, 0, 0, 0, 100, 100);
    const auto good = WrittenBytes([&](Stream& s) { wrapping.Save(s); });
    {
        // The unaltered record must load first; otherwise the failures below would prove nothing
        // about the altered bytes.
        Map m;
        auto in = ReaderOver(good);
        m.Load(*in);
        EXPECT_FALSE(in->Failed());
        ASSERT_NE(m.GetWrapSplitter(), nullptr);
        EXPECT_EQ(*m.GetWrapSplitter(), *wrapping.GetWrapSplitter());
    }
    // Offsets in the record: the bitmap name follows behaviour (16), id (4)
    // and the map name (4 + 1).
    auto pathName = good;
    const std::size_t nameAt = 16 + 4 + 4 + 1 + 4;
    ASSERT_EQ(pathName[nameAt], 'B');
    pathName[nameAt] = '/';
    // The splitter's piece count sits 5 bytes (user-data class, reference)
    // plus 4 before the end.
    auto pieces = good;
    // Eight bytes follow the splitter, and the four before them hold its piece count. Writing the
    // lowest of these makes the count 9.
    pieces[pieces.size() - 8 - 4] = 9;
    auto noSplitter = good;
    // Cuts off the 8 trailing bytes, the 264 of the splitter and its presence byte, then writes a
    // presence byte of 0 and a fresh tail: -1 as user data class and a reference of 0.
    noSplitter.resize(noSplitter.size() - 8 - 264 - 1);
    noSplitter.push_back(0);
    for (int i = 0; i < 4; ++i) noSplitter.push_back(0xFF);
    for (int i = 0; i < 4; ++i) noSplitter.push_back(0);
    const std::pair<const char*, std::vector<unsigned char>> cases[] = {
        {"a path as bitmap name", pathName}, {"nine pieces", pieces}, {"wrapping without splitter", noSplitter}};
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        Map m;
        auto in = ReaderOver(bytes);
        m.Load(*in);
        EXPECT_TRUE(in->Failed());
    }
}

// Names match by exact case, and a null name finds nothing. The eleventh text takes the capacity
// from 10 to 20; the reset brings it back to 10, which a plain clear of a vector would not do.
TEST_F(MapTest, LevelLookupsFindMapsByName) {
    env.maps.PushFront(new Map("second", "BG", kMapStandard, 0, 0, 0, 0, 0, 0, 1, 1));
    env.maps.PushFront(new Map("first", "BG", kMapStandard, 0, 0, 0, 0, 0, 0, 1, 1));
    ASSERT_NE(FindMapByName("second"), nullptr);
    EXPECT_STREQ(FindMapByName("second")->GetName(), "second");
    EXPECT_EQ(FindMapByName("Second"), nullptr);
    EXPECT_EQ(FindMapByName(nullptr), nullptr);
    auto* first = FindMapByName("first");
    for (int i = 0; i < 11; ++i) first->AddText(nullptr);
    EXPECT_EQ(first->GetTexts().size(), 11u);
    EXPECT_EQ(first->GetTexts().capacity(), 20u);
    ResetMapTextLists();
    EXPECT_TRUE(first->GetTexts().empty());
    EXPECT_EQ(first->GetTexts().capacity(), 10u);
    env.maps.Clear();
}

// The map stands at world x 100, so the circle at 5 is drawn at 105 and the segment from 1 to 3 at
// 101 to 103. The alarm's shapes use the map's position too, but in a colour of their own.
TEST_F(MapTest, ShapeOutlinesAreDrawnInWorldCoordinates) {
    auto map = Standard(100);
    map->AddCollisionSegment(CollisionSegment(1, 2, 3, 4, 0, 0, 0));
    map->AddCollisionCircle(CollisionCircle(5, 6, 7, 0, 0));
    map->SetShowShapes(1);
    Alarm a;
    a.AddSegment(CollisionSegment(0, 0, 10, 0, 0, 0, 0));
    map->Draw();
    a.DrawShapes(*map);
    ASSERT_EQ(env.debug.size(), 3u);
    EXPECT_TRUE(env.debug[0].circle);  // newest first
    EXPECT_FLOAT_EQ(env.debug[0].a, 105);
    EXPECT_EQ(env.debug[0].colour, 0x00FFFFFFu);
    EXPECT_FLOAT_EQ(env.debug[1].a, 101);
    EXPECT_FLOAT_EQ(env.debug[1].c, 103);
    EXPECT_FLOAT_EQ(env.debug[2].c, 110);
    EXPECT_EQ(env.debug[2].colour, 0x00C8FF64u);
}

// Cutting off the last byte, cutting near the middle and cutting at byte 60 must all mark the
// stream as failed, with at most the two saved maps in the list.
TEST_F(MapTest, AMapListCutInsideAnElementKeepsWhatWasMade) {
    NodeList maps;
    maps.PushFront(Standard().release());
    maps.PushFront(Standard(5).release());
    const auto bytes = WrittenBytes([&](Stream& s) { maps.Save(s); });
    for (std::size_t cut : {bytes.size() - 1, bytes.size() / 2 + 20, std::size_t{60}}) {
        SCOPED_TRACE(cut);
        auto shorter = bytes;
        shorter.resize(cut);
        NodeList loaded;
        auto in = ReaderOver(shorter);
        LoadListOf<Map>(loaded, *in);
        EXPECT_TRUE(in->Failed());
        // The sanitizer's leak check sees any map the list dropped.
        EXPECT_LE(loaded.GetCount(), 2u);
    }
}

// Draws without the fake services, straight to the global back surface, which is put back before
// the local one goes out of scope. A line from x 1 to 6 fills columns 1 to 5.
TEST(MapDebugDrawing, OutlinesGoToTheBackBufferInTheirColours) {
    platform::Surface back(8, 4);
    platform::Surface* before = BackSurface;
    BackSurface = &back;
    Map map;
    map.AddCollisionSegment(CollisionSegment(1, 1, 6, 1, 0, 0, 0));
    map.SetShowShapes(1);
    map.Draw();
    Alarm alarm;
    alarm.AddSegment(CollisionSegment(0, 3, 3, 3, 0, 0, 0));
    alarm.DrawShapes(map);
    BackSurface = before;
    std::vector<std::string> rows;
    for (int y = 0; y < 4; ++y) {
        std::string row;
        for (int x = 0; x < 8; ++x) {
            const std::uint32_t p = back.PixelAt(x, y);
            row += p == platform::PixelFromColorref(0x00FFFFFF) ? 'W' : p == platform::PixelFromColorref(0x00C8FF64) ? 'A' : '.';
        }
        rows.push_back(row);
    }
    // Line ends are not drawn.
    EXPECT_EQ(rows, (std::vector<std::string>{"........", ".WWWWW..", "........", "AAA....."}));
}

}  // namespace
