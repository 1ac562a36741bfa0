/*
 * Checks a Variable as a value and as a stored record: conversions, the display text that follows
 * a new value, copying, lookup by name, reading a text file, and saving. A test first creates a
 * FakeTextWorld, so the world outlives the variables declared after it. Record tests pass through
 * Saved and Reloaded, which turn a variable into bytes and back, so the bytes can be compared,
 * edited or cut in between. The default variable and the user-data table outlast a single check,
 * so the tests that change them put them back.
 */
#include "engine/core/Variable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Random.h"
#include "support/FakeTextWorld.h"
#include "support/StreamBytes.h"
#include "support/TempDir.h"

namespace {

// Inserting before End() appends, so the list keeps the order of the calls. The duplicate-name
// test and the map registration test both depend on that order. The list holds the raw pointer,
// and callers here only borrow it.
Variable* AddLevelVariable(FakeTextWorld& world, const char* name) {
    auto* v = new Variable();
    v->SetName(name);
    world.variables.InsertBefore(v, world.variables.End());
    return v;
}

// Gives the exact bytes of one record, so two variables can be compared in full, including fields
// no test reads by name.
std::vector<unsigned char> Saved(const Variable& v) {
    return WrittenBytes([&](Stream& s) { v.Save(s); });
}

// Hands back the variable even when reading failed; only ok tells the two apart. It needs both a
// stream that has not failed and a reader at its end, so a Load that stops short of the last byte
// counts as a failure too.
std::unique_ptr<Variable> Reloaded(const std::vector<unsigned char>& bytes, bool* ok = nullptr) {
    auto v = std::make_unique<Variable>();
    auto reader = ReaderOver(bytes);
    v->Load(*reader);
    if (ok) *ok = !reader->Failed() && reader->AtEnd();
    return v;
}

}  // namespace

TEST(Variable, DefaultsAreThoseOfAPlainValue) {
    FakeTextWorld world;
    Variable v;
    EXPECT_EQ(v.valueKind, kObjectValue);
    EXPECT_EQ(v.object, nullptr);
    EXPECT_EQ(v.text, nullptr);
    EXPECT_EQ(v.displayType, NotAText);
    EXPECT_EQ(v.integerDisplay, 1);
    EXPECT_STREQ(v.fontName.c_str(), "Arial");
    EXPECT_EQ(v.fontWidth, 6);
    EXPECT_EQ(v.fontHeight, 16.0f);
    EXPECT_EQ(v.fontWeight, 100);
    EXPECT_EQ(v.color, 0x0070A7BCu);
    EXPECT_EQ(v.borderColor, 0x00FF00FFu);
    EXPECT_EQ(v.arrowColor, 0x00FF00FFu);
    EXPECT_EQ(v.arrowSize, 16);
    EXPECT_EQ(v.scrollRightKey, 0x4Du);
    EXPECT_EQ(v.scrollLeftKey, 0x4Bu);
    EXPECT_EQ(v.scrollUpKey, 0x4Cu);  // keypad 5, not keypad 8
    EXPECT_EQ(v.scrollDownKey, 0x50u);
    EXPECT_EQ(v.effectFinished, 1);
    EXPECT_EQ(v.screenFixed, 1);
    EXPECT_EQ(v.userDataClass, -1);
    EXPECT_STREQ(v.logFont.faceName, "Arial");
    EXPECT_EQ(v.logFont.weight, 100);
    EXPECT_EQ(v.logFont.charSet, 1);
    EXPECT_EQ(v.font, nullptr);
    // No font exists yet, so no character has been measured.
    EXPECT_EQ(v.charExtents['x'].cx, 0);
    EXPECT_STREQ(v.GetClassName(), "Variable");

    // The constructor builds the display text at once. Integer display is on by default, so the
    // text is "42" without decimals.
    Variable fromInt(42);
    EXPECT_EQ(fromInt.valueKind, kNumberValue);
    EXPECT_STREQ(fromInt.GetText(), "42");
    EXPECT_EQ(fromInt.textLength, 2u);
}

