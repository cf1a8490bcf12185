// The translation phases of a header, as far as they decide its table.
#include "plan/formats/c_header/compiled_header.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <span>

#include "plan/channel/text_escapes.h"
#include "plan/formats/c_header/c_expression.h"
#include "plan/formats/c_header/c_header_text.h"
#include "plan/formats/c_header/c_literals.h"
#include "plan/formats/plan_file.h"

namespace kestrova::plan::c_header {
namespace {

// What no plan's header comes near, so that a hostile file is held in bounded memory.
constexpr std::size_t kFrameTokens = 4096, kDirectiveTokens = 4096, kMacros = 4096, kNesting = 256,
                      kExpansion = 4096;

constexpr bool IsHorizontalBlank(char c) {
    return c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\r';
}
constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
constexpr bool IsIdentifierStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80;
}
constexpr bool IsIdentifierPart(char c) {
    return IsIdentifierStart(c) || IsDigit(c);
}
// The character after "??" that makes a trigraph of ISO C.
constexpr bool IsTrigraph(char c) {
    return std::string_view("=(/)'<!>-").find(c) != std::string_view::npos;
}

// C's punctuators, the longest first; a digraph as what it stands for.
struct Punctuator {
    std::string_view spelled, meant;
};
constexpr Punctuator kPunctuators[] = {
    {"%:%:", "##"}, {"<<=", "<<="}, {">>=", ">>="}, {"...", "..."}, {"->", "->"}, {"++", "++"},
    {"--", "--"},   {"<<", "<<"},   {">>", ">>"},   {"<=", "<="},   {">=", ">="}, {"==", "=="},
    {"!=", "!="},   {"&&", "&&"},   {"||", "||"},   {"*=", "*="},   {"/=", "/="}, {"%=", "%="},
    {"+=", "+="},   {"-=", "-="},   {"&=", "&="},   {"^=", "^="},   {"|=", "|="}, {"##", "##"},
    {"<:", "["},    {":>", "]"},    {"<%", "{"},    {"%>", "}"},    {"%:", "#"},
};
constexpr std::string_view kSingle = "[](){}.&*+-~!/%<>^|?:;=,#";
// Those that begin no longer punctuator.
constexpr std::string_view kAlone = "[](){}~?;,";

const std::string kNoEntryAfter =
    std::string(kCannotDecide) + "which entry this channel's comment is for: none follows it";

// Whether a token is the one-character punctuator c.
constexpr bool Is(std::string_view token, char c) {
    return token.size() == 1 && token[0] == c;
}

std::string At(std::size_t line, std::string_view what) {
    return "line " + std::to_string(line) + ": " + std::string(what);
}

// The tokens of one of the planner's fixed texts, which holds identifiers
// and one-character punctuators only.
std::vector<std::string> FixedTokens(std::string_view text) {
    std::vector<std::string> tokens;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
        } else if (IsIdentifierPart(text[i])) {
            const std::size_t start = i;
            while (i < text.size() && IsIdentifierPart(text[i])) ++i;
            tokens.emplace_back(text.substr(start, i - start));
        } else {
            tokens.emplace_back(1, text[i++]);
        }
    }
    return tokens;
}

}  // namespace

CompiledHeader::CompiledHeader(HeaderListener& listener, std::size_t firstLine, TextStays stays)
    : listener_(listener), line_(firstLine), keepRaw_(stays == TextStays::kUntilForgotten) {
    // The header's own guard: the file is read as included once, before which it is not defined.
    macros_.emplace(std::string(kGuardName), HeaderMacro{{}, false, false, 0});
}

void CompiledHeader::Problem(std::size_t line, const std::string& what, bool undecidable) {
    listener_.Problem(At(line, what), undecidable);
}

void CompiledHeader::ForgetRaw() {
    commentRaw_ = pendingRaw_ = pendingRawEnd_ = entryRaw_ = nullptr;
    commentWhole_ = false;
}

std::size_t CompiledHeader::LineAt(std::size_t offset) const {
    if (starts_.size() == 1) return starts_[0].second;
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), std::pair{offset, ~std::size_t{0}});
    return std::prev(after)->second;
}

