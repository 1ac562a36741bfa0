/*
 * Checks formulas over named variables, the texts that must be refused with an error message, and
 * name templates whose braces hold such formulas.
 */
#include <gtest/gtest.h>

#include "tools/kelc/Expression.h"

namespace kelc {
namespace {

TEST(ExpressionTest, EvaluatesFormulasOverLoopVariables) {
    const Variables vars{{"R", 3}, {"C", 14}};
    struct Case {
        const char* text;
        bool isFloat;
        double value;
    } cases[] = {
        {"59 + 64 * (C - 1)", false, 891},
        {"132 + 64*(R-1)", false, 260},
        {"-50 - 100 * (R - 1)", false, -250},
        {"7 / 2", false, 3},
        {"7 % 4", false, 3},
        {"1.5", true, 1.5},
        {"C / 4.0", true, 3.5},
        {"0x10", false, 16},
        {"--3", false, 3},
    };
    // The kind of the result counts as much as its value: 7 / 2 stays an integer and truncates to
    // 3, while C / 4.0 becomes a float, 14 / 4.0 = 3.5.
    for (const Case& c : cases) {
        Value v;
        std::string error;
        ASSERT_TRUE(Evaluate(c.text, vars, &v, &error)) << c.text << ": " << error;
        EXPECT_EQ(v.isFloat, c.isFloat) << c.text;
        EXPECT_DOUBLE_EQ(v.AsDouble(), c.value) << c.text;
    }
}

TEST(ExpressionTest, RejectsWhatIsNotAFormula) {
    const Variables vars{{"k", 1}};
    // j is not among the variables, and a zero divisor is refused for both / and %.
    for (const char* text : {"", "1 +", "(1", "1)", "k / 0", "j + 1", "2 3", "1..2", "3 % 0"}) {
        Value v;
        std::string error;
        EXPECT_FALSE(Evaluate(text, vars, &v, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(ExpressionTest, InterpolatesNamesWithPadding) {
    const Variables vars{{"R", 1}, {"C", 7}};
    std::string out, error;
    ASSERT_TRUE(Interpolate("sphere_tower_placement_{R}{C:02}", vars, &out, &error)) << error;
    EXPECT_EQ(out, "sphere_tower_placement_107");
    ASSERT_TRUE(Interpolate("Monster{C + 3}", vars, &out, &error));
    EXPECT_EQ(out, "Monster10");
    // The A format counts letters from A = 1, so 7 gives G; C + 20 is 27, past Z, and is refused
    // below.
    ASSERT_TRUE(Interpolate("BUYMONS_BUYMONS{C:A}_0_0", vars, &out, &error)) << error;
    EXPECT_EQ(out, "BUYMONS_BUYMONSG_0_0");
    EXPECT_FALSE(Interpolate("{C + 20:A}", vars, &out, &error));
    ASSERT_TRUE(Interpolate("{{literal}}", vars, &out, &error));
    EXPECT_EQ(out, "{literal}");
    EXPECT_FALSE(Interpolate("bad{R", vars, &out, &error));
    EXPECT_FALSE(Interpolate("bad}", vars, &out, &error));
    EXPECT_FALSE(Interpolate("{C:2}", vars, &out, &error));
    // 7 / 2.0 is 3.5, and a float cannot become part of a name.
    EXPECT_FALSE(Interpolate("{C / 2.0}", vars, &out, &error));
}

}  // namespace
}  // namespace kelc
