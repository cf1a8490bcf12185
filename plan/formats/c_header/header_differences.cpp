// A compiled header against the planner's: the tokens outside the entries,
// the macros named for the plan, the headers included.
#include <algorithm>
#include <span>

#include "plan/formats/c_header/c_literals.h"
#include "plan/formats/c_header/compiled_header.h"

namespace kestrova::plan::c_header {
namespace {

std::string At(std::size_t line, std::string_view what) {
    return "line " + std::to_string(line) + ": " + std::string(what);
}

// A macro's body without parentheses around the whole of it, which change
// nothing where it is used.
std::span<const std::string> Unparenthesised(std::span<const std::string> body) {
    // Strips one outer pair per pass, and only when the first "(" closes at the last ")": the
    // depth over all tokens but the last must stay above zero. For "( ( x ) )" the depth runs 1,
    // 2, 2, 1, so the body becomes "( x )" and then "x". A one-token body ends the loop.
    while (body.size() >= 2 && body.front() == "(" && body.back() == ")") {
        long depth = 0;
        for (std::size_t i = 0; i + 1 < body.size(); ++i) {
            depth += body[i] == "(" ? 1 : body[i] == ")" ? -1 : 0;
            if (depth == 0) return body;  // "(a) + (b)"
        }
        body = body.subspan(1, body.size() - 2);
    }
    return body;
}

// The members an initialiser "{ 1, 2 }" gives, those not given 0.
std::optional<std::array<std::uint64_t, kMembers>> Initialiser(std::span<const std::string> body) {
    // Needs at least "{ v }". Values stand at odd places, and each is followed by "," except the
    // last, which may take a trailing comma: "{ 1 , 2 , }" gives 1, 2. A token that is no integer
    // constant, a missing comma or more than kMembers values gives none, and the caller then
    // compares tokens.
    if (body.size() < 3 || body.front() != "{" || body.back() != "}") return std::nullopt;
    std::array<std::uint64_t, kMembers> values{};
    std::size_t count = 0;
    for (std::size_t i = 1; i + 1 < body.size(); i += 2) {
        const auto value = IntegerConstant(body[i]);
        if (!value || count == kMembers || (body[i + 1] != "," && i + 2 != body.size())) return std::nullopt;
        values[count++] = value->value;
    }
    return values;
}

}  // namespace

// A function-like macro is never alike an object-like one. When both bodies, without outer
// parentheses, are initialisers, their members decide: "{ 1 }" and "( { 1 , 0 } )" are alike.
// Otherwise the two bodies need the same count of tokens, each pair alike by SameToken.
bool SameBody(const HeaderMacro& a, const HeaderMacro& b) {
    if (a.function != b.function) return false;
    const auto x = Unparenthesised(a.body), y = Unparenthesised(b.body);
    if (const auto first = Initialiser(x), second = Initialiser(y); first && second) return *first == *second;
    return std::equal(x.begin(), x.end(), y.begin(), y.end(), SameToken);
}

// Reports the first token where the frames part, then the KESTROVA_ macros in the map's name
// order, then each include the file lacks. An #include that only this file has is not reported.
std::vector<std::string> CompiledHeader::Differences(const CompiledHeader& planner) const {
    std::vector<std::string> out;
    const std::size_t last = LastLine();
    // The tokens outside the entries: the struct, the array's declaration and end.
    const auto& theirs = planner.frame_;
    const std::size_t common = std::min(frame_.size(), theirs.size());
    std::size_t i = 0;
    while (i < common && SameToken(frame_[i].text, theirs[i].text)) ++i;
    // A file with more frame tokens is reported at its first extra token; a file with fewer is
    // reported at its last line, where the planner's next token is missing.
    if (i < common)
        out.push_back(At(frame_[i].line, "the compiler gets " + Quoted(frame_[i].text) +
                                             " where the planner's header has " + Quoted(theirs[i].text)));
    else if (i < frame_.size())
        out.push_back(At(frame_[i].line, "the compiler gets " + Quoted(frame_[i].text) +
                                             " after all that the planner's header has"));
    else if (i < theirs.size())
        out.push_back(At(last, "the file ends where the planner's header has " + Quoted(theirs[i].text)));
    // The macros of the plan, and those of the file named alike.
    const auto ours = [](const std::string& name) { return name.starts_with("KESTROVA_"); };
    for (const auto& [name, macro] : planner.macros_) {
        if (!ours(name) || !macro.defined) continue;
        const auto it = macros_.find(name);
        // Reported at the line stored for the macro here, or at the file's last line when the file
        // never names it or its line is 0.
        if (it == macros_.end() || !it->second.defined)
            out.push_back(At(it == macros_.end() || it->second.line == 0 ? last : it->second.line,
                             name + " is not defined, where the planner's header defines it as " +
                                 Quoted(Spelled(macro.body))));
        else if (!SameBody(it->second, macro))
            out.push_back(At(it->second.line, name + " is " + Quoted(Spelled(it->second.body)) +
                                                  ", where the planner's header has " +
                                                  Quoted(Spelled(macro.body))));
    }
    for (const auto& [name, macro] : macros_) {
        if (!ours(name) || !macro.defined) continue;
        const auto it = planner.macros_.find(name);
        if (it == planner.macros_.end() || !it->second.defined)
            out.push_back(At(macro.line, name + " is defined, which the planner's header does not"));
    }
    for (const std::string& header : planner.includes_)
        if (std::find(includes_.begin(), includes_.end(), header) == includes_.end())
            out.push_back(
                At(last, "the file does not #include " + header + ", as the planner's header does"));
    return out;
}

}  // namespace kestrova::plan::c_header