void CompiledHeader::Line(std::string_view line) {
    const std::size_t number = line_++;
    std::size_t end = line.size();
    while (end > 0 && IsHorizontalBlank(line[end - 1])) --end;
    // "??/" at a line's end joins the next line in ISO C, not in GNU C.
    if (line.substr(0, end).ends_with("?\?/"))
        Problem(number,
                std::string(kCannotDecide) +
                    "whether this line goes on on the next: \"?\?/\" at its end is a trigraph that "
                    "joins the lines in ISO C (-std=c99), but not in GNU C (-std=gnu11)",
                true);
    // A backslash at the end, blanks after it or not, joins the next line to this one.
    const bool splice = end > 0 && line[end - 1] == '\\';
    if (!joining_ && !splice) {
        starts_.assign(1, {0, number});
        Logical(line, keepRaw_ ? line.data() : nullptr);
        return;
    }
    if (!joining_) {
        joined_.clear();
        starts_.clear();
    }
    starts_.emplace_back(joined_.size(), number);
    if (joined_.size() < kLongestRecord) joined_.append(line.substr(0, splice ? end - 1 : line.size()));
    if (joined_.size() >= kLongestRecord && !longJoin_) {
        longJoin_ = true;
        Problem(number, "lines joined by backslashes into more than 64 KiB: no plan's header", false);
    }
    joining_ = splice;
    if (!splice) {
        longJoin_ = false;
        Logical(joined_, nullptr);
    }
}

void CompiledHeader::Logical(std::string_view text, const char* raw) {
    const std::size_t n = text.size();
    const auto rawAt = [raw](std::size_t k) -> const char* { return raw ? raw + k : nullptr; };
    std::size_t i = 0, previousEnd = std::string_view::npos;
    while (i < n) {
        if (inComment_) {
            const std::size_t close = text.find("*/", i);
            const std::size_t stop = close == std::string_view::npos ? n : close + 2;
            if (keepComment_) {
                if (comment_.size() + (stop - i) > kLongestRecord) {
                    keepComment_ = false;  // no channel's comment is so long
                } else {
                    comment_.append(text.substr(i, stop - i));
                    if (close == std::string_view::npos) comment_ += '\n';
                }
            }
            if (close == std::string_view::npos) {
                commentWhole_ = false;
                break;
            }
            inComment_ = false;
            i = stop;
            CommentEnd(rawAt(i));
            continue;
        }
        const char c = text[i];
        if (IsHorizontalBlank(c)) {
            ++i;
            previousEnd = std::string_view::npos;
            continue;
        }
        if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            inComment_ = true;
            commentLine_ = LineAt(i);
            commentRaw_ = rawAt(i);
            commentWhole_ = raw != nullptr;
            keepComment_ =
                !inDirective_ && !Skipping() && (part_ == Part::Array || (!anyToken_ && !openingSeen_));
            comment_.clear();
            if (keepComment_) comment_ = "/*";
            i += 2;
            previousEnd = std::string_view::npos;
            continue;
        }
        if (c == '/' && i + 1 < n && text[i + 1] == '/') break;  // to the line's end
        const std::size_t start = i;
        Kind kind = Kind::Punctuator;
        std::string_view spelled;
        bool unterminated = false;
        const auto literal = [&] {
            const char quote = text[i++];
            while (i < n && text[i] != quote) i += text[i] == '\\' && i + 1 < n ? 2u : 1u;
            unterminated = i >= n;
            i = std::min(i + 1, n);
            kind = Kind::Literal;
        };
        if (IsIdentifierStart(c)) {
            while (i < n && IsIdentifierPart(text[i])) ++i;
            kind = Kind::Identifier;
            const std::string_view name = text.substr(start, i - start);
            if (i < n && (text[i] == '"' || (text[i] == '\'' && name != "u8")) &&
                (name == "L" || name == "u" || name == "U" || name == "u8"))
                literal();
        } else if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit(text[i + 1]))) {
            for (++i; i < n; ++i) {
                const char d = text[i];
                const char before = text[i - 1];
                if ((d == '+' || d == '-') &&
                    (before == 'e' || before == 'E' || before == 'p' || before == 'P'))
                    continue;
                if (!IsIdentifierPart(d) && d != '.') break;
            }
            kind = Kind::Number;
        } else if (c == '"' || c == '\'') {
            literal();
        } else if (kAlone.find(c) != std::string_view::npos) {
            ++i;  // the punctuators of an entry, each one character whatever follows
        } else {
            kind = Kind::Other;
            for (const auto& [s, meant] : kPunctuators)
                if (text.substr(i).starts_with(s)) {
                    spelled = meant;
                    i += s.size();
                    kind = Kind::Punctuator;
                    break;
                }
            if (kind == Kind::Other) {
                if (kSingle.find(c) != std::string_view::npos) kind = Kind::Punctuator;
                ++i;
            }
        }
        const std::string_view token = text.substr(start, i - start);
        if (spelled.empty()) spelled = token;
        // Outside a comment, a trigraph is one character to ISO C and three to GNU C: in a
        // literal, or starting at a "?" punctuator.
        const std::string_view scanned = c == '?' ? text.substr(start, 3) : token;
        for (std::size_t q = kind == Kind::Literal || c == '?' ? scanned.find("??") : std::string_view::npos;
             q != std::string_view::npos; q = scanned.find("??", q + 1))
            if (q + 2 < scanned.size() && IsTrigraph(scanned[q + 2])) {
                Problem(LineAt(start),
                        std::string(kCannotDecide) + "what " + Quoted(scanned.substr(q, 3)) +
                            " is: a trigraph in ISO C (-std=c99), not in GNU C (-std=gnu11)",
                        true);
                break;
            }
        if (unterminated && !Skipping() && !inDirective_)
            Problem(LineAt(start), "a quote that does not end on its line: the compiler stops there", true);
        OnToken(Token{kind, spelled, LineAt(start), rawAt(start), previousEnd == start});
        previousEnd = i;
    }
    if (!inComment_) {
        if (inDirective_) Directive();
        lineHasToken_ = false;
    }
}