TEST(Variable, ConstructionReseedsTheTextGenerator) {
    FakeTextWorld world;
    // With the clock held at 777 both constructors seed from the same time. Two numbers are drawn
    // before b is built, so the next draw can equal the first only if building b restarted the
    // sequence. Creating a Variable between two draws therefore changes what the second one gives.
    world.clock.SetCalendarSeconds(777);
    Variable a;
    const double first = TextRandom().Next();
    TextRandom().Next();
    Variable b;
    EXPECT_EQ(TextRandom().Next(), first);
}

TEST(Variable, ValueTestsAndConversions) {
    FakeTextWorld world;
    // Numbers lose their fraction toward zero before they are compared, so 2.9 equals 2 and -2.9
    // equals -2. Values beyond 32 bits clamp to the nearest limit and NaN counts as 0. A string or
    // an object is never parsed: it converts to 0, yet compared with 0 it is greater and not
    // equal.
    struct Case {
        const char* what;
        std::function<void(Variable&)> set;
        std::int32_t n;
        bool eq, lt, le, gt, ge;
        std::int32_t toInt;
    } cases[] = {
        {"2.9 vs 2", [](Variable& v) { v.SetDouble(2.9); }, 2, true, false, true, false, true, 2},
        {"-2.9 vs -2", [](Variable& v) { v.SetDouble(-2.9); }, -2, true, false, true, false, true, -2},
        {"7 vs 8", [](Variable& v) { v.SetInt(7); }, 8, false, true, true, false, false, 7},
        {"7 vs 6", [](Variable& v) { v.SetFloat(7.0f); }, 6, false, false, false, true, true, 7},
        {"string vs 0", [](Variable& v) { v.SetString("12"); }, 0, false, false, false, true, true, 0},
        {"object vs 0", [](Variable&) {}, 0, false, false, false, true, true, 0},
        {"1e42 saturates", [](Variable& v) { v.SetDouble(1e42); }, std::numeric_limits<std::int32_t>::max(), true,
         false, true, false, true, std::numeric_limits<std::int32_t>::max()},
        {"-1e42 saturates", [](Variable& v) { v.SetDouble(-1e42); }, std::numeric_limits<std::int32_t>::min(), true,
         false, true, false, true, std::numeric_limits<std::int32_t>::min()},
        {"NaN is 0", [](Variable& v) { v.SetDouble(std::nan("")); }, 0, true, false, true, false, true, 0},
    };
    for (const auto& c : cases) {
        // A fresh variable for each case; the object case sets nothing and relies on the default
        // kind.
        Variable v;
        c.set(v);
        EXPECT_EQ(v.EqualsInt(c.n), c.eq) << c.what;
        EXPECT_EQ(v.LessThanInt(c.n), c.lt) << c.what;
        EXPECT_EQ(v.LessOrEqualInt(c.n), c.le) << c.what;
        EXPECT_EQ(v.GreaterThanInt(c.n), c.gt) << c.what;
        EXPECT_EQ(v.GreaterOrEqualInt(c.n), c.ge) << c.what;
        EXPECT_EQ(v.ToInt(), c.toInt) << c.what;
    }
}

