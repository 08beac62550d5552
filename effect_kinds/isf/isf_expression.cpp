/*
 * Compiles pass size expressions into postfix steps and evaluates them on a fixed-size stack.
 * ExpressionParser descends through sum, product, unary, power and primary, emitting each operator
 * after its operands and tracking how high the stack will grow; parse refuses text over 1024
 * characters, nesting deeper than 32 and programs needing more than kMaxStack slots. evaluate
 * reads names by their position in the list given to parse, so the variables array must follow
 * that order. A failed parse leaves no steps, and evaluating that gives NaN.
 */
#include "isf_expression.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace morux_isf {

namespace {

// Depth rises at each parenthesis, function argument, sign and exponent; the limit bounds the
// recursion.
constexpr int kMaxDepth = 32;
constexpr size_t kMaxLength = 1024;

// op holds an Op as int, cast back when pushed.
struct FunctionName {
    const char *name;
    int arguments;
    int op;
};

}  // namespace

// Recursive descent over the text, depth bounded, writing postfix steps and
// tracking the stack height the program will need.
class ExpressionParser {
public:
    using Op = IsfExpression::Op;

    ExpressionParser(const std::string &text, const std::vector<std::string> &names, std::vector<IsfExpression::Step> &out)
        : text_(text), names_(names), out_(out)
    {
    }

    // Text left after a complete sum is an error: "2 3" gives "unexpected '3'".
    bool run(std::string &error)
    {
        if (text_.size() > kMaxLength) return fail("expression longer than 1024 characters", error);
        if (!sum(0)) return fail(error_, error);
        skipSpace();
        if (pos_ != text_.size()) return fail("unexpected '" + text_.substr(pos_, 1) + "'", error);
        return true;
    }

private:
    bool fail(const std::string &why, std::string &error)
    {
        error = why + " in \"" + text_ + "\"";
        return false;
    }
    // Only the first message is kept; failures then return straight up without replacing it.
    bool setError(const std::string &why)
    {
        if (error_.empty()) error_ = why;
        return false;
    }
    void skipSpace()
    {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }
    // Skips spaces, then matches the literal; on no match only the spaces are consumed.
    // accept("*") would also take the first character of "**", which product guards against.
    bool accept(const char *token)
    {
        skipSpace();
        size_t n = 0;
        while (token[n] != '\0') ++n;
        if (text_.compare(pos_, n, token) != 0) return false;
        pos_ += n;
        return true;
    }
    // Numbers and variables raise the height by one, binary operators lower it by one,
    // one-argument operators leave it. "1+2*3" pushes 1, 2, 3, Multiply, Add at heights 1, 2, 3,
    // 2, 1, so maxHeight_ is 3.
    void push(Op op, int variable = 0, double number = 0.0)
    {
        out_.push_back(IsfExpression::Step{op, variable, number});
        const bool pushes = op == Op::Number || op == Op::Variable;
        height_ += pushes ? 1 : 0;
        const bool binary = op == Op::Add || op == Op::Subtract || op == Op::Multiply || op == Op::Divide ||
                            op == Op::Modulo || op == Op::Power || op == Op::Min || op == Op::Max || op == Op::Pow;
        height_ -= binary ? 1 : 0;
        if (height_ > maxHeight_) maxHeight_ = height_;
    }