void CompiledHeader::CommentEnd(const char* rawEnd) {
    if (!keepComment_) return;
    if (!anyToken_ && !openingSeen_) {
        openingSeen_ = true;
        listener_.Opening(comment_);
        return;
    }
    if (part_ != Part::Array || !comment_.starts_with(kWanted)) return;
    if (hasPending_) Problem(pendingLine_, kNoEntryAfter, false);
    pending_.swap(comment_);  // comment_ is begun afresh with the next comment
    pendingLine_ = commentLine_;
    pendingRaw_ = commentWhole_ ? commentRaw_ : nullptr;
    pendingRawEnd_ = commentWhole_ ? rawEnd : nullptr;
    hasPending_ = true;
}

void CompiledHeader::OnToken(const Token& token) {
    anyToken_ = true;
    if (inDirective_) {
        if (directive_.size() < kDirectiveTokens)
            directive_.push_back({std::string(token.text), token.line, token.glued});
        return;
    }
    if (!lineHasToken_ && Is(token.text, '#')) {
        inDirective_ = lineHasToken_ = true;
        directive_.clear();
        directiveLine_ = token.line;
        return;
    }
    lineHasToken_ = true;
    if (Skipping()) return;
    expanded_ = 0;
    Expand(token, token, 0);
}

void CompiledHeader::Directive() {
    inDirective_ = false;
    const std::vector<HeaderToken>& tokens = directive_;
    const std::size_t line = directiveLine_;
    if (tokens.empty()) return;  // "#" alone does nothing
    const std::string& name = tokens[0].text;
    const bool parentTaken = !Skipping();
    const auto evaluate = [&]() -> bool {
        const std::optional<bool> taken = Condition(tokens, line);
        return taken.value_or(true);  // reported: either way the verdict is not a pass
    };
    if (name == "if" || name == "ifdef" || name == "ifndef") {
        if (conditions_.size() >= kNesting) {
            Problem(line, "conditionals nested deeper than 256: no plan's header", false);
            conditions_.push_back({false, true, false, line});
            return;
        }
        const bool taken = parentTaken && evaluate();
        conditions_.push_back({taken, taken || !parentTaken, false, line});
        return;
    }
    if (name == "elif" || name == "else" || name == "endif") {
        if (conditions_.empty()) {
            Problem(line, "#" + name + " without #if: the compiler stops there", true);
            return;
        }
        if (name == "endif") {
            conditions_.pop_back();
            return;
        }
        Conditional& open = conditions_.back();
        if (open.sawElse) Problem(line, "#" + name + " after #else: the compiler stops there", true);
        const bool outerTaken = conditions_.size() < 2 || conditions_[conditions_.size() - 2].taken;
        open.taken = false;
        if (name == "else") open.sawElse = true;
        if (outerTaken && !open.decided) {
            open.taken = name == "else" || evaluate();
            open.decided = open.taken;
        }
        return;
    }
    if (!parentTaken) return;  // no other directive of a skipped group is read
    if (name == "define") {
        Define(tokens, line);
    } else if (name == "undef") {
        if (tokens.size() < 2 || !IsIdentifierStart(tokens[1].text[0])) {
            Problem(line, "#undef without a name: the compiler stops there", true);
        } else if (macros_.size() < kMacros || macros_.contains(tokens[1].text)) {
            macros_[tokens[1].text] = HeaderMacro{{}, false, false, line};
        }
    } else if (name == "include") {
        std::string header;
        for (std::size_t i = 1; i < tokens.size(); ++i) header += tokens[i].text;
        if (header == "<stdint.h>")
            includes_.push_back(header);
        else
            Problem(line, std::string(kCannotDecide) + "what " + Quoted("#include " + header) + " brings",
                    true);
    } else if (name == "pragma") {
        if (tokens.size() != 2 || tokens[1].text != "once")
            Problem(line,
                    std::string(kCannotDecide) + "what " +
                        Quoted("#pragma " + Spelled([&] {
                                   std::vector<std::string> words;
                                   for (std::size_t i = 1; i < tokens.size(); ++i)
                                       words.push_back(tokens[i].text);
                                   return words;
                               }())) +
                        " does",
                    true);
    } else if (name == "error") {
        Problem(line, "#error: the compiler stops there", true);
    } else if (name == "line" || name == "ident" || name == "sccs" || name == "warning" ||
               IsNumberToken(name)) {
        // Line numbers and notes: nothing the table holds.
    } else {
        Problem(line, Quoted("#" + name) + " is no directive: the compiler stops there", true);
    }
}

