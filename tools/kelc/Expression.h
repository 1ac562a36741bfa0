#pragma once
// Small arithmetic over the loop variables of the sources: numbers, names,
// + - * / %, unary minus and parentheses. Integers stay integers; a float
// anywhere makes the result a float. Used for numeric fields written as
// formulas ("59 + 64 * (C - 1)") and for the {expr} and {expr:02} parts of
// interpolated names ("sphere_tower_placement_{R}{C:02}").
#include <cstdint>
#include <map>
#include <string>

namespace kelc {

using Variables = std::map<std::string, std::int64_t>;

struct Value {
    bool isFloat = false;
    std::int64_t i = 0;
    double f = 0;
    double AsDouble() const { return isFloat ? f : static_cast<double>(i); }
};

// False with a message when the text is not an expression over vars.
bool Evaluate(const std::string& text, const Variables& vars, Value* out, std::string* error);

// Replaces each {expr} or {expr:0N} by its integer value, zero-padded to N
// digits, and {expr:A} by the letter it counts to (1 is A); "{{" and "}}"
// stand for braces.
bool Interpolate(const std::string& text, const Variables& vars, std::string* out, std::string* error);

}  // namespace kelc
