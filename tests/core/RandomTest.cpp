/*
 * Pins down the number sequences of the Random class and of the two global generators behind
 * RandomInt and RandomFloat. Fixed values guard the sequence itself, while other tests compare two
 * generators draw by draw to show which seeds are equivalent. The last tests write a generator to
 * bytes and load it back, including records that must be refused without changing the object.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "support/StreamBytes.h"

namespace {
std::vector<std::int32_t> Ints(Random& r, std::int32_t n, int count) {
    std::vector<std::int32_t> v;
    for (int i = 0; i < count; ++i) v.push_back(r.NextInt(n));
    return v;
}

// Draws ten numbers from generator B and says whether they are the start-up
// sequence, then ends the process.
[[noreturn]] void ReportGeneratorBAndExit() {
    std::vector<std::int32_t> b;
    for (int i = 0; i < 10; ++i) b.push_back(RandomInt(100));
    const std::vector<std::int32_t> startUp = {0, 49, 26, 45, 10, 34, 44, 81, 69, 60};
    // A death test matches its pattern against stderr, so the verdict has to go there.
    std::fprintf(stderr, "%s\n", b == startUp ? "start-up sequence" : "another sequence");
    std::exit(0);
}
}  // namespace

TEST(Random, NewGeneratorSequence) {
    Random r;
    EXPECT_DOUBLE_EQ(r.Next(), 0.4159993566572666);
    EXPECT_DOUBLE_EQ(r.Next(), 0.09196489071473479);
    EXPECT_DOUBLE_EQ(r.Next(), 0.75641048559919);
    Random s;
    // The integers are the same draws scaled and cut: 0.4159 * 100 gives 41, 0.0919 * 100 gives 9.
    EXPECT_EQ(Ints(s, 100, 10), (std::vector<std::int32_t>{41, 9, 75, 52, 93, 38, 65, 6, 72, 67}));
}

TEST(Random, StartUpGeneratorBAndSeeding) {
    // Generator B as the program starts (seed 78), seen from a fresh process:
    // in this one other tests (or an earlier repeat) may have drawn from it.
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(ReportGeneratorBAndExit(), ::testing::ExitedWithCode(0), "start-up sequence");

    SeedRandom(1234);
    Random expectB;
    expectB.SetSeed(1234 + 77);
    Random expectA;
    expectA.SetSeed(1234);
    // Drawing from both in turn shows that they share no state: a common one would put the pairs
    // out of step after the first round.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(RandomInt(1000), expectB.NextInt(1000));
        EXPECT_EQ(RandomFloat(3.0f), expectA.NextFloat(3.0f));
    }
    // 4294967280 + 77 wraps to 61. No value is compared; the call and one draw just have to
    // complete.
    SeedRandom(0xFFFFFFF0u);  // s + 77 wraps instead of overflowing
    RandomInt(10);
}

TEST(Random, SeedsThatGiveTheSameSequence) {
    struct Case {
        // The sign of a seed is dropped and 0 counts as 1. INT_MIN has no positive counterpart in
        // 32 bits, so it also falls back to 1.
        std::int32_t a, b;
    } cases[] = {{-5, 5}, {1, 0}, {INT_MIN, 1}, {INT_MAX, -INT_MAX}};
    for (const Case& c : cases) {
        Random x, y;
        x.SetSeed(c.a);
        y.SetSeed(c.b);
        for (int i = 0; i < 50; ++i) ASSERT_EQ(x.Next(), y.Next()) << c.a << " vs " << c.b;
    }
    Random fresh, one;
    one.SetSeed(1);
    EXPECT_EQ(Ints(fresh, 1000, 20), Ints(one, 1000, 20));
}

TEST(Random, IntegerRanges) {
    Random r;
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(r.NextInt(1), 0);
        EXPECT_EQ(r.NextInt(0), 0);
        // Cutting goes toward zero, so -5 yields -4 to 0 and not -5.
        const std::int32_t neg = r.NextInt(-5);
        EXPECT_LE(neg, 0);
        EXPECT_GE(neg, -4);
        const double d = r.Next();
        EXPECT_GE(d, 0.0);
        // This bound is 1 - 2^-23. Staying below 1 is what keeps NextInt(100) at 99 or less.
        EXPECT_LE(d, 0.99999988079071044921875);
    }
}

TEST(Random, SaveAndLoadRepeatTheDraws) {
    Random r;
    r.SetSeed(42);
    r.Next();
    const auto bytes = WrittenBytes([&](Stream& s) { r.Save(s); });
    ASSERT_EQ(bytes.size(), 136u);
    // These draws move the generator past the saved point, so the same ten numbers can come again
    // only if Load restores the state.
    const auto first = Ints(r, 1 << 20, 10);
    auto in = ReaderOver(bytes);
    r.Load(*in);
    EXPECT_FALSE(in->Failed());
    EXPECT_EQ(Ints(r, 1 << 20, 10), first);
}

TEST(Random, LoadRejectsImpossibleRecords) {
    Random good;
    good.Next();
    auto bytes = WrittenBytes([&](Stream& s) { good.Save(s); });
    for (std::size_t at : {std::size_t{0}, std::size_t{8}, std::size_t{132}}) {
        auto bad = bytes;
        // Values are stored lowest byte first, so the fourth byte holds the sign bit.
        bad[at + 3] = 0x80;  // a negative iy or table entry would index outside the table
        auto in = ReaderOver(bad);
        Random r;
        r.Load(*in);
        EXPECT_TRUE(in->Failed()) << "offset " << at;
        EXPECT_EQ(r.iy, 0) << "a rejected record changes nothing";
        // A refused load must leave a generator that still draws.
        r.Next();
    }
    auto shortRecord = ReaderOver(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 100));
    Random r;
    r.Load(*shortRecord);
    EXPECT_TRUE(shortRecord->Failed());
    EXPECT_EQ(r.state, 0);
}
