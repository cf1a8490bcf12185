// Reading C's constants as C99 6.4.4.1 and 6.4.4.2 say.
#include "plan/formats/c_header/c_literals.h"

#include <array>
#include <charconv>
#include <limits>
#include <string>

#include "plan/channel/text_escapes.h"

namespace kestrova::plan::c_header {
namespace {

// Returns 99 for anything that is not a digit, which is at least every base used, so the callers'
// "digit >= base" tests treat it as the end of the digits.
int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 99;
}

// Gives the largest value of each type on a model with a 32-bit int and 64-bit long and long long;
// the unsigned long types fall to the default 64-bit maximum.
std::uint64_t Largest(IntegerType type) {
    switch (type) {
        case IntegerType::Int:
            return std::numeric_limits<std::int32_t>::max();
        case IntegerType::UnsignedInt:
            return std::numeric_limits<std::uint32_t>::max();
        case IntegerType::Long:
        case IntegerType::LongLong:
            return std::numeric_limits<std::int64_t>::max();
        default:
            return std::numeric_limits<std::uint64_t>::max();
    }
}

}  // namespace

// A "0x" or "0b" prefix counts only when something follows it. Any other leading 0 means octal, so
// a lone "0" is an octal 0.
std::optional<IntegerValue> IntegerConstant(std::string_view text) {
    unsigned base = 10;
    std::size_t at = 0;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        base = 16, at = 2;
    else if (text.size() > 2 && text[0] == '0' && (text[1] == 'b' || text[1] == 'B'))
        base = 2, at = 2;
    else if (text.starts_with('0'))
        base = 8;
    // Hexadecimal, binary and decimal constants need a valid digit where the digits start, so
    // "abc" or "0xg" fail here.
    if (at >= text.size() || DigitValue(text[at]) >= static_cast<int>(base)) {
        if (base != 8) return std::nullopt;
    }
    std::uint64_t value = 0;
    bool tooLarge = false;
    // The loop stops at the first non-digit; the rest is taken as the suffix. "089" stops at '8'
    // and leaves the suffix "89", which is then rejected.
    for (; at < text.size(); ++at) {
        const int digit = DigitValue(text[at]);
        if (digit >= static_cast<int>(base)) break;
        // Overflow is only flagged at this point, so a malformed suffix is still the reason for
        // failure; the flag rejects the constant after the suffix passes.
        tooLarge |= __builtin_mul_overflow(value, base, &value);
        tooLarge |= __builtin_add_overflow(value, static_cast<unsigned>(digit), &value);
    }
    const std::string_view suffix = text.substr(at);
    bool isUnsigned = false;
    int longs = 0;
    {
        std::string_view rest = suffix;
        const auto unsignedPart = [&] {
            if (rest.starts_with('u') || rest.starts_with('U')) return rest.remove_prefix(1), true;
            return false;
        };
        const auto longPart = [&] {
            for (const std::string_view l : {"ll", "LL", "l", "L"})
                if (rest.starts_with(l)) return rest.remove_prefix(l.size()), static_cast<int>(l.size());
            return 0;
        };
        // The suffix may be u then l/ll, or l/ll then u: "ull" and "llu" both pass. A mixed "lL"
        // matches "l" and leaves "L", so it fails.
        if (!rest.empty()) {
            isUnsigned = unsignedPart();
            longs = longPart();
            if (!isUnsigned) isUnsigned = unsignedPart();
            if (!rest.empty()) return std::nullopt;  // a floating constant, or no constant
        }
    }
    if (tooLarge) return std::nullopt;
    using T = IntegerType;
    const bool decimal = base == 10;
    // The types it may have, the first that holds its value.
    std::array<T, 6> types{};
    std::size_t count = 0;
    const auto may = [&](std::initializer_list<T> list) {
        for (const T type : list) types[count++] = type;
    };
    // This applies C99's candidate list for each suffix: a decimal constant without u may only
    // take the signed types.
    if (longs == 0 && !isUnsigned)
        decimal ? may({T::Int, T::Long, T::LongLong})
                : may({T::Int, T::UnsignedInt, T::Long, T::UnsignedLong, T::LongLong, T::UnsignedLongLong});
    else if (longs == 0)
        may({T::UnsignedInt, T::UnsignedLong, T::UnsignedLongLong});
    else if (longs == 1 && !isUnsigned)
        decimal ? may({T::Long, T::LongLong})
                : may({T::Long, T::UnsignedLong, T::LongLong, T::UnsignedLongLong});
    else if (longs == 1)
        may({T::UnsignedLong, T::UnsignedLongLong});
    else if (!isUnsigned)
        decimal ? may({T::LongLong}) : may({T::LongLong, T::UnsignedLongLong});
    else
        may({T::UnsignedLongLong});
    // The constant takes the first candidate type that holds its value. 0x80000000 exceeds Int, so
    // it becomes UnsignedInt, while decimal 2147483648 becomes Long. An unsuffixed decimal
    // 18446744073709551615 fits no candidate and fails.
    for (std::size_t i = 0; i < count; ++i)
        if (value <= Largest(types[i])) return IntegerValue{value, types[i]};
    return std::nullopt;
}

