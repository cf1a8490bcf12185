// Evaluating a #if as C99 6.10.1 says: in intmax_t or uintmax_t.
#include "plan/formats/c_header/c_expression.h"

#include "plan/formats/c_header/c_literals.h"

namespace kestrova::plan::c_header {
namespace {

// A value of a #if expression: C's intmax_t or uintmax_t.
struct Value {
    std::uint64_t bits = 0;
    bool isUnsigned = false;
    bool True() const { return bits != 0; }
};

// Evaluates the tokens of a #if, every macro expanded and every "defined"
// replaced already; nothing on what it cannot evaluate.
class Expression {
public:
    // The expression keeps a reference to the token vector, so the vector must outlive it;
    // ConditionValue builds and uses it within one statement.
    explicit Expression(const std::vector<HeaderToken>& tokens) : tokens_(tokens) {}
    // The whole token list must be consumed. For "1 2", Conditional yields 1 but stops at index 1
    // of 2, so evaluation fails with the general reason "its expression", unless a deeper step
    // already set a more specific why_.
    std::optional<Value> Evaluate(std::string& why) {
        const std::optional<Value> value = Conditional();
        if (!value || at_ != tokens_.size()) {
            if (why_.empty()) why_ = "its expression";
            why = why_;
            return std::nullopt;
        }
        return value;
    }

private:
    bool Next(std::string_view text) {
        if (at_ < tokens_.size() && tokens_[at_].text == text) return ++at_, true;
        return false;
    }
    // This is right-associative: in "a ? b : c ? d : e" the else branch is parsed as another
    // Conditional. Both branches are always parsed and evaluated.
    std::optional<Value> Conditional() {
        const auto condition = Binary(0);
        if (!condition || !Next("?")) return condition;
        const auto a = Conditional();
        if (!a || !Next(":")) return std::nullopt;
        const auto b = Conditional();
        if (!b) return std::nullopt;
        Value result = condition->True() ? *a : *b;
        // The result takes the common type of both branches, whichever branch is chosen: a signed
        // 1 against an unsigned 2 gives an unsigned result.
        result.isUnsigned = a->isUnsigned || b->isUnsigned;
        return result;
    }
    // Any token that is not a binary operator, such as ")", ":" or "?", gets -1. That is never
    // above Binary's bound, so Binary's loop stops there.
    static int Precedence(std::string_view op) {
        static constexpr std::pair<std::string_view, int> kLevels[] = {
            {"||", 1}, {"&&", 2}, {"|", 3},  {"^", 4},  {"&", 5}, {"==", 6}, {"!=", 6}, {"<", 7},  {">", 7},
            {"<=", 7}, {">=", 7}, {"<<", 8}, {">>", 8}, {"+", 9}, {"-", 9},  {"*", 10}, {"/", 10}, {"%", 10},
        };
        for (const auto& [name, level] : kLevels)
            if (name == op) return level;
        return -1;
    }
    // This is precedence climbing: it takes only operators that bind tighter than above, and
    // parses each right operand at that operator's own level, so equal levels group to the left.
    // For "1 - 2 - 3", the right operand of the first "-" is Binary(9), which stops at the second
    // "-" (9 <= 9); the result is (1 - 2) - 3 = -4.
    std::optional<Value> Binary(int above) {
        auto left = Unary();
        while (left && at_ < tokens_.size()) {
            const std::string op = tokens_[at_].text;
            const int level = Precedence(op);
            if (level <= above) break;
            ++at_;
            const auto right = Binary(level);
            if (!right) return std::nullopt;
            left = Apply(op, *left, *right);
        }
        return left;
    }
    std::optional<Value> Apply(std::string_view op, Value a, Value b) {
        // The common type is unsigned if either side is. Comparisons and logical operators instead
        // give a signed 0 or 1.
        const bool u = a.isUnsigned || b.isUnsigned;
        const auto s = [](Value v) { return static_cast<std::int64_t>(v.bits); };
        const auto flag = [](bool yes) { return Value{yes ? 1u : 0u, false}; };
        if (op == "||") return flag(a.True() || b.True());
        if (op == "&&") return flag(a.True() && b.True());
        if (op == "==") return flag(a.bits == b.bits);
        if (op == "!=") return flag(a.bits != b.bits);
        if (op == "<") return flag(u ? a.bits < b.bits : s(a) < s(b));
        if (op == ">") return flag(u ? a.bits > b.bits : s(a) > s(b));
        if (op == "<=") return flag(u ? a.bits <= b.bits : s(a) <= s(b));
        if (op == ">=") return flag(u ? a.bits >= b.bits : s(a) >= s(b));
        if (op == "<<" || op == ">>") {
            // A shift count of 64 or more fails with its count as the reason. A shift's type
            // follows the left operand alone.
            if (b.bits >= 64) return why_ = "a shift by " + std::to_string(b.bits), std::nullopt;
            if (op == "<<") return Value{a.bits << b.bits, a.isUnsigned};
            // A signed right shift is done on the int64 reading of the bits; an unsigned one is
            // done on the raw bits.
            return Value{a.isUnsigned ? a.bits >> b.bits : static_cast<std::uint64_t>(s(a) >> b.bits),
                         a.isUnsigned};
        }
        if (op == "|") return Value{a.bits | b.bits, u};
        if (op == "^") return Value{a.bits ^ b.bits, u};
        if (op == "&") return Value{a.bits & b.bits, u};
        // Addition, subtraction and multiplication wrap modulo 2^64 on the raw bits, which is the
        // same result for both readings in two's complement.
        if (op == "+") return Value{a.bits + b.bits, u};
        if (op == "-") return Value{a.bits - b.bits, u};
        if (op == "*") return Value{a.bits * b.bits, u};
        // Only "/" and "%" reach this point, because every other operator in the table has
        // returned above.
        if (b.bits == 0) return why_ = "a division by zero", std::nullopt;
        // Signed division by -1 is taken apart because int64 division of the smallest value by -1
        // overflows. The quotient is the wrapped negation (-7 / -1 gives 7) and the remainder is
        // always 0.
        if (!u && s(b) == -1) return Value{op == "/" ? 0 - a.bits : 0, false};
        if (op == "/")
            return u ? Value{a.bits / b.bits, true} : Value{static_cast<std::uint64_t>(s(a) / s(b)), false};
        return u ? Value{a.bits % b.bits, true} : Value{static_cast<std::uint64_t>(s(a) % s(b)), false};
    }
    // Prefix operators recurse, so "- ~ 1" works. A lone "+" leaves the value unchanged, "-" and
    // "~" keep the operand's signedness, and "!" yields a signed 0 or 1.
    std::optional<Value> Unary() {
        // Running out of tokens leaves why_ empty, so Evaluate reports the general reason.
        if (at_ >= tokens_.size()) return std::nullopt;
        const std::string& text = tokens_[at_].text;
        if (text == "+" || text == "-" || text == "~" || text == "!") {
            ++at_;
            auto value = Unary();
            if (!value) return std::nullopt;
            if (text == "-") value->bits = 0 - value->bits;
            if (text == "~") value->bits = ~value->bits;
            if (text == "!") *value = Value{value->True() ? 0u : 1u, false};
            return value;
        }
        if (Next("(")) {
            auto value = Conditional();
            if (!value || !Next(")")) return std::nullopt;
            return value;
        }
        // Any other token is consumed and must be an integer constant; a constant of unsigned type
        // makes the value unsigned.
        ++at_;
        if (const auto constant = IntegerConstant(text))
            return Value{constant->value, IsUnsignedType(constant->type)};
        why_ = "what " + Quoted(text) + " is there";
        return std::nullopt;
    }

    const std::vector<HeaderToken>& tokens_;
    std::size_t at_ = 0;
    // Holds the reason recorded where evaluation stopped, such as a bad token, a shift or a
    // division by zero.
    std::string why_;
};

}  // namespace

// The condition is true when the value's bits are nonzero, whatever its signedness.
std::optional<bool> ConditionValue(const std::vector<HeaderToken>& tokens, std::string& why) {
    const auto value = Expression(tokens).Evaluate(why);
    if (!value) return std::nullopt;
    return value->True();
}

}  // namespace kestrova::plan::c_header
