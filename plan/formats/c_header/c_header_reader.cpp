// Reading a C header plan as the compiler reads it: the parameters of its
// opening comment, each channel's comment with the entry after it, and
// what the compiler gets beyond the entries, compared with the planner's.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "core/registers.h"

#include "plan/channel/channel.h"
#include "plan/channel/text_escapes.h"
#include "plan/formats/c_header/c_header_text.h"
#include "plan/formats/c_header/compiled_header.h"
#include "plan/formats/plan_file.h"
#include "plan/formats/register_set.h"

namespace kestrova::plan {
namespace {

using namespace c_header;

// What the splitter made of a piece: the register values of each record,
// and the records it wrote itself (a channel's comment that does not stand
// as written before its entry); at the file's end, what the compiler got
// beyond the entries.
struct HeaderPiece final : FileState {
    std::string made;
    std::vector<std::array<std::uint32_t, kMembers>> values;
    std::shared_ptr<const CompiledHeader> compiled;  // at the file's end
};

const HeaderPiece& PieceOf(const PlanRecords& in) {
    return static_cast<const HeaderPiece&>(*in.file);
}

// Line after line through the compiler's view of the file: each channel's
// comment and the entry after it are one record. The opening comment's
// parameters are read as its lines stand.
class CHeaderSplitter final : public RecordSplitter, public HeaderListener {
public:
    explicit CHeaderSplitter(std::size_t firstLine)
        : compiled_(std::make_shared<CompiledHeader>(*this, firstLine)), line_(firstLine) {}

    std::size_t Split(std::string_view text, bool atEnd, PlanRecords& out) override {
        compiled_->ForgetRaw();  // the last piece may be gone
        auto piece = std::make_shared<HeaderPiece>();
        piece_ = piece.get();
        out_ = &out;
        text_ = text;
        where_.clear();
        std::size_t at = 0;
        // However many lines of junk a piece holds, the problems held for it are bounded.
        while (at < text.size() && out.otherProblems.size() < kProblemsPerPiece) {
            std::size_t end = text.find('\n', at);
            if (end == std::string_view::npos) {
                if (!atEnd) break;
                end = text.size();
            }
            std::string_view line = text.substr(at, end - at);
            if (line.ends_with('\r')) line.remove_suffix(1);
            if (line.size() > kLongestRecord) FailAtLine(line_, "a line longer than 64 KiB: not a plan");
            ++line_;
            compiled_->Line(line);
            at = std::min(end + 1, text.size());
        }
        if (atEnd && at == text.size()) Finish(out, *piece);
        // The records, now that what was made for them stays where it is.
        for (const auto& [from, size, made] : where_)
            out.records.push_back(made ? std::string_view(piece->made).substr(from, size)
                                       : text.substr(from, size));
        out.file = std::move(piece);
        return at;
    }

    std::size_t Line() const override { return line_; }

private:
    void Entry(const CompiledEntry& entry) override {
        if (entry.comment.empty()) return;  // reported: no channel to check it against
        // As written where the comment and the entry stand in this piece;
        // else the comment alone.
        if (entry.raw && entry.raw->data() >= text_.data() &&
            entry.raw->data() + entry.raw->size() <= text_.data() + text_.size()) {
            where_.push_back(
                {static_cast<std::size_t>(entry.raw->data() - text_.data()), entry.raw->size(), false});
        } else {
            where_.push_back({piece_->made.size(), entry.comment.size(), true});
            piece_->made += entry.comment;
        }
        piece_->values.push_back(entry.values);
        out_->lines.push_back(entry.commentLine);
    }

    void Problem(std::string what, bool) override { out_->otherProblems.push_back(std::move(what)); }

    // The opening comment, as the compiler joins its lines: a line "TERM
    // TEXT" for each parameter the plan was made with (the last, if twice).
    void Opening(std::string_view comment) override {
        for (std::size_t at = 0; at < comment.size();) {
            const std::size_t end = std::min(comment.find('\n', at), comment.size());
            const std::string_view line = comment.substr(at, end - at);
            at = end + 1;
            if (!line.starts_with(kParameterLine)) continue;
            const std::string_view rest = line.substr(kParameterLine.size());
            for (const Field field : kParameterFields) {
                const std::string_view term = Info(field).term;
                if (!rest.starts_with(term) || rest.size() <= term.size() || rest[term.size()] != ' ')
                    continue;
                std::erase_if(out_->parameters,
                              [field](const auto& recorded) { return recorded.first == field; });
                out_->parameters.emplace_back(field, std::string(Trimmed(rest.substr(term.size()))));
            }
        }
    }

    void Finish(PlanRecords& out, HeaderPiece& piece) {
        compiled_->End();
        const auto cut = [&](std::string_view before) {
            out.truncation = "the file ends at line " + std::to_string(compiled_->LastLine()) + " before " +
                             std::string(before);
        };
        if (compiled_->ArrayBegun() && !compiled_->ArrayEnded())
            cut("the array's closing \"};\"");
        else if (!compiled_->ConditionalsClosed())
            cut("the closing #endif");
        else
            piece.compiled = compiled_;
    }

