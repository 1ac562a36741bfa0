/*
 * Checks services the engine takes from its platform layer: named resources, fatal errors, an
 * event, the clock and text conversion. Resources, clock and fatal handler are reached through
 * free functions over process-wide state, so a test that registers or installs something has to
 * undo it before it ends. The handler is cleared inside a death test, whose statement runs in a
 * process of its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/core/FatalError.h"
#include "engine/platform/AutoResetEvent.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FatalSink.h"
#include "engine/platform/ResourcePack.h"
#include "engine/platform/TextEncoding.h"

TEST(ResourcePack, LookupIgnoresCaseOfTypeAndName) {
    platform::Resource r;
    ASSERT_TRUE(platform::FindResource("RCDATA", "KelGame", &r));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data), r.size), "KELGAME-resource");
    EXPECT_TRUE(platform::HasResource("rcdata", "kelgame"));
    EXPECT_FALSE(platform::HasResource("BITMAP", "KelGame"));
    EXPECT_FALSE(platform::HasResource("RCDATA", "KelGam"));

    const unsigned char bytes[] = {9, 8};
    platform::RegisterResource("WAVE", "Click", bytes);
    ASSERT_TRUE(platform::FindResource("wave", "CLICK", &r));
    EXPECT_EQ(r.size, 2u);
    // The list keeps the spelling used at registration, so the search is for the exact "Click".
    auto names = platform::ListResources("WAVE");
    EXPECT_NE(std::find(names.begin(), names.end(), "Click"), names.end());
    platform::UnregisterResource("WAVE", "click");
    EXPECT_FALSE(platform::HasResource("WAVE", "Click"));
}

TEST(FatalError, FormatsBoundedTextUnderItsCaption) {
    const std::string longName(2000, 'x');
    try {
        FatalError("Could not open the file %s for reading.", longName.c_str());
    } catch (const platform::FatalErrorRaised& e) {
        EXPECT_EQ(e.caption(), "Exit error.");
        // 24 characters of lead, 2000 of name and 13 of tail make 2037, so the text is cut to its
        // first 511.
        EXPECT_EQ(e.text().size(), 511u);
        EXPECT_EQ(e.text().substr(0, 24), "Could not open the file ");
    }
}

TEST(FatalErrorDeathTest, EndsTheProcessWithFailure) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::SetFatalHandler(nullptr);
            platform::AddFatalCleanup([] { std::fputs("cleanup ran\n", stderr); });
            FatalError("Internal error!");
        },
        testing::ExitedWithCode(1), "cleanup ran(.|\n)*Exit error.: Internal error!|Exit error.: Internal error!(.|\n)*");
}

TEST(AutoResetEvent, ReleasesOneWaiterPerSet) {
    platform::AutoResetEvent event;
    EXPECT_FALSE(event.Wait(0));
    std::thread waiter([&] { EXPECT_TRUE(event.Wait(5000)); });
    event.Set();
    // Whichever of Set and Wait came first, the waiter has used up the set once it is joined.
    waiter.join();
    EXPECT_FALSE(event.Wait(0)) << "the set was taken by the waiter";
    event.Set();
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(0)) << "sets do not accumulate";
}

TEST(Clock, FakeClockAdvancesOnlyWhenTold) {
    platform::FakeClock fake(100);
    platform::SetClock(&fake);
    EXPECT_EQ(platform::Milliseconds(), 100u);
    platform::SleepMs(16);
    EXPECT_EQ(platform::Milliseconds(), 116u);
    fake.Advance(0xFFFFFFFFu);  // the counter wraps like the system's
    // 116 + 0xFFFFFFFF is 115 modulo 2^32.
    EXPECT_EQ(platform::Milliseconds(), 115u);
    // The fake lives in this function's frame, so it is uninstalled before the frame goes.
    platform::SetClock(nullptr);
}

TEST(TextEncoding, Windows1252) {
    EXPECT_EQ(platform::Cp1252ToCodePoint('A'), U'A');
    EXPECT_EQ(platform::Cp1252ToCodePoint(0x80), U'\u20AC');
    // Windows-1252 has no character at 0x81, which gives the replacement character.
    EXPECT_EQ(platform::Cp1252ToCodePoint(0x81), U'\uFFFD');
    EXPECT_EQ(platform::Cp1252ToCodePoint(0xE9), U'\u00E9');
    EXPECT_EQ(platform::Cp1252ToUtf8("caf\xE9 \x80"), "caf\xC3\xA9 \xE2\x82\xAC");
}