// A trailing f/F or l/L sets the type and is removed before the number is read.
std::optional<FloatingValue> FloatingConstant(std::string_view text) {
    FloatingType type = FloatingType::Double;
    if (text.ends_with('f') || text.ends_with('F'))
        type = FloatingType::Float, text.remove_suffix(1);
    else if (text.ends_with('l') || text.ends_with('L'))
        type = FloatingType::LongDouble, text.remove_suffix(1);
    auto format = std::chars_format::general;
    const bool hex = text.starts_with("0x") || text.starts_with("0X");
    if (hex) {
        // A hexadecimal one needs its binary exponent.
        if (text.find_first_of("pP") == std::string_view::npos) return std::nullopt;
        text.remove_prefix(2);
        format = std::chars_format::hex;
    } else if (text.find_first_of(".eE") == std::string_view::npos) {
        return std::nullopt;  // an integer
    }
    // from_chars would accept a leading '-', but a C constant carries no sign, so a sign is
    // rejected here, as is an empty text after the prefix.
    if (text.empty() || text[0] == '+' || text[0] == '-') return std::nullopt;
    const char* const end = text.data() + text.size();
    // A read counts only if it ends exactly at the text's end: "1.5x" stops at 'x' and fails.
    const auto read = [&](auto& number) {
        const auto [stop, error] = std::from_chars(text.data(), end, number, format);
        return error == std::errc() && stop == end;
    };
    FloatingValue result{0, type};
    if (type == FloatingType::Float) {
        float value = 0;
        if (!read(value)) return std::nullopt;
        result.value = value;
    } else if (type == FloatingType::Double) {
        double value = 0;
        if (!read(value)) return std::nullopt;
        result.value = value;
    } else {
        long double value = 0;
        if (!read(value)) return std::nullopt;
        result.value = value;
    }
    return result;
}

// Different spellings match when both are numbers of the same value and type: "0x10" and "16" are
// both an Int of 16, but "16u" differs from "16" in type.
bool SameToken(std::string_view a, std::string_view b) {
    if (a == b) return true;
    if (!IsNumberToken(a) || !IsNumberToken(b)) return false;
    if (const auto x = IntegerConstant(a), y = IntegerConstant(b); x && y)
        return x->value == y->value && x->type == y->type;
    if (const auto x = FloatingConstant(a), y = FloatingConstant(b); x && y)
        return x->value == y->value && x->type == y->type;
    return false;
}

std::string Spelled(const std::vector<std::string>& tokens) {
    std::string text;
    // Tokens are joined by single spaces, with none before the first.
    for (const std::string& token : tokens) (text += text.empty() ? "" : " ") += token;
    return text;
}

std::string Quoted(std::string_view token) {
    // The token is passed through Visible and Shortened to 40, then wrapped in double quotes.
    std::string quoted = Shortened(Visible(token), 40);
    quoted.insert(quoted.begin(), '"');
    quoted += '"';
    return quoted;
}

}  // namespace kestrova::plan::c_header