TEST(Variable, DisplayTextFollowsTheValue) {
    FakeTextWorld world;
    Variable v;
    // Integer display is still on here, so 2.25 appears as "2". With the flag off, the next value
    // gets six decimals.
    v.SetDouble(2.25);
    EXPECT_STREQ(v.GetText(), "2");
    v.SetIntegerDisplay(0);
    v.SetDouble(2.5);
    EXPECT_STREQ(v.GetText(), "2.500000");
    v.SetString("hello");
    EXPECT_STREQ(v.GetText(), "hello");
    EXPECT_EQ(v.textLength, 5u);
    // A null string still changes the kind to string, so code that sees kStringValue must expect
    // both pointers to be null.
    v.SetString(nullptr);
    EXPECT_EQ(v.valueKind, kStringValue);
    EXPECT_EQ(v.string, nullptr);
    EXPECT_EQ(v.text, nullptr);
    EXPECT_EQ(v.textLength, 0u);
    // An empty string has no display text buffer either: text is null, not a pointer to "".
    v.SetString("");
    EXPECT_EQ(v.text, nullptr);

    // An object value shows its address in upper-case hexadecimal, null as zeros.
    Variable object;
    // Subtracting from an object value changes no number but still rebuilds the display text,
    // which is what the next check reads. Two digits per byte make 16 zeros where pointers have 8
    // bytes.
    object.SubtractFloat(1.0f);
    EXPECT_EQ(std::string(object.GetText()), std::string(2 * sizeof(void*), '0'));
}

TEST(Variable, HugeNumbersAreFormattedWithinTheBuffer) {
    FakeTextWorld world;
    Variable v;
    v.SetIntegerDisplay(0);
    v.SetDouble(1e300);  // "%f" would need over 300 characters
    // The value buffer has 50 bytes, so 49 characters and the terminator fit. textLength gives the
    // length after the cut, not the one the full number would have had.
    EXPECT_EQ(v.textLength, 49u);
    EXPECT_EQ(std::strlen(v.valueText), 49u);
    EXPECT_EQ(std::string(v.GetText()).substr(0, 4), "1000");
    v.SetIntegerDisplay(1);
    // Integer display does not pass through the clamped 32-bit conversion: -1e60 would need a sign
    // and 61 digits, and is cut to 49 characters as well.
    v.SetDouble(-1e60);
    EXPECT_EQ(v.textLength, 49u);
}

TEST(Variable, PostIncrementAndSubtract) {
    FakeTextWorld world;
    Variable v;
    v.SetInt(7);
    // The returned copy holds the 7 from before the step, while v goes on to 8 and its text
    // follows.
    Variable old = v.PostIncrement();
    EXPECT_EQ(old.valueKind, kNumberValue);
    EXPECT_EQ(old.number, 7.0);
    EXPECT_EQ(v.number, 8.0);
    EXPECT_STREQ(v.GetText(), "8");
    v.SubtractFloat(0.5f);
    EXPECT_EQ(v.number, 7.5);

    Variable s;
    s.SetString("abc");
    // A string cannot be incremented. The call leaves it alone and returns a variable of the
    // default object kind, so callers can't assume the result is a number.
    Variable none = s.PostIncrement();
    EXPECT_EQ(none.valueKind, kObjectValue);
    EXPECT_STREQ(s.string, "abc");
    delete[] s.text;  // the subtraction rebuilds the display text even for a string
    // The pointer dangles after the delete, and a later rebuild or the destructor may free
    // whatever it holds.
    s.text = nullptr;
    s.SubtractFloat(3.0f);
    EXPECT_STREQ(s.string, "abc");
    EXPECT_STREQ(s.GetText(), "abc");
}

TEST(Variable, FindByNameAndTheDefaultVariable) {
    FakeTextWorld world;
    Variable* score = AddLevelVariable(world, "Score");
    Variable* second = AddLevelVariable(world, "Score");
    // Two variables share the name and the one added first is found. Names are case-sensitive, and
    // a null name finds nothing.
    EXPECT_EQ(FindVariable("Score"), score);
    EXPECT_NE(FindVariable("Score"), second);
    EXPECT_EQ(FindVariable("score"), nullptr);
    EXPECT_EQ(FindVariable(nullptr), nullptr);

    VariableRef(("Score")).Get()->SetInt(3);
    EXPECT_EQ(score->ToInt(), 3);

    // A reference to an unknown name falls back to one shared default variable instead of null.
    // The 5 written through "NoSuchText" is therefore read back through "Other", while Score keeps
    // its 3.
    VariableRef missing("NoSuchText");
    EXPECT_EQ(missing.Get(), &DefaultVariable());
    missing->SetInt(5);
    EXPECT_EQ(VariableRef("Other").Get()->ToInt(), 5);
    EXPECT_EQ(score->ToInt(), 3);

    // The list still holds both Score entries, but without a level the search does not use them.
    world.hasLevel = false;
    EXPECT_EQ(FindVariable("Score"), nullptr);
    EXPECT_EQ(VariableRef("Score").Get(), &DefaultVariable());
    // Failed lookups share this object, so the 5 must not stay behind for another test.
    DefaultVariable().SetInt(0);
}

