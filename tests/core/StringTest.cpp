/*
 * Checks that String owns its text, treats null as empty and survives damaged input when it is
 * loaded from a Stream. Saved text is a 32-bit little-endian length followed by the characters
 * without a terminator, and the Load cases feed that same layout with lengths that do not match
 * the data.
 */
#include "engine/core/String.h"

#include <gtest/gtest.h>

#include "engine/core/Stream.h"
#include "support/StreamBytes.h"

TEST(String, NullAndComparison) {
    String s(nullptr);
    ASSERT_NE(s.c_str(), nullptr);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_FALSE(String("Menu").Equals(nullptr));
    EXPECT_FALSE(String("Menu").Equals("MENU"));
    EXPECT_TRUE(String("Menu").Equals("Menu"));
}

TEST(String, AssignmentAndConcatenation) {
    String longer("a much longer text");
    // Keeps the old address so that reuse of the buffer can be told from a new allocation.
    const char* before = longer.c_str();
    const String shorter("short");
    longer = shorter;
    EXPECT_STREQ(longer.c_str(), "short");
    EXPECT_EQ(longer.c_str(), before) << "a shorter text reuses the buffer";

    String self("same");
    // An assignment that released its buffer before copying would lose the text here.
    self = self;
    EXPECT_STREQ(self.c_str(), "same");

    String a("ab");
    a += String("");
    a += String("cd");
    EXPECT_STREQ(a.c_str(), "abcd");
    EXPECT_STREQ((String("x") + String("yz")).c_str(), "xyz");

    String copy(a);
    EXPECT_NE(copy.c_str(), a.c_str()) << "copies never share buffers";
}

// AssignN copies at most n characters and stops early at the terminator, so "xy" with n = 10 gives
// "xy". Null text or n = 0 empties the string, whatever it held.
TEST(String, AssignN) {
    struct Case {
        const char* start;
        const char* text;
        std::uint32_t n;
        const char* want;
    } cases[] = {
        {"", "0123456789", 6, "012345"},
        {"a text longer than ten", "0123456789", 6, "012345"},
        {"abc", "xy", 10, "xy"},
        {"abc", nullptr, 3, ""},
        {"abc", "xyz", 0, ""},
    };
    for (const Case& c : cases) {
        String s(c.start);
        s.AssignN(c.text, c.n);
        EXPECT_STREQ(s.c_str(), c.want) << c.start << " <- " << (c.text ? c.text : "null") << ", " << c.n;
    }
}

TEST(String, SaveWritesCountedString) {
    EXPECT_EQ(WrittenBytes([](Stream& s) { String().Save(s); }), (std::vector<unsigned char>{0, 0, 0, 0}));
    EXPECT_EQ(WrittenBytes([](Stream& s) { String("Hi").Save(s); }),
              (std::vector<unsigned char>{2, 0, 0, 0, 'H', 'i'}));
}

// A failed stream does not mean an untouched string. Without a complete length the old value
// stays, but with a length of 5 and two bytes left the string becomes those two, and with none
// left it becomes empty. A valid length of 0 keeps the old value.
TEST(String, LoadCases) {
    struct Case {
        const char* name;
        const char* start;
        std::vector<unsigned char> bytes;
        const char* want;
        bool failed;
    } cases[] = {
        {"zero length keeps the old value", "abc", {0, 0, 0, 0}, "abc", false},
        {"two bytes replace", "abc", {2, 0, 0, 0, 'x', 'y'}, "xy", false},
        {"longer than the buffer", "a", {3, 0, 0, 0, 'x', 'y', 'z'}, "xyz", false},
        {"no length at all", "abc", {1, 0}, "abc", true},
        {"length past the end holds what remained", "", {5, 0, 0, 0, 'x', 'y'}, "xy", true},
        {"absurd length", "", {0xFF, 0xFF, 0xFF, 0xFF, 'q'}, "q", true},
        {"huge length, no bytes", "old", {0xF0, 0xFF, 0xFF, 0x7F}, "", true},
    };
    for (const Case& c : cases) {
        auto s = ReaderOver(c.bytes);
        String str(c.start);
        str.Load(*s);
        EXPECT_STREQ(str.c_str(), c.want) << c.name;
        EXPECT_EQ(s->Failed(), c.failed) << c.name;
    }
}

TEST(String, WideCopyUsesWindows1252) {
    // 0x80 is the euro sign in this code page but a control character in Latin-1, so a plain
    // widening of bytes would fail.
    WString w("A\x80\xE9");
    EXPECT_EQ(w.str(), (std::u16string{u'A', u'\u20AC', u'\u00E9'}));
    EXPECT_TRUE(WString(nullptr).str().empty());
}