    // Left-associative: "8-3-2" becomes 8 3 - 2 -, which is 3.
    bool sum(int depth)
    {
        if (!product(depth)) return false;
        for (;;) {
            if (accept("+")) {
                if (!product(depth)) return false;
                push(Op::Add);
            } else if (accept("-")) {
                if (!product(depth)) return false;
                push(Op::Subtract);
            } else {
                return true;
            }
        }
    }
    bool product(int depth)
    {
        if (!unary(depth)) return false;
        for (;;) {
            Op op;
            skipSpace();
            // '**' is left alone here so it is never read as two multiplications.
            if (text_.compare(pos_, 2, "**") == 0) return true;  // a power, handled below
            if (accept("*")) op = Op::Multiply;
            else if (accept("/")) op = Op::Divide;
            else if (accept("%")) op = Op::Modulo;
            else return true;
            if (!unary(depth)) return false;
            push(op);
        }
    }
    // A sign applies to a whole power: "-2**2" is -(2**2), which is -4.
    bool unary(int depth)
    {
        if (depth > kMaxDepth) return setError("expression nested too deeply");
        if (accept("-")) {
            if (!unary(depth + 1)) return false;
            push(Op::Negate);
            return true;
        }
        if (accept("+")) return unary(depth + 1);
        return power(depth);
    }
    // Right-associative: 2 ** 3 ** 2 is 2 ** 9.
    bool power(int depth)
    {
        if (!primary(depth)) return false;
        // The exponent is parsed by unary, so "2**-1" is allowed and gives 0.5; '^' is a second
        // spelling.
        if (accept("**") || accept("^")) {
            if (!unary(depth + 1)) return false;
            push(Op::Power);
        }
        return true;
    }
    bool primary(int depth)
    {
        skipSpace();
        if (pos_ >= text_.size()) return setError("expression ends too early");
        const char c = text_[pos_];
        if (c == '(') {
            ++pos_;
            if (!sum(depth + 1)) return false;
            return accept(")") || setError("missing ')'");
        }
        // strtod reads the whole number, exponent included: "1.5e3" is 1500. A lone "." reads
        // nothing and fails as a bad number.
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') return number();
        if (c == '$' || std::isalpha(static_cast<unsigned char>(c)) || c == '_') return name(depth);
        return setError(std::string("unexpected '") + c + "'");
    }
    bool number()
    {
        const char *start = text_.c_str() + pos_;
        char *end = nullptr;
        const double value = std::strtod(start, &end);
        if (end == start) return setError("bad number");
        pos_ += static_cast<size_t>(end - start);
        push(Op::Number, 0, value);
        return true;
    }
    // "$NAME" only looks up names; a bare word followed by '(' is a call, otherwise a name, then
    // pi, PI or e. Names are checked before the constants, so an input called e hides it. The
    // pushed index is the name's position, which evaluate uses to index variables.
    bool name(int depth)
    {
        const bool dollar = text_[pos_] == '$';
        if (dollar) ++pos_;
        const size_t start = pos_;
        while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_')) ++pos_;
        const std::string word = text_.substr(start, pos_ - start);
        if (word.empty()) return setError("'$' without a name");
        skipSpace();
        if (!dollar && pos_ < text_.size() && text_[pos_] == '(') return call(word, depth);
        for (size_t i = 0; i < names_.size(); ++i) {
            if (names_[i] == word) {
                push(Op::Variable, static_cast<int>(i));
                return true;
            }
        }
        if (!dollar && (word == "pi" || word == "PI")) {
            push(Op::Number, 0, M_PI);
            return true;
        }
        if (!dollar && word == "e") {
            push(Op::Number, 0, M_E);
            return true;
        }
        return setError("unknown name '" + word + "'");
    }
    // Each argument is a full sum, comma separated: "min(1)" fails at the missing comma,
    // "min(1,2,3)" at the missing ')'. ln and log both give the natural log.
    bool call(const std::string &word, int depth)
    {
        static const FunctionName kFunctions[] = {
            {"min", 2, static_cast<int>(Op::Min)},     {"max", 2, static_cast<int>(Op::Max)},
            {"pow", 2, static_cast<int>(Op::Pow)},     {"floor", 1, static_cast<int>(Op::Floor)},
            {"ceil", 1, static_cast<int>(Op::Ceil)},   {"round", 1, static_cast<int>(Op::Round)},
            {"trunc", 1, static_cast<int>(Op::Trunc)}, {"abs", 1, static_cast<int>(Op::Abs)},
            {"sqrt", 1, static_cast<int>(Op::Sqrt)},   {"sin", 1, static_cast<int>(Op::Sin)},
            {"cos", 1, static_cast<int>(Op::Cos)},     {"tan", 1, static_cast<int>(Op::Tan)},
            {"log", 1, static_cast<int>(Op::Log)},     {"ln", 1, static_cast<int>(Op::Log)},
            {"log2", 1, static_cast<int>(Op::Log2)},   {"exp", 1, static_cast<int>(Op::Exp)},
        };
        for (const FunctionName &f : kFunctions) {
            if (word != f.name) continue;
            // Skips the '(' that name stopped at.
            ++pos_;  // '('
            for (int k = 0; k < f.arguments; ++k) {
                if (k > 0 && !accept(",")) return setError(word + " takes " + std::to_string(f.arguments) + " arguments");
                if (!sum(depth + 1)) return false;
            }
            if (!accept(")")) return setError("missing ')' after the arguments of " + word);
            push(static_cast<Op>(f.op));
            return true;
        }
        return setError("unknown function '" + word + "'");
    }

public:
    // Read by parse to refuse programs needing more than kMaxStack slots.
    int maxHeight_ = 0;

private:
    const std::string &text_;
    const std::vector<std::string> &names_;
    std::vector<IsfExpression::Step> &out_;
    size_t pos_ = 0;
    int height_ = 0;
    std::string error_;
};