TEST(Variable, CopyOfAPlainValueKeepsItsOwnTextFields) {
    FakeTextWorld world;
    Variable source;
    source.SetName("plain");
    source.SetIntegerDisplay(0);
    source.SetPaused(1);
    source.SetDouble(1.5);
    source.SetHidden(1);
    source.frame = Rect{1, 2, 3, 4};
    source.fontName = "Courier New";
    // For a variable of type NotAText the copy takes the name, the value, the display flags and
    // the display text. Hidden, frame and font name start from their defaults, whatever the source
    // holds.
    Variable copy(source);
    EXPECT_STREQ(copy.GetName(), "plain");
    EXPECT_EQ(copy.number, 1.5);
    EXPECT_EQ(copy.integerDisplay, 0);
    EXPECT_EQ(copy.paused, 1);
    EXPECT_STREQ(copy.GetText(), "1.500000");
    EXPECT_EQ(copy.hidden, 0);
    EXPECT_EQ(copy.frame, Rect{});
    EXPECT_STREQ(copy.fontName.c_str(), "Arial");
    EXPECT_EQ(copy.font, nullptr);

    Variable text;
    text.SetDisplayType(RespectingWords);
    text.SetFrame(10, 20, 110, 70);
    text.SetHidden(1);
    text.SetString("copied");
    text.fontName = "Courier New";
    text.logFont.SetFaceName("Courier New");
    text.logFont.height = -21;
    // Clone returns a base pointer to a new object, which the test takes over. Since the source
    // has a text display type, its frame, hidden flag and font description come along this time.
    std::unique_ptr<Variable> clone(static_cast<Variable*>(text.Clone()));
    EXPECT_EQ(clone->frame, (Rect{10, 20, 110, 70}));
    // One less than the distance between the edges: 110 - 10 - 1 = 99.
    EXPECT_EQ(clone->frameWidth, 99);
    EXPECT_EQ(clone->hidden, 1);
    EXPECT_EQ(clone->arrowSize, 0);
    EXPECT_STREQ(clone->GetText(), "copied");
    ASSERT_NE(clone->font, nullptr);  // its own font from the copied description
    // Courier New is served by Liberation Mono, which has the same character widths.
    EXPECT_EQ(clone->font->FamilyName(), "Liberation Mono");
    // Each variable needs its own buffer; a shared one would be freed twice.
    EXPECT_NE(clone->text, text.text);
}

TEST(Variable, AssignmentCopiesValueAndTextOnly) {
    FakeTextWorld world;
    Variable a, b;
    a.SetName("a");
    a.SetString("value");
    a.SetDisplayType(RespectingWords);
    b.SetName("b");
    // Unlike the copy constructor, assignment leaves the target's name and display type alone, so
    // b stays a plain value named "b".
    b = a;
    EXPECT_STREQ(b.GetName(), "b");
    EXPECT_STREQ(b.string, "value");
    EXPECT_STREQ(b.GetText(), "value");
    EXPECT_EQ(b.displayType, NotAText);
    // Self-assignment must keep the text. Freeing the old buffer before reading the source would
    // destroy the very string being copied.
    b = b;
    EXPECT_STREQ(b.GetText(), "value");
}