    struct Where {
        std::size_t from, size;
        bool made;
    };
    std::shared_ptr<CompiledHeader> compiled_;
    std::size_t line_;
    HeaderPiece* piece_ = nullptr;
    PlanRecords* out_ = nullptr;
    std::string_view text_;
    std::vector<Where> where_;
};

// The planner's frame, compiled: its header for a plan of no channel.
class Quiet final : public HeaderListener {
    void Entry(const CompiledEntry&) override {}
    void Problem(std::string, bool) override {}
};

class CHeaderReader final : public PlanReader {
public:
    bool Recognises(std::string_view start) const override {
        // As the compiler reads it: a backslash at a line's end joins the next.
        std::string joined;
        for (std::size_t i = 0; i < start.size(); ++i) {
            std::size_t next = i + 1;
            while (start[i] == '\\' && next < start.size() &&
                   (start[next] == ' ' || start[next] == '\t' || start[next] == '\r'))
                ++next;
            if (start[i] == '\\' && next < start.size() && start[next] == '\n')
                i = next;
            else
                joined += start[i];
        }
        return std::string_view(joined).starts_with(Trimmed(kOpening));
    }

    std::unique_ptr<RecordSplitter> Splitter(std::size_t firstLine) const override {
        return std::make_unique<CHeaderSplitter>(firstLine);
    }

    ColumnSet Holds(const PlanRecords&) const override { return kHeld; }

    std::optional<std::string_view> QuickWanted(const PlanRecords& in, std::size_t i) const override {
        // As Read finds it: before the mark of a channel without registers, or the achieved frequency.
        const std::string_view comment = Comment(in.records[i]);
        for (const std::string_view marker : {kNoRegisters, kAchieved})
            if (const std::size_t at = comment.find(marker); at != std::string_view::npos)
                return comment.substr(0, at);
        return std::nullopt;
    }

    // The record of a row as the splitter cuts it: from the comment to the entry's end.
    std::string_view RecordOf(std::string_view row) const override {
        row = Trimmed(row.substr(0, row.find_last_not_of(",\n") + 1));
        return row;
    }

    void Read(const PlanRecords& in, std::size_t i, RowScratch&, PlanRow& row) const override {
        const std::string_view comment = Comment(in.records[i]);
        const auto& values = PieceOf(in).values[i];
        row.Clear();
        const auto registers = [&] {
            for (std::size_t r = 0; r < kRegisterColumns.size(); ++r)
                row.Set(kRegisterColumns[r],
                        RegisterForm(static_cast<std::int32_t>(values[r]), kRegisters[r].width));
        };
        // A channel without registers: its fault in the comment, and an entry of zeros.
        if (const std::size_t at = comment.find(kNoRegisters); at != std::string_view::npos) {
            row.Set(Column::Wanted, comment.substr(0, at));
            std::string_view fault = comment.substr(at + kNoRegisters.size());
            if (fault.ends_with(' ')) fault.remove_suffix(1);
            row.Set(Column::Fault, fault);
            if (std::any_of(values.begin(), values.end(), [](std::uint32_t value) { return value != 0; }))
                registers();
            return;
        }
        const std::size_t comma = comment.find(kAchieved);
        if (comma == std::string_view::npos) FailAtLine(in.lines[i], "not a channel's comment");
        row.Set(Column::Wanted, comment.substr(0, comma));
        std::string_view achieved = Trimmed(comment.substr(comma + kAchieved.size()));
        const bool mismatch = achieved.ends_with(kMismatch);
        if (mismatch) achieved.remove_suffix(kMismatch.size());
        row.Set(Column::Achieved, achieved);
        row.Set(Column::Mismatch, mismatch ? kYes : kNo);
        registers();
    }

    std::string AsWritten(std::string_view fault) const override {
        std::string written;
        AppendCommentText(written, fault);
        return written;
    }

    std::vector<std::string> FrameProblems(const PlanRecords& in,
                                           std::string_view plannerFrame) const override {
        if (!in.file || !PieceOf(in).compiled) return {};
        Quiet quiet;
        CompiledHeader planner(quiet);
        for (std::size_t at = 0; at < plannerFrame.size();) {
            const std::size_t end = std::min(plannerFrame.find('\n', at), plannerFrame.size());
            planner.Line(plannerFrame.substr(at, end - at));
            at = end + 1;
        }
        planner.End();
        return PieceOf(in).compiled->Differences(planner);
    }

private:
    // What a channel's comment says: after "/* wanted ", up to its end.
    static std::string_view Comment(std::string_view record) {
        const std::size_t end = record.find("*/");
        return record.substr(kWanted.size(), end - kWanted.size());
    }
};

}  // namespace

const PlanReader& CHeaderPlanReader() {
    static const CHeaderReader reader;
    return reader;
}

}  // namespace kestrova::plan
