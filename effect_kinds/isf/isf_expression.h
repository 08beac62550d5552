// Pass size expressions of ISF files ("WIDTH": "floor($WIDTH / 3.0)"):
// parsed once when the file loads into a small postfix program, evaluated
// every frame without allocating. Only numbers, the named variables, the
// operators + - * / % ** (and ^ as a power, as many published files use it),
// parentheses and a fixed list of maths functions are understood: nothing in
// a file can run code or recurse without bound.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace morux_isf {

class IsfExpression {
public:
    // Parses text; names are the variables it may use, written $NAME in the
    // text (a bare NAME is accepted too, as the first version of the format
    // stored sizes without the dollar). false with error set when the text
    // does not parse or uses an unknown name.
    bool parse(const std::string &text, const std::vector<std::string> &names, std::string &error);
    // The value for variables[i] = value of names[i]; NaN for a domain
    // error or division by zero.
    double evaluate(const double *variables) const;
    bool empty() const { return program_.empty(); }

private:
    enum class Op : unsigned char {
        Number, Variable, Add, Subtract, Multiply, Divide, Modulo, Power, Negate,
        Min, Max, Pow, Floor, Ceil, Round, Trunc, Abs, Sqrt, Sin, Cos, Tan, Log, Log2, Exp
    };
    struct Step {
        Op op;
        int variable;
        double number;
    };
    static constexpr int kMaxStack = 64;
    friend class ExpressionParser;
    std::vector<Step> program_;
};

}  // namespace morux_isf