// Steps are cleared on failure. A run that succeeds but needs more than kMaxStack slots gets the
// "too complex" message when error holds none.
bool IsfExpression::parse(const std::string &text, const std::vector<std::string> &names, std::string &error)
{
    program_.clear();
    ExpressionParser parser(text, names, program_);
    if (!parser.run(error) || parser.maxHeight_ > kMaxStack) {
        if (error.empty()) error = "expression too complex in \"" + text + "\"";
        program_.clear();
        return false;
    }
    return true;
}

// a, b and left are taken before each step with indices clamped to 0, so they stay inside the
// array even at a height of 0 or 1; a parsed program only applies an operator when enough values
// are on the stack.
double IsfExpression::evaluate(const double *variables) const
{
    std::array<double, kMaxStack> stack;
    int top = 0;
    for (const Step &s : program_) {
        double &a = stack[static_cast<size_t>(top > 0 ? top - 1 : 0)];
        const double b = top > 1 ? stack[static_cast<size_t>(top - 1)] : 0.0;
        double &left = stack[static_cast<size_t>(top > 1 ? top - 2 : 0)];
        switch (s.op) {
        case Op::Number: stack[static_cast<size_t>(top++)] = s.number; break;
        case Op::Variable: stack[static_cast<size_t>(top++)] = variables[s.variable]; break;
        case Op::Add: left += b; --top; break;
        case Op::Subtract: left -= b; --top; break;
        case Op::Multiply: left *= b; --top; break;
        // Only an exact zero divisor gives NaN; evaluatePassSize refuses any non-finite result.
        case Op::Divide: left = b == 0.0 ? NAN : left / b; --top; break;
        case Op::Modulo: left = b == 0.0 ? NAN : std::fmod(left, b); --top; break;
        case Op::Power:
        case Op::Pow: left = std::pow(left, b); --top; break;
        case Op::Min: left = std::fmin(left, b); --top; break;
        case Op::Max: left = std::fmax(left, b); --top; break;
        case Op::Negate: a = -a; break;
        case Op::Floor: a = std::floor(a); break;
        case Op::Ceil: a = std::ceil(a); break;
        case Op::Round: a = std::round(a); break;
        case Op::Trunc: a = std::trunc(a); break;
        case Op::Abs: a = std::fabs(a); break;
        case Op::Sqrt: a = std::sqrt(a); break;
        case Op::Sin: a = std::sin(a); break;
        case Op::Cos: a = std::cos(a); break;
        case Op::Tan: a = std::tan(a); break;
        case Op::Log: a = std::log(a); break;
        case Op::Log2: a = std::log2(a); break;
        case Op::Exp: a = std::exp(a); break;
        }
    }
    // Any other height, as after a failed parse with no steps, gives NaN.
    return top == 1 ? stack[0] : NAN;
}

}  // namespace morux_isf