TEST(Variable, UserDataClassIsClonedFromThePrototype) {
    FakeTextWorld world;
    UserDataClassTable = AllocateFunctionTable<node*>(1);
    // Slot 0 holds the prototype and the last index is 0, so class 0 is the only valid one. Class
    // 3 is out of range and gives no user data.
    UserDataClassTable[0] = new Variable(9);
    UserDataClassLastIndex = 0;
    Variable v;
    v.SetUserDataClass(3);
    EXPECT_EQ(v.GetUserData(), nullptr);
    v.SetUserDataClass(0);
    ASSERT_NE(v.GetUserData(), nullptr);
    EXPECT_NE(v.GetUserData(), UserDataClassTable[0]);
    EXPECT_EQ(v.userDataClass, 0);
    // The copy clones the user data again instead of sharing the pointer, so each variable has an
    // object of its own.
    Variable copy(v);
    ASSERT_NE(copy.GetUserData(), nullptr);
    EXPECT_NE(copy.GetUserData(), v.GetUserData());
    EXPECT_EQ(copy.userDataClass, 0);

    // A user-data object survives the save record.
    auto back = Reloaded(Saved(v));
    ASSERT_NE(back->GetUserData(), nullptr);
    EXPECT_EQ(static_cast<Variable*>(back->GetUserData())->ToInt(), 9);
    FreeFunctionTables();
    // Goes with the freed table: an index left at 0 would still point at a slot.
    UserDataClassLastIndex = -1;
}

