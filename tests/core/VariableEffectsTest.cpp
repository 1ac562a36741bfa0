/*
 * Drives the text effects of Variable one frame at a time and checks fonts and their metrics.
 * EffectFixture builds a text with fake audio, and each StepEffect call counts as one frame; the
 * tests then compare the shown text, the number of typing sounds and the progress fields. While an
 * effect runs, fullText holds the whole value and text only what is visible so far. The font tests
 * compare setters with and without a back surface, since the font itself is built only with one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Variable.h"
#include "support/FakeTextWorld.h"

namespace {

// The fakes are declared before v, so they exist when it is built and are destroyed after it.
struct EffectFixture {
    FakeTextWorld world;
    FakeAudio audio;
    FakeSound* sound = audio.Add("key");
    Variable v;

    EffectFixture(std::uint32_t kind, std::int32_t period, std::int32_t steps, const char* value,
                  Rect frame = Rect{0, 0, 200, 100}) {
        MakeText(v, RespectingWords, frame, nullptr);
        v.SetTypingSound("key");
        // The timing has to be in place before the value arrives, because a period of 0 makes
        // SetString prepare nothing.
        v.SetEffectTiming(period, steps);
        v.SetEffect(kind);  // no text yet: prepared by the value setter
        v.SetString(value);
    }
    int Plays() { return audio.plays[sound]; }
    // The text pointer may be null, and building a std::string from null is undefined, so null
    // counts as empty.
    std::string Shown() const { return v.text ? std::string(v.text) : std::string(); }
};

// Accepts a text of equal length in which letters keep their case, digits stay digits and the rest
// is unchanged: for "Ab1-", "Qc7-" passes and "Qc7+" does not. The letter ranges stop at Y and y
// because the random letters never reach Z. A plain Z shown as itself would therefore be rejected.
bool IsScrambleOf(const std::string& shown, const std::string& plain) {
    if (shown.size() != plain.size()) return false;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const char p = plain[i], s = shown[i];
        if (p >= 'A' && p <= 'Z' ? !(s >= 'A' && s <= 'Y')
            : p >= 'a' && p <= 'z' ? !(s >= 'a' && s <= 'y')
            : p >= '0' && p <= '9' ? !(s >= '0' && s <= '9')
                                   : s != p)
            return false;
    }
    return true;
}

}  // namespace

// With a period of 3, character k appears on frame 3k: "a" on frame 3, "b" on 6, the space on 9
// without a sound, "c" on 12.
TEST(VariableEffects, CharacterByCharacterTimeline) {
    EffectFixture f(CharacterByCharacterEffect, 3, 0, "ab c");
    EXPECT_EQ(f.v.pageChars, 4);
    // frame: text shown and typing sounds so far
    const std::vector<std::pair<std::string, int>> expected = {
        {"", 0}, {"", 0}, {"a", 1}, {"a", 1}, {"a", 1}, {"ab", 2}, {"ab", 2}, {"ab", 2}, {"ab ", 2},
        {"ab ", 2}, {"ab ", 2}, {"ab c", 3},
    };
    for (std::size_t frame = 0; frame < expected.size(); ++frame) {
        f.v.StepEffect();
        EXPECT_EQ(f.Shown(), expected[frame].first) << frame + 1;
        EXPECT_EQ(f.Plays(), expected[frame].second) << frame + 1;
        EXPECT_EQ(f.v.effectFinished, 0);
    }
    // Finishing takes one more step, which neither waits for the period nor plays a sound.
    f.v.StepEffect();
    EXPECT_EQ(f.v.effectFinished, 1);
    EXPECT_EQ(f.Shown(), "ab c");
    EXPECT_EQ(f.v.fullText, nullptr);
    EXPECT_EQ(f.Plays(), 3);
    // Placement is limited to the revealed characters while it runs.
    f.v.SetEffect(CharacterByCharacterEffect);
    f.v.StepEffect();
    f.v.StepEffect();
    f.v.StepEffect();
    EXPECT_EQ(f.v.PlaceCharacters().size(), 1u);
}

// With a period of 1 each step reveals one line together with its newline. The effect does not
// notice the end on the step that shows the last line: step 4 still counts a line and plays a
// sound, and step 5 finishes silently.
TEST(VariableEffects, LineByLineTimeline) {
    // Four lines per page (frame 40 high, 10-pixel lines).
    EffectFixture f(LineByLineEffect, 1, 0, "one\ntwo\nthree", Rect{0, 0, 200, 40});
    f.v.StepEffect();
    EXPECT_EQ(f.Shown(), "one\n");
    f.v.StepEffect();
    EXPECT_EQ(f.Shown(), "one\ntwo\n");
    f.v.StepEffect();
    EXPECT_EQ(f.Shown(), "one\ntwo\nthree");
    EXPECT_EQ(f.v.linesRevealed, 3);
    f.v.StepEffect();  // past the end: one more line and the sound
    EXPECT_EQ(f.v.linesRevealed, 4);
    EXPECT_EQ(f.Plays(), 4);
    f.v.StepEffect();
    EXPECT_EQ(f.v.effectFinished, 1);
    EXPECT_EQ(f.Plays(), 4);

    EffectFixture g(LineByLineEffect, 1, 0, "ab\n", Rect{0, 0, 200, 40});
    g.v.StepEffect();
    EXPECT_EQ(g.v.linesRevealed, 2);  // the text ends right after the newline
}

// The step count of 2 gives two scrambled frames, each with as many sounds as the page has
// characters. The third step shows the plain text, plays once and finishes in the same frame,
// which makes 4 + 4 + 1 = 9 sounds.
TEST(VariableEffects, AsciiScramblesThePageThenShowsIt) {
    EffectFixture f(ASCIIEffect, 1, 2, "Ab1-");
    f.v.StepEffect();
    EXPECT_TRUE(IsScrambleOf(f.Shown(), "Ab1-")) << f.Shown();
    EXPECT_EQ(f.Plays(), 4);
    f.v.StepEffect();
    EXPECT_TRUE(IsScrambleOf(f.Shown(), "Ab1-")) << f.Shown();
    EXPECT_EQ(f.Plays(), 8);
    EXPECT_EQ(f.v.effectFinished, 0);
    f.v.StepEffect();
    EXPECT_EQ(f.Shown(), "Ab1-");
    EXPECT_EQ(f.v.effectFinished, 1);
    EXPECT_EQ(f.Plays(), 9);
}

TEST(VariableEffects, SequentialDecodingTimeline) {
    EffectFixture f(SequentialDecoding, 1, 1, "A-B");
    EXPECT_EQ(f.v.pageChars, 3);
    EXPECT_TRUE(f.v.IsPending(0) && f.v.IsPending(1) && f.v.IsPending(2));
    EXPECT_EQ(f.Shown(), "");  // the page starts out blank
    f.v.StepEffect();  // scrambled page, then position 0 (A) decodes with a sound
    EXPECT_TRUE(IsScrambleOf(f.Shown(), "A-B")) << f.Shown();
    EXPECT_FALSE(f.v.IsPending(0));
    EXPECT_TRUE(f.v.IsPending(1));
    EXPECT_EQ(f.Plays(), 1);
    f.v.StepEffect();  // the dash goes silently, then B with a sound, in one step
    // Only position 0 is compared, because it was decoded by an earlier step. B leaves the list
    // during this step and need not be visible yet.
    EXPECT_EQ(f.Shown()[0], 'A');
    EXPECT_FALSE(f.v.IsPending(1));
    EXPECT_FALSE(f.v.IsPending(2));
    EXPECT_EQ(f.Plays(), 2);
    f.v.StepEffect();  // the list is empty
    EXPECT_EQ(f.Shown(), "A-B");
    EXPECT_EQ(f.v.allDecoded, 1);
    EXPECT_EQ(f.v.effectFinished, 0);
    // The end takes two steps: the one before found the list empty and set allDecoded, and this
    // one finishes with the third sound.
    f.v.StepEffect();
    EXPECT_EQ(f.v.effectFinished, 1);
    EXPECT_EQ(f.Shown(), "A-B");
    EXPECT_EQ(f.Plays(), 3);
}

TEST(VariableEffects, RandomDecodingRevealsEveryPositionOnce) {
    const std::string plain = "Tower 42 ready";
    EffectFixture f(RandomDecoding, 1, 2, plain.c_str());
    // A fixed seed makes the decoding order repeatable. The limit of 200 steps below keeps the
    // test from hanging if the effect never finishes.
    TextRandom().SetSeed(99);
    int decoded = 0;
    for (int step = 0; step < 200 && !f.v.effectFinished; ++step) {
        // A position decoded by an earlier step shows its real character.
        std::vector<bool> wasDecoded(plain.size());
        // The state is taken before the step, since a position decoded during the step may still
        // show a scrambled character in that frame.
        for (std::size_t i = 0; i < plain.size(); ++i) wasDecoded[i] = !f.v.IsPending(static_cast<int>(i));
        f.v.StepEffect();
        if (f.v.effectFinished) break;
        int real = 0;
        for (std::size_t i = 0; i < plain.size(); ++i)
            if (wasDecoded[i]) {
                EXPECT_EQ(f.Shown()[i], plain[i]) << step;
                ++real;
            }
        // The count of decoded positions may stand still between steps but must not fall, as a
        // decoded position does not go back to the list.
        EXPECT_GE(real, decoded);
        decoded = real;
    }
    EXPECT_EQ(f.v.effectFinished, 1);
    EXPECT_EQ(f.Shown(), plain);
    EXPECT_EQ(f.Plays(), 1);  // only the finish plays for random decoding
}

TEST(VariableEffects, ScramblesNeverShowZ) {
    FakeTextWorld world;
    // 59 seeds with 50 draws each. IsScrambleOf relies on the same letter ranges.
    for (std::int32_t seed = 1; seed < 60; ++seed) {
        TextRandom().SetSeed(seed);
        for (int i = 0; i < 50; ++i) {
            EXPECT_NE(RandomUppercaseLetter(), 'Z');
            EXPECT_NE(RandomLowercaseLetter(), 'z');
            const char d = RandomDigit();
            EXPECT_TRUE(d >= '0' && d <= '9');
        }
    }
}

TEST(VariableEffects, ValueChangeRestartsAndPeriodZeroPreparesNothing) {
    EffectFixture f(CharacterByCharacterEffect, 1, 0, "first");
    f.v.StepEffect();
    f.v.StepEffect();
    EXPECT_EQ(f.Shown(), "fi");
    // Changing the value in the middle of a run blanks the text and begins again with the new one.
    f.v.SetString("next");
    EXPECT_EQ(f.Shown(), "");
    EXPECT_STREQ(f.v.fullText, "next");
    EXPECT_EQ(f.v.revealed, 0);
    f.v.StepEffect();
    EXPECT_EQ(f.Shown(), "n");
    // An idle text does not start again on a value change.
    for (int i = 0; i < 10; ++i) f.v.StepEffect();
    EXPECT_EQ(f.v.effectFinished, 1);
    f.v.SetString("later");
    EXPECT_EQ(f.Shown(), "later");

    // The effect is neither prepared nor finished here, so effectFinished = 0 alone does not mean
    // that an effect is running.
    EffectFixture z(CharacterByCharacterEffect, 0, 0, "never");
    EXPECT_EQ(z.v.fullText, nullptr);
    EXPECT_EQ(z.v.effectFinished, 0);
    z.v.StepEffect();
    EXPECT_EQ(z.Shown(), "never");  // nothing was prepared, nothing steps

    Variable other;
    other.SetEffect(9);  // not an effect
    EXPECT_EQ(other.effect, NoEffect);
    EXPECT_EQ(other.effectFinished, 1);
}

TEST(VariableEffects, PendingListHelpers) {
    EffectFixture f(RandomDecoding, 1, 1, "abcd");
    // RemovePending takes an index into the list, while IsPending takes a position in the text.
    // The two agree only until the first removal, which is why removing index 0 three times
    // empties the list.
    f.v.RemovePending(1);  // 0, 2, 3
    EXPECT_TRUE(f.v.IsPending(0));
    EXPECT_FALSE(f.v.IsPending(1));
    EXPECT_TRUE(f.v.IsPending(3));
    for (int i = 0; i < 3; ++i) f.v.RemovePending(0);
    EXPECT_EQ(f.v.PickPending(), -1);
    EXPECT_EQ(f.v.allDecoded, 1);
    f.v.pageChars = 0;
    EXPECT_FALSE(f.v.IsPending(0));
}

TEST(VariableFonts, DescriptionAndExtentsOnTheBackBuffer) {
    FakeTextWorld world;
    world.UseBackSurface();
    Variable v;
    v.SetFontHeight(16.0f);
    v.SetFontWidth(6);
    // Both sizes are scaled by 4/3 and negated: 16 becomes 21.33 and is stored as -21, and 6
    // becomes -8.
    EXPECT_EQ(v.logFont.height, -21);
    EXPECT_EQ(v.logFont.width, -8);
    ASSERT_NE(v.font, nullptr);
    EXPECT_EQ(v.font->FamilyName(), "Liberation Sans");
    EXPECT_GT(v.charExtents['W'].cx, v.charExtents['i'].cx);
    EXPECT_GT(v.charExtents['x'].cy, 20);
    EXPECT_EQ(v.charExtents['\n'].cx, 0);
    // The height belongs to the font, not to the glyph, so each printable code reports the same
    // cy.
    for (int c = 32; c < 256; ++c) EXPECT_EQ(v.charExtents[c].cy, v.charExtents['x'].cy) << c;

    v.SetFontName("Courier New");
    EXPECT_EQ(v.font->FamilyName(), "Liberation Mono");
    // In a fixed-pitch font the wide and the narrow letter must measure the same, which shows that
    // the extents were taken again for the new font.
    EXPECT_EQ(v.charExtents['W'].cx, v.charExtents['i'].cx);
    v.SetFontName(nullptr);
    EXPECT_STREQ(v.fontName.c_str(), "Arial");
    v.SetItalic(1);
    EXPECT_EQ(v.logFont.italic, 1);
    v.SetUnderline(1);
    v.SetStrikeOut(1);
    EXPECT_EQ(v.logFont.underline, 1);
    EXPECT_EQ(v.logFont.strikeOut, 1);

    // Weights are cut down to a whole hundred and limited to 900, so 99 becomes 0 and the largest
    // unsigned value does not turn negative.
    const struct {
        std::uint32_t in;
        std::int32_t out;
    } weights[] = {{750, 700}, {1000, 900}, {99, 0}, {900, 900}, {0xFFFFFFFFu, 900}};
    for (const auto& w : weights) {
        v.SetFontWeight(w.in);
        EXPECT_EQ(v.fontWeight, w.out) << w.in;
        EXPECT_EQ(v.logFont.weight, w.out) << w.in;
    }
}

TEST(VariableFonts, WithoutABackBufferOnlyTheFieldsChange) {
    FakeTextWorld world;
    Variable v;
    v.SetFontHeight(30.0f);
    v.SetColor(0x00123456);
    EXPECT_EQ(v.fontHeight, 30.0f);
    EXPECT_EQ(v.color, 0x00123456u);
    EXPECT_EQ(v.logFont.height, 0);
    EXPECT_EQ(v.font, nullptr);
    v.SetFontName("Times New Roman");
    EXPECT_STREQ(v.fontName.c_str(), "Arial");  // the name needs the back buffer
    EXPECT_EQ(v.charExtents['x'].cx, 0);

    FakeAudio audio;
    audio.Add("a");
    v.SetTypingSound("a");
    // An unknown sound name leaves the earlier choice in place.
    v.SetTypingSound("missing");
    EXPECT_EQ(v.typingSound, audio.FindSoundByName("a"));
}
