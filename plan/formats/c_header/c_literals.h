// C's integer and floating constants, and its tokens as reports show them;
// the constants: their values and types as a compiler
// for a 64-bit target (int of 32 bits, long of 64) gives them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::plan::c_header {

enum class IntegerType { Int, UnsignedInt, Long, UnsignedLong, LongLong, UnsignedLongLong };

constexpr bool IsUnsignedType(IntegerType type) {
    return type == IntegerType::UnsignedInt || type == IntegerType::UnsignedLong ||
           type == IntegerType::UnsignedLongLong;
}

struct IntegerValue {
    std::uint64_t value;
    IntegerType type;
};

// "0x14", "20", "024", "0b10100" (GNU C), with any suffix of u, l and ll;
// nothing for a text that is no integer constant, or one too large for any type.
std::optional<IntegerValue> IntegerConstant(std::string_view text);

enum class FloatingType { Float, Double, LongDouble };

struct FloatingValue {
    long double value;  // rounded to its type
    FloatingType type;
};

// "900.0", "9e2", "0x1.c2p9", with a suffix of f or l or none; nothing for
// a text that is no floating constant.
std::optional<FloatingValue> FloatingConstant(std::string_view text);

// Whether a token is a number (a preprocessing number: a digit, or "."
// and a digit, first).
constexpr bool IsNumberToken(std::string_view text) {
    return !text.empty() && ((text[0] >= '0' && text[0] <= '9') ||
                             (text[0] == '.' && text.size() > 1 && text[1] >= '0' && text[1] <= '9'));
}

// Two tokens the compiler takes alike: the same spelling, or constants of
// the same type and value however written.
bool SameToken(std::string_view a, std::string_view b);

// Tokens as a report shows them, a blank between each two.
std::string Spelled(const std::vector<std::string>& tokens);

// A token as a report shows it: quoted, its control characters escaped,
// shortened.
std::string Quoted(std::string_view token);

}  // namespace kestrova::plan::c_header