TEST(Variable, SaveRecordRoundTrip) {
    FakeTextWorld world;
    FakeAudio audio;
    FakeMap& hud = world.AddMap("hud", 300, 200);
    audio.Add("type");
    Variable v;
    v.SetName("status");
    v.SetMap("hud");
    v.SetDisplayType(VerticalScrolling);
    v.SetFrame(20, 30, 120, 90);
    v.SetTypingSound("type");
    v.SetColor(0x00112233);
    v.SetBorder(1);
    v.SetLeftMargin(4);
    v.SetTopMargin(5);
    v.SetLineSpacing(2);
    v.SetCharSpacing(1);
    v.SetScrollUpKey(0x48);
    v.verticalScroll = 2;
    v.SetString("Hello, world");
    v.verticalScroll = 2;  // saved as it stands
    const auto bytes = Saved(v);

    // Removes v from the map's list, so the single entry found after loading must come from Load
    // registering the new variable.
    hud.texts.clear();
    bool ok = false;
    auto back = Reloaded(bytes, &ok);
    EXPECT_TRUE(ok);
    EXPECT_STREQ(back->GetName(), "status");
    EXPECT_EQ(back->valueKind, kStringValue);
    EXPECT_STREQ(back->string, "Hello, world");
    EXPECT_STREQ(back->GetText(), "Hello, world");
    EXPECT_EQ(back->textLength, 12u);
    EXPECT_EQ(back->map, hud.AsMap());
    ASSERT_EQ(hud.texts.size(), 1u);
    EXPECT_EQ(hud.texts[0], back.get());
    // The sound is the level's of that name when it first plays, not one
    // found while the record was read.
    EXPECT_EQ(back->typingSound, nullptr);
    back->PlayTypingSound();
    EXPECT_EQ(back->typingSound, audio.FindSoundByName("type"));
    EXPECT_EQ(back->frame, v.frame);
    EXPECT_EQ(back->screenFrame, v.screenFrame);
    EXPECT_EQ(back->color, 0x00112233u);
    EXPECT_EQ(back->border, 1);
    EXPECT_EQ(back->leftMargin, 4);
    EXPECT_EQ(back->topMargin, 5);
    EXPECT_EQ(back->scrollUpKey, 0x48u);
    EXPECT_EQ(back->verticalScroll, 2);
    EXPECT_EQ(back->displayType, VerticalScrolling);
    EXPECT_EQ(back->frameWidth, v.frameWidth);
    // Saving the loaded variable again must give identical bytes, which also covers the fields not
    // compared above.
    EXPECT_EQ(Saved(*back), bytes);

    // The item order: after the name come the kind and the value, the two
    // flags, the reserved word, the 50-byte value buffer and the map field.
    const std::string name = "status";
    // The name is searched for, so the check does not depend on what precedes it in the record.
    // From there p steps over each field: kind 4, length 4, the 12 characters without a
    // terminator, two flag bytes, 4 and 50. That puts the map field 76 bytes after the name.
    auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    ASSERT_NE(at, bytes.end());
    std::size_t p = static_cast<std::size_t>(at - bytes.begin()) + name.size();
    EXPECT_EQ(bytes[p], 2);  // kind: string
    p += 4;
    EXPECT_EQ(bytes[p], 12);  // its length
    p += 4 + 12;
    EXPECT_EQ(bytes[p], 1);      // integer display
    EXPECT_EQ(bytes[p + 1], 0);  // paused
    p += 2 + 4 + 50;
    EXPECT_EQ(bytes[p], 1);  // has a map
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[p + 1])), "hud");
    // The record ends with the user-data class and a null user-data reference.
    const std::vector<unsigned char> tail(bytes.end() - 8, bytes.end());
    EXPECT_EQ(tail, (std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
}

TEST(Variable, LoadKeepsTheNameAndDropsUnknownMapsAndSounds) {
    FakeTextWorld world;
    FakeAudio audio;
    world.AddMap("gone", 100, 100);
    audio.Add("gone");
    Variable fps;
    fps.SetName("FPS");
    fps.SetMap("gone");
    fps.SetTypingSound("gone");
    fps.SetDouble(60);
    const auto bytes = Saved(fps);
    // The record still names a map and a sound called "gone", but neither exists when it is read.
    // Both references must end as null while the name and the number survive.
    world.maps.clear();
    audio.sounds.clear();
    auto back = Reloaded(bytes);
    EXPECT_STREQ(back->GetName(), "FPS");  // the level record puts it in the fresh one's place
    EXPECT_EQ(back->map, nullptr);
    back->PlayTypingSound();
    EXPECT_EQ(back->typingSound, nullptr);
    EXPECT_EQ(back->number, 60.0);
}

TEST(Variable, LoadChecksLengthsAndCountsAgainstTheText) {
    FakeTextWorld world;
    Variable v;
    v.SetDisplayType(RespectingWords);
    UseFixedMetrics(v);
    v.SetFrame(0, 0, 200, 100);
    v.SetEffectTiming(1, 1);
    // The effect is set before the string, so the complete text goes to fullText while it is being
    // revealed.
    v.SetEffect(RandomDecoding);
    v.SetString("abc");
    ASSERT_NE(v.fullText, nullptr);
    // A record that claims far more text than the value holds.
    v.textLength = 100000;
    v.revealed = 5000;
    v.pageChars = 90000;
    // Load takes the length from the three characters really stored. The oversized revealed and
    // pageChars are held to it, since they would otherwise index past the text.
    auto back = Reloaded(Saved(v));
    EXPECT_EQ(back->textLength, 3u);
    EXPECT_LE(back->revealed, 3);
    EXPECT_EQ(back->pageChars, 3);
    ASSERT_NE(back->fullText, nullptr);
    EXPECT_STREQ(back->fullText, "abc");
    // Every position of the page is pending again, and the effect runs to its end.
    EXPECT_TRUE(back->IsPending(0));
    EXPECT_TRUE(back->IsPending(2));
    // The limit of 100 steps makes an effect that never finishes fail the next check instead of
    // hanging the run.
    for (int i = 0; i < 100 && !back->effectFinished; ++i) back->StepEffect();
    EXPECT_EQ(back->effectFinished, 1);
    EXPECT_STREQ(back->GetText(), "abc");

    Variable r;
    r.SetString("xy");
    // Negative counts are raised to 0 on loading.
    r.revealed = -4;
    r.pageChars = -1;
    auto neg = Reloaded(Saved(r));
    EXPECT_EQ(neg->revealed, 0);
    EXPECT_EQ(neg->pageChars, 0);
}

TEST(Variable, MalformedRecordsFailTheStream) {
    FakeTextWorld world;
    Variable v;
    v.SetName("nm");
    v.SetString("text");
    auto bytes = Saved(v);
    {
        // An unknown value kind (the kind follows the name).
        auto bad = bytes;
        const std::string name = "nm";
        auto at = std::search(bad.begin(), bad.end(), name.begin(), name.end());
        ASSERT_NE(at, bad.end());
        // The two letters of the name are at[0] and at[1], so at[2] is the first byte of the kind.
        at[2] = 7;
        bool ok = true;
        Reloaded(bad, &ok);
        EXPECT_FALSE(ok);
    }
    // Cuts near the start, in the middle and one byte before the end. The last one shows that even
    // the final field is required for a good record.
    for (std::size_t cut : {std::size_t{3}, std::size_t{10}, bytes.size() / 2, bytes.size() - 1}) {
        std::vector<unsigned char> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        bool ok = true;
        Reloaded(part, &ok);
        EXPECT_FALSE(ok) << cut;
    }
}

TEST(Variable, LoadTextFile) {
    FakeTextWorld world;
    TempDir dir;
    dir.Write("tab.txt", {'a', '\t', 'b'});
    dir.Write("crlf.txt", {'o', 'n', 'e', '\r', '\n', 't', 'w', 'o', '\r', '\n'});
    dir.Write("empty.txt", {});
    Variable v;
    ASSERT_TRUE(v.LoadTextFile((dir / "tab.txt").c_str()));
    // A tab becomes 16 spaces: 1 + 16 + 1 = 18 characters.
    EXPECT_EQ(v.textLength, 18u);
    EXPECT_EQ(std::string(v.GetText()), "a" + std::string(16, ' ') + "b");
    EXPECT_EQ(v.valueKind, kStringValue);
    EXPECT_STREQ(v.string, v.GetText());

    ASSERT_TRUE(v.LoadTextFile((dir / "crlf.txt").c_str()));
    // Each carriage return and newline pair becomes a single newline, so the 10 bytes of the file
    // give 8 characters.
    EXPECT_STREQ(v.GetText(), "one\ntwo\n");
    // A name written the Windows way, in another case.
    const std::string windowsName = dir.path() + "\\CRLF.TXT";
    ASSERT_TRUE(v.LoadTextFile(windowsName.c_str()));
    EXPECT_STREQ(v.GetText(), "one\ntwo\n");

    v.SetInt(4);
    // An empty file is a failure like a missing file or a null name. A failed load changes
    // nothing, so the 4 set before is still there.
    EXPECT_FALSE(v.LoadTextFile((dir / "empty.txt").c_str()));
    EXPECT_FALSE(v.LoadTextFile((dir / "missing.txt").c_str()));
    EXPECT_FALSE(v.LoadTextFile(nullptr));
    EXPECT_EQ(v.valueKind, kNumberValue);
    EXPECT_STREQ(v.GetText(), "4");
}

TEST(Variable, RegisterTextsWithMapsInListOrder) {
    FakeTextWorld world;
    FakeMap& a = world.AddMap("a", 100, 100);
    FakeMap& b = world.AddMap("b", 100, 100);
    a.texts.push_back(nullptr);  // stale entries go
    Variable* first = AddLevelVariable(world, "1");
    Variable* screen = AddLevelVariable(world, "2");
    Variable* second = AddLevelVariable(world, "3");
    first->SetMap("a");
    second->SetMap("a");
    (void)screen;
    RegisterTextsWithMaps();
    // The null entry is gone, each text of the map appears once, and the order is that of the
    // level's variables. The one without a map is in neither list.
    EXPECT_EQ(a.texts, (std::vector<Variable*>{first, second}));
    EXPECT_TRUE(b.texts.empty());
}
