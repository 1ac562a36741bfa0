/*
 * Evaluates integer and float formulas and fills their values into names. Parser is a recursive
 * descent parser that computes as it reads: Sum calls Product, Product calls Unary, Unary calls
 * Primary, and Primary goes back to Sum for parentheses, which is what gives * / % their
 * precedence. These methods share the read position and one error text; a fault does not unwind
 * them, and Parse decides at the end whether the value counts. Interpolate copies plain text and
 * passes the inside of each brace pair to Evaluate.
 */
#include "tools/kelc/Expression.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace kelc {
namespace {

class Parser {
public:
    Parser(const std::string& text, const Variables& vars) : s_(text), vars_(vars) {}

    // Text left over after a complete sum is a fault: "2 3" stops before the 3 and gives
    // "unexpected '3'". That message is set only if there is none yet, so it does not hide the
    // fault that stopped the parser. *out is written on success alone.
    bool Parse(Value* out, std::string* error) {
        Value v = Sum();
        Skip();
        if (error_.empty() && pos_ != s_.size()) error_ = "unexpected '" + s_.substr(pos_, 1) + "'";
        if (!error_.empty()) {
            *error = "bad expression \"" + s_ + "\": " + error_;
            return false;
        }
        *out = v;
        return true;
    }

private:
    void Skip() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }
    bool Eat(char c) {
        Skip();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // One float operand makes the operation float: 7 / 2 is 3, but 7 / 2.0 is 3.5. Integer
    // division truncates toward zero and % takes the sign of the left operand, so -7 % 3 is -1. A
    // zero divisor sets the error and leaves the result at 0.
    static Value Combine(char op, Value a, Value b, std::string& error) {
        Value r;
        if (a.isFloat || b.isFloat) {
            double x = a.AsDouble(), y = b.AsDouble();
            r.isFloat = true;
            switch (op) {
                case '+':
                    r.f = x + y;
                    break;
                case '-':
                    r.f = x - y;
                    break;
                case '*':
                    r.f = x * y;
                    break;
                case '/':
                    if (y == 0)
                        error = "division by zero";
                    else
                        r.f = x / y;
                    break;
                case '%':
                    if (y == 0)
                        error = "division by zero";
                    else
                        r.f = std::fmod(x, y);
                    break;
            }
            return r;
        }
        switch (op) {
            case '+':
                r.i = a.i + b.i;
                break;
            case '-':
                r.i = a.i - b.i;
                break;
            case '*':
                r.i = a.i * b.i;
                break;
            case '/':
            case '%':
                if (b.i == 0)
                    error = "division by zero";
                else
                    r.i = op == '/' ? a.i / b.i : a.i % b.i;
                break;
        }
        return r;
    }
    // The loop folds from the left, so 10 - 4 - 3 is 6 - 3 = 3.
    Value Sum() {
        Value v = Product();
        for (;;) {
            if (Eat('+'))
                v = Combine('+', v, Product(), error_);
            else if (Eat('-'))
                v = Combine('-', v, Product(), error_);
            else
                return v;
        }
    }
    Value Product() {
        Value v = Unary();
        for (;;) {
            if (Eat('*'))
                v = Combine('*', v, Unary(), error_);
            else if (Eat('/'))
                v = Combine('/', v, Unary(), error_);
            else if (Eat('%'))
                v = Combine('%', v, Unary(), error_);
            else
                return v;
        }
    }
    Value Unary() {
        if (Eat('-')) {
            Value v = Unary();
            // Negating both fields spares a test of isFloat, because the one not in use is zero.
            v.i = -v.i;
            v.f = -v.f;
            return v;
        }
        if (Eat('+')) return Unary();
        return Primary();
    }
    Value Primary() {
        Value v;
        // Each open parenthesis keeps one Primary active, so this bounds the recursion they cause:
        // 63 pairs around a number pass, a 64th is refused.
        if (++depth_ > 64) {
            error_ = "nested too deeply";
            return v;
        }
        Skip();
        if (Eat('(')) {
            v = Sum();
            if (!Eat(')')) error_ = "missing ')'";
        } else if (pos_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.')) {
            std::size_t start = pos_;
            bool isFloat = false;
            // Takes the whole run of letters and digits, so "3x" is refused as one bad number
            // rather than read as 3 with an x left over. An e marks a float, but in hexadecimal it
            // is a digit, so the prefix test below turns the mark off: "0x1E" is 30.
            while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.')) {
                if (s_[pos_] == '.' || s_[pos_] == 'e' || s_[pos_] == 'E') isFloat = true;
                ++pos_;
            }
            std::string num = s_.substr(start, pos_ - start);
            if (num.size() > 2 && num[0] == '0' && (num[1] == 'x' || num[1] == 'X')) isFloat = false;
            try {
                std::size_t used = 0;
                if (isFloat) {
                    v.isFloat = true;
                    v.f = std::stod(num, &used);
                } else {
                    // Base 0 lets the prefix choose: 0x for hexadecimal, a leading 0 for octal, so
                    // 010 is 8. A value out of range throws and is caught below.
                    v.i = std::stoll(num, &used, 0);
                }
                if (used != num.size()) error_ = "bad number \"" + num + "\"";
            } catch (...) {
                error_ = "bad number \"" + num + "\"";
            }
        } else if (pos_ < s_.size() && (std::isalpha(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_')) {
            std::size_t start = pos_;
            while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_')) ++pos_;
            std::string name = s_.substr(start, pos_ - start);
            auto it = vars_.find(name);
            if (it == vars_.end())
                error_ = "unknown name \"" + name + "\"";
            else
                v.i = it->second;
        } else {
            error_ = pos_ < s_.size() ? "unexpected '" + s_.substr(pos_, 1) + "'" : "missing value";
        }
        --depth_;
        return v;
    }

    const std::string& s_;
    const Variables& vars_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    std::string error_;
};

}  // namespace

bool Evaluate(const std::string& text, const Variables& vars, Value* out, std::string* error) {
    return Parser(text, vars).Parse(out, error);
}

// Doubled braces are tested before single ones, so "{{R}}" comes out as "{R}" without a lookup.
// *out is set at the end and keeps its old value on failure.
bool Interpolate(const std::string& text, const Variables& vars, std::string* out, std::string* error) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '{' && i + 1 < text.size() && text[i + 1] == '{') {
            result += '{';
            ++i;
        } else if (c == '}' && i + 1 < text.size() && text[i + 1] == '}') {
            result += '}';
            ++i;
        } else if (c == '{') {
            std::size_t close = text.find('}', i);
            if (close == std::string::npos) {
                *error = "unclosed '{' in \"" + text + "\"";
                return false;
            }
            std::string inner = text.substr(i + 1, close - i - 1);
            int width = 0;
            bool letter = false;
            // The expression ends at the first colon. A number format is a 0 and at most one more
            // digit, which keeps the width at 9 or less and the result well within buf.
            std::size_t colon = inner.find(':');
            if (colon != std::string::npos) {
                std::string format = inner.substr(colon + 1);
                inner = inner.substr(0, colon);
                if (format == "A") {
                    letter = true;
                } else if (format.empty() || format.size() > 2 || format[0] != '0' ||
                           !std::all_of(format.begin(), format.end(),
                                        [](char d) { return std::isdigit(static_cast<unsigned char>(d)); })) {
                    *error = "bad format \":" + format + "\" in \"" + text + "\" (want :0N or :A)";
                    return false;
                } else {
                    width = std::stoi(format);
                }
            }
            Value v;
            if (!Evaluate(inner, vars, &v, error)) return false;
            if (v.isFloat) {
                *error = "\"{" + inner + "}\" in \"" + text + "\" is not a whole number";
                return false;
            }
            if (letter) {
                if (v.i < 1 || v.i > 26) {
                    *error = "\"{" + inner + ":A}\" in \"" + text + "\" is not 1 to 26";
                    return false;
                }
                result += static_cast<char>('A' + v.i - 1);
            } else {
                char buf[32];
                // The width is a minimum and counts a minus sign: with :02, 7 gives "07" and 123
                // stays "123"; with :03, -5 gives "-05".
                std::snprintf(buf, sizeof buf, "%0*lld", width, static_cast<long long>(v.i));
                result += buf;
            }
            i = close;
        } else if (c == '}') {
            *error = "stray '}' in \"" + text + "\"";
            return false;
        } else {
            result += c;
        }
    }
    *out = result;
    return true;
}

}  // namespace kelc