void CompiledHeader::Define(const std::vector<HeaderToken>& tokens, std::size_t line) {
    if (tokens.size() < 2 || !IsIdentifierStart(tokens[1].text[0])) {
        Problem(line, "#define without a name: the compiler stops there", true);
        return;
    }
    HeaderMacro macro{{}, true, tokens.size() > 2 && tokens[2].text == "(" && tokens[2].glued, line};
    for (std::size_t i = 2; i < tokens.size(); ++i) macro.body.push_back(tokens[i].text);
    const std::string& name = tokens[1].text;
    const auto it = macros_.find(name);
    if (it == macros_.end()) {
        if (macros_.size() >= kMacros) {
            Problem(line, "more than 4096 macros: no plan's header", false);
            return;
        }
        macros_.emplace(name, std::move(macro));
        return;
    }
    if (it->second.defined && !SameBody(it->second, macro))
        Problem(line,
                std::string(kCannotDecide) + "which definition of " + name + " holds: line " +
                    std::to_string(it->second.line) +
                    " defines it otherwise (compilers warn and take the later, or stop)",
                true);
    it->second = std::move(macro);
}

std::optional<bool> CompiledHeader::Condition(const std::vector<HeaderToken>& tokens, std::size_t line) {
    const std::string& name = tokens[0].text;
    const auto undecidable = [&](const std::string& what) {
        Problem(line, std::string(kCannotDecide) + "whether #" + name + " is taken: " + what, true);
        return std::nullopt;
    };
    // Whether a name is defined, where the file says.
    const auto defined = [&](const std::string& macro) -> std::optional<bool> {
        const auto it = macros_.find(macro);
        if (it == macros_.end()) return std::nullopt;
        return it->second.defined;
    };
    if (name == "ifdef" || name == "ifndef") {
        if (tokens.size() < 2 || !IsIdentifierStart(tokens[1].text[0]))
            return undecidable("it names no macro (the compiler stops there)");
        const auto is = defined(tokens[1].text);
        if (!is)
            return undecidable(tokens[1].text + " is defined nowhere in the file, but may be by the build");
        return *is == (name == "ifdef");
    }
    // "defined" first, then every macro expanded; what is left must be numbers and operators.
    std::vector<HeaderToken> expression;
    for (std::size_t i = 1; i < tokens.size(); ++i) {
        if (tokens[i].text == "defined") {
            const bool parenthesised = i + 1 < tokens.size() && tokens[i + 1].text == "(";
            const std::size_t at = i + (parenthesised ? 2 : 1);
            if (at >= tokens.size() ||
                (parenthesised && (at + 1 >= tokens.size() || tokens[at + 1].text != ")")))
                return undecidable("\"defined\" without a name (the compiler stops there)");
            const auto is = defined(tokens[at].text);
            if (!is)
                return undecidable(tokens[at].text +
                                   " is defined nowhere in the file, but may be by the build");
            expression.push_back({*is ? "1" : "0", line, false});
            i = at + (parenthesised ? 1 : 0);
            continue;
        }
        std::vector<std::string> out;
        std::vector<std::string_view> active;
        std::string why;
        const std::function<bool(const std::string&, int)> expand = [&](const std::string& token, int depth) {
            const auto it = macros_.find(token);
            if (it == macros_.end() || !it->second.defined ||
                std::find(active.begin(), active.end(), token) != active.end()) {
                if (IsIdentifierStart(token[0])) {
                    why = it != macros_.end()
                              ? token + " is undefined here, and the compiler takes it as 0"
                              : token + " is defined nowhere in the file, but may be by the build";
                    return false;
                }
                out.push_back(token);
                return out.size() < kExpansion;
            }
            if (it->second.function || depth > 64) {
                why = token + " is a macro with arguments";
                return false;
            }
            active.push_back(it->first);
            for (const std::string& part : it->second.body)
                if (!expand(part, depth + 1)) return false;
            active.pop_back();
            return true;
        };
        if (!expand(tokens[i].text, 0)) {
            // An undefined name is 0 to the compiler; the file may say it is undefined.
            const auto it = macros_.find(tokens[i].text);
            if (it != macros_.end() && !it->second.defined && out.empty()) {
                expression.push_back({"0", line, false});
                continue;
            }
            return undecidable(why);
        }
        for (std::string& token : out) expression.push_back({std::move(token), line, false});
    }
    std::string why;
    const auto value = ConditionValue(expression, why);
    if (!value) return undecidable(why);
    return value;
}

