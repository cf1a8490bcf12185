// What a C compiler compiles from a header, read line after line through
// the language's own translation phases as far as they decide the table:
// line splicing, comments as one space, tokens, and every directive of the
// file (conditionals evaluated, object-like macros expanded). The tokens
// are then read as the planner's header lays them out: the array's entries,
// each with the channel's comment before it, and the rest of the file (its
// frame) kept to be compared with the planner's own.
//
// Nothing is guessed: what depends on how the firmware is built (a macro
// the file does not define, an #include, a trigraph, which ISO C and GNU C
// read differently) is reported as undecidable, and so is what no plan
// holds (an entry that is an expression).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::plan::c_header {

inline constexpr std::size_t kMembers = 5;

// One entry of the array, as the compiler initialises it.
struct CompiledEntry {
    std::array<std::uint32_t, kMembers> values{};  // in the struct's order; those not given are 0
    std::size_t line = 0;                          // where its "{" stands
    std::string_view comment;                      // the channel's comment before it; empty for none
    std::size_t commentLine = 0;
    // The entry's bytes from its comment's "/*" to its "}", when they stand
    // in one piece of the text given to Line (no splice, nothing between
    // them but blanks); none otherwise.
    std::optional<std::string_view> raw;
};

class HeaderListener {
public:
    virtual ~HeaderListener() = default;
    // The file's first comment, when nothing comes before it.
    virtual void Opening(std::string_view) {}
    virtual void Entry(const CompiledEntry& entry) = 0;
    // "line N: ..." for what the compiler gets that is not the planner's
    // header, or what verify cannot decide; entriesInDoubt when the entries
    // themselves are: what the compiler makes of them depends on the
    // firmware's build or on more than is modelled here, or it stops.
    virtual void Problem(std::string what, bool entriesInDoubt) = 0;
};

// The words of every problem that depends on more than the file says.
inline constexpr std::string_view kCannotDecide = "cannot decide ";

// A token as the compiler gets it, and its line.
struct HeaderToken {
    std::string text;
    std::size_t line = 0;
    bool glued = false;  // nothing stands between it and the token before
};

// A macro the file defines (or, without a body, undefines).
struct HeaderMacro {
    std::vector<std::string> body;
    bool defined = true;
    bool function = false;  // takes arguments
    std::size_t line = 0;
};

// Two bodies the compiler takes alike where the macro is used: the same
// tokens (constants by value and type), parentheses around the whole or
// not, or initialisers giving the same members.
bool SameBody(const HeaderMacro& a, const HeaderMacro& b);

class CompiledHeader {
public:
    // Whether the text given to Line stays where it is until ForgetRaw, so
    // that an entry can point at its bytes as written (CompiledEntry::raw);
    // a caller that reuses one buffer for every line says it does not.
    enum class TextStays { kUntilForgotten, kNo };

    explicit CompiledHeader(HeaderListener& listener, std::size_t firstLine = 1,
                            TextStays stays = TextStays::kUntilForgotten);

    // The next physical line, without its line end (LF or CR LF).
    void Line(std::string_view line);
    // The file ends: what is still open is reported.
    void End();
    // Text given to Line before now may be gone: no entry's raw bytes reach into it.
    void ForgetRaw();

    // After End: what the compiler gets outside the entries, compared with
    // the planner's own header: a "line N: ..." each.
    std::vector<std::string> Differences(const CompiledHeader& planner) const;
    // Whether the array began and ended; whether every conditional closed.
    bool ArrayBegun() const { return part_ != Part::Frame || arrayEnded_; }
    bool ArrayEnded() const { return arrayEnded_; }
    bool ConditionalsClosed() const { return conditions_.empty(); }
    std::size_t LastLine() const { return line_ - 1; }

private:
    enum class Kind { Identifier, Number, Literal, Punctuator, Other };
    struct Token {
        Kind kind;
        std::string_view text;
        std::size_t line;
        const char* at;  // where it stands in the text given to Line, or null
        bool glued;
    };
    enum class Part { Frame, Array, Entry };
    struct Conditional {
        bool taken;    // this group is compiled
        bool decided;  // a group of this conditional was taken
        bool sawElse;
        std::size_t line;
    };

    void Logical(std::string_view text, const char* raw);
    std::size_t LineAt(std::size_t offset) const;
    void Trigraphs(std::string_view physical, std::size_t line);
    void CommentEnd(const char* rawEnd);
    void OnToken(const Token& token);
    void Directive();
    void Define(const std::vector<HeaderToken>& tokens, std::size_t line);
    std::optional<bool> Condition(const std::vector<HeaderToken>& tokens, std::size_t line);
    void Expand(const Token& token, const Token& source, int depth);
    void Parse(const Token& token, const Token& source);
    void EntryDone(const char* rawEnd);
    bool Skipping() const { return !conditions_.empty() && !conditions_.back().taken; }
    void Problem(std::size_t line, const std::string& what, bool undecidable);

    HeaderListener& listener_;
    std::size_t line_;
    const bool keepRaw_;
    // The logical line being joined from spliced physical ones.
    std::string joined_;
    std::vector<std::pair<std::size_t, std::size_t>> starts_;  // (offset, line) of each joined line
    bool joining_ = false, longJoin_ = false;

    // Comments.
    bool inComment_ = false, keepComment_ = false, anyToken_ = false, openingSeen_ = false;
    std::string comment_;
    std::size_t commentLine_ = 0;
    const char* commentRaw_ = nullptr;
    bool commentWhole_ = false;  // the comment stood in one piece of the text

    // The preprocessor.
    bool lineHasToken_ = false, inDirective_ = false;
    std::vector<HeaderToken> directive_;
    std::size_t directiveLine_ = 0;
    std::vector<std::string> includes_;
    std::size_t expanded_ = 0;  // tokens a macro gave for this one
    std::vector<Conditional> conditions_;
    std::map<std::string, HeaderMacro, std::less<>> macros_;
    std::vector<std::string_view> expanding_;

    // The planner's layout.
    Part part_ = Part::Frame;
    bool arrayEnded_ = false, afterEntry_ = false, entryFailed_ = false;
    std::vector<HeaderToken> frame_;
    bool frameFull_ = false;
    std::string pending_;  // the channel's comment waiting for its entry
    std::size_t pendingLine_ = 0;
    const char* pendingRaw_ = nullptr;
    const char* pendingRawEnd_ = nullptr;
    bool hasPending_ = false;
    CompiledEntry entry_;
    const char* entryRaw_ = nullptr;
    std::size_t values_ = 0, depth_ = 0;
    bool expectValue_ = true;
};

}  // namespace kestrova::plan::c_header