void CompiledHeader::Expand(const Token& token, const Token& source, int depth) {
    if (token.kind == Kind::Identifier) {
        const auto it = macros_.find(token.text);
        if (it != macros_.end() && it->second.defined &&
            std::find(expanding_.begin(), expanding_.end(), token.text) == expanding_.end()) {
            const HeaderMacro& macro = it->second;
            if (macro.function) {
                Problem(token.line,
                        std::string(kCannotDecide) + "what the macro " + it->first + " with arguments gives",
                        true);
                return;
            }
            if (std::find(macro.body.begin(), macro.body.end(), "##") != macro.body.end() || depth > 64 ||
                (expanded_ += macro.body.size()) > kExpansion) {
                Problem(token.line, std::string(kCannotDecide) + "what the macro " + it->first + " gives",
                        true);
                return;
            }
            expanding_.push_back(it->first);
            for (const std::string& part : macro.body) {
                const Kind kind = IsIdentifierStart(part[0])          ? Kind::Identifier
                                  : IsNumberToken(part)               ? Kind::Number
                                  : part[0] == '"' || part[0] == '\'' ? Kind::Literal
                                                                      : Kind::Punctuator;
                Expand(Token{kind, part, token.line, nullptr, false}, source, depth + 1);
            }
            expanding_.pop_back();
            return;
        }
    }
    Parse(token, source);
}

void CompiledHeader::Parse(const Token& token, const Token& source) {
    const std::string_view text = token.text;
    const char* rawBegin = source.at;
    const char* rawEnd = source.at != nullptr ? source.at + source.text.size() : nullptr;
    if (source.text.data() != source.at) rawBegin = rawEnd = nullptr;  // a digraph: not as written
    switch (part_) {
        case Part::Frame: {
            if (frame_.size() < kFrameTokens) {
                frame_.push_back({std::string(text), token.line, false});
            } else if (!frameFull_) {
                frameFull_ = true;
                Problem(token.line, "more than 4096 tokens outside the array: no plan's header", false);
            }
            static const std::vector<std::string> arrayStart = FixedTokens(kArrayStart);
            if (Is(text, '{') && frame_.size() >= arrayStart.size() &&
                std::equal(arrayStart.begin(), arrayStart.end(),
                           frame_.end() - static_cast<long>(arrayStart.size()),
                           [](const std::string& a, const HeaderToken& b) { return a == b.text; })) {
                part_ = Part::Array;
                afterEntry_ = false;
            }
            return;
        }
        case Part::Array:
            if (Is(text, '{')) {
                if (afterEntry_)
                    Problem(token.line, "two entries with no comma between: the compiler stops there", true);
                entry_ = CompiledEntry{};
                entry_.line = token.line;
                values_ = depth_ = 0;
                expectValue_ = true;
                entryFailed_ = false;
                entryRaw_ = rawBegin;
                part_ = Part::Entry;
                afterEntry_ = false;
            } else if (Is(text, ',')) {
                if (!afterEntry_)
                    Problem(token.line, "a comma with no entry before it: the compiler stops there", true);
                afterEntry_ = false;
            } else if (Is(text, '}')) {
                if (hasPending_) Problem(pendingLine_, kNoEntryAfter, false);
                hasPending_ = false;
                part_ = Part::Frame;
                arrayEnded_ = true;
                frame_.push_back({"}", token.line, false});
            } else {
                Problem(token.line,
                        std::string(kCannotDecide) + "what " + Quoted(text) +
                            " in the array initialises: an entry is \"{\", five numbers and \"}\"",
                        true);
                afterEntry_ = true;
            }
            return;
        case Part::Entry:
            if (depth_ > 0) {
                if (Is(text, '{')) ++depth_;
                if (Is(text, '}')) --depth_;
                return;
            }
            if (Is(text, '}')) {
                EntryDone(rawEnd);
                return;
            }
            if (Is(text, '{')) {
                depth_ = 1;
                if (!entryFailed_)
                    Problem(token.line,
                            std::string(kCannotDecide) + "what an entry within an entry initialises", true);
                entryFailed_ = true;
                return;
            }
            if (entryFailed_) return;
            if (!expectValue_) {
                if (Is(text, ',')) {
                    expectValue_ = true;
                    return;
                }
            } else if (token.kind == Kind::Number) {
                if (const auto constant = IntegerConstant(text); constant && constant->value <= 0xFFFFFFFFu) {
                    if (values_ < kMembers)
                        entry_.values[values_] = static_cast<std::uint32_t>(constant->value);
                    ++values_;
                    expectValue_ = false;
                    return;
                } else if (constant) {
                    Problem(token.line, Quoted(text) + " does not fit a uint32_t member", false);
                    entryFailed_ = true;
                    return;
                } else if (!FloatingConstant(text)) {
                    Problem(token.line, Quoted(text) + " is no C constant: the compiler stops there", true);
                    entryFailed_ = true;
                    return;
                }
            }
            Problem(token.line,
                    std::string(kCannotDecide) +
                        "the value of an entry that is not five integer constants (" + Quoted(text) + ")",
                    true);
            entryFailed_ = true;
            return;
    }
}

void CompiledHeader::EntryDone(const char* rawEnd) {
    part_ = Part::Array;
    afterEntry_ = true;
    if (!entryFailed_ && values_ > kMembers)
        Problem(entry_.line,
                std::string(kCannotDecide) + "an entry of " + std::to_string(values_) +
                    " values for five members (compilers warn and drop the rest, or stop)",
                true);
    else if (!entryFailed_ && values_ == 0)
        Problem(entry_.line, std::string(kCannotDecide) + "an empty entry (C has none; GNU C zeroes it)",
                true);
    const bool failed = entryFailed_ || values_ == 0 || values_ > kMembers;
    const bool commented = hasPending_;
    hasPending_ = false;
    if (!commented)
        Problem(
            entry_.line,
            std::string(kCannotDecide) + "which channel this entry is: no channel's comment stands before it",
            false);
    if (failed) return;
    if (commented) {
        entry_.comment = pending_;
        entry_.commentLine = pendingLine_;
        // As written, from the comment to the entry's end, when nothing but blanks stands between them.
        if (pendingRaw_ != nullptr && pendingRawEnd_ != nullptr && entryRaw_ != nullptr &&
            rawEnd != nullptr && pendingRawEnd_ <= entryRaw_ && entryRaw_ < rawEnd &&
            std::all_of(pendingRawEnd_, entryRaw_, [](char c) { return IsBlank(c); }))
            entry_.raw = std::string_view(pendingRaw_, static_cast<std::size_t>(rawEnd - pendingRaw_));
    }
    listener_.Entry(entry_);
}

void CompiledHeader::End() {
    if (joining_) {
        joining_ = false;
        Logical(joined_, nullptr);
    }
    if (inComment_) {
        Problem(commentLine_, "a comment that does not end: the compiler stops there", true);
        inComment_ = false;
    }
    if (inDirective_) Directive();
}

}  // namespace kestrova::plan::c_header
