// Computing a plan's columns on every core.
#include "python/plan_table.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <limits>
#include <stdexcept>
#include <thread>

#include "core/calculation_memo.h"
#include "files/text_encoding.h"

namespace kestrova::python {
namespace {

// The registers' numbers, straight from the calculation: the same as their
// cells' text, which is written from them.
std::int32_t RegisterValues::*IntegerOf(plan::Column column) {
    using plan::Column;
    // Only the six register columns map to a member of RegisterValues; any other column gives
    // nullptr, which FormOf and TableColumns read as not an integer column.
    switch (column) {
        case Column::R:
            return &RegisterValues::r;
        case Column::N:
            return &RegisterValues::n;
        case Column::P:
            return &RegisterValues::p;
        case Column::S:
            return &RegisterValues::s;
        case Column::C:
            return &RegisterValues::c;
        case Column::G:
            return &RegisterValues::g;
        default:
            return nullptr;
    }
}

// Chosen in this order: a register column is Int32, Achieved is Float64, a Flag cell is Bool, and
// any other column is Text.
ColumnForm FormOf(const plan::ColumnInfo& column) {
    if (IntegerOf(column.column) != nullptr) return ColumnForm::Int32;
    if (column.column == plan::Column::Achieved) return ColumnForm::Float64;
    return column.kind == plan::CellKind::Flag ? ColumnForm::Bool : ColumnForm::Text;
}

// The code point that begins at text[at] and its length, by the files
// layer's reading of UTF-8; a byte that begins no well-formed character is
// one U+FFFD, as in CodePoints, so the two always agree on a text's width.
char32_t CodePointAt(std::string_view text, std::size_t& at) {
    // Utf8Length gives 0 for a byte that begins no well-formed character; that byte alone is
    // skipped and stands as one U+FFFD.
    const std::size_t length = files::Utf8Length(text, at);
    if (length == 0) {
        ++at;
        return U'\uFFFD';
    }
    const auto lead = static_cast<unsigned char>(text[at]);
    // The lead byte keeps its payload bits: for a length of 3, 0x7F >> 3 is 0x0F, the low four
    // bits of a 1110xxxx byte; a one-byte character is kept whole.
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    // Each continuation byte adds its low six bits below those already gathered.
    for (std::size_t k = 1; k < length; ++k)
        code = (code << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
    at += length;
    return code;
}

std::size_t CodePoints(std::string_view text) {
    std::size_t count = 0;
    // Steps exactly as Decode does, so the width that Widest reports is never smaller than what
    // FillUcs4 writes for the same text.
    for (std::size_t at = 0; at < text.size(); ++count) CodePointAt(text, at);
    return count;
}

// UTF-8 to UCS-4, width code points padded with zeros.
void Decode(std::string_view text, char32_t* out, std::size_t width) {
    std::size_t n = 0;
    // A text longer than width is cut at width code points; a shorter one is padded with zeros
    // below.
    for (std::size_t at = 0; at < text.size() && n < width; ++n) out[n] = CodePointAt(text, at);
    for (; n < width; ++n) out[n] = 0;
}

}  // namespace

const std::vector<TableColumn>& TableColumns() {
    // Built once, on the first call; only kColumns entries with a CSV heading are kept, in
    // kColumns' order, so index i here is the index into numbers and into every Range's per-column
    // vectors.
    static const std::vector<TableColumn> columns = [] {
        std::vector<TableColumn> made;
        for (const plan::ColumnInfo& column : plan::kColumns)
            if (!column.csv.empty()) made.push_back({&column, FormOf(column), IntegerOf(column.column)});
        return made;
    }();
    return columns;
}

PlanTable::PlanTable(const plan::Channels& channels, const MemoryPanel& parameters, unsigned threads,
                     std::span<void* const> numbers)
    : count_(channels.Count()) {
    const std::vector<TableColumn>& columns = TableColumns();
    // At least one range, even with no channels, and never more ranges than channels: 8 threads
    // and 3 channels give 3 ranges.
    const long long parts = std::max<long long>(1, std::min<long long>(threads, count_));
    ranges_.resize(static_cast<std::size_t>(parts));
    // One slot per range, so a worker's exception is carried back and rethrown only after every
    // thread has joined.
    std::vector<std::exception_ptr> failures(ranges_.size());
    const auto work = [&](std::size_t r) {
        try {
            Range& range = ranges_[r];
            // Integer division splits the channels evenly with no gap: 10 channels in 3 ranges
            // give 0 to 3, 3 to 6 and 6 to 10, the last ending at count_.
            range.first = count_ * static_cast<long long>(r) / parts;
            range.end = count_ * static_cast<long long>(r + 1) / parts;
            range.bytes.resize(columns.size());
            range.ends.resize(columns.size());
            range.widest.assign(columns.size(), 0);
            const auto channelsHere = static_cast<std::size_t>(range.end - range.first);
            for (std::size_t i = 0; i < columns.size(); ++i) {
                if (columns[i].form != ColumnForm::Text) continue;
                // Only text columns keep anything in the range; number columns are written
                // straight to numbers.
                range.ends[i].reserve(channelsHere);
                range.bytes[i].reserve(channelsHere * 8);
            }
            // Each worker has its own copy of the panel and its own memo, result, scratch and
            // buffer; the only memory written by several threads is the number arrays, at indices
            // that belong to one range each.
            MemoryPanel panel = parameters;
            CalculationMemo memo;
            plan::ChannelResult result;
            plan::CellScratch scratch;
            plan::CellBuffer buffer;
            for (long long k = range.first; k < range.end; ++k) {
                channels.Compute(k, panel, memo, result);
                // Marks the scratch's error values as not yet known for this channel, so nothing
                // is carried over from the one before.
                scratch.errorsKnown = false;
                const auto at = static_cast<std::size_t>(k);
                for (std::size_t i = 0; i < columns.size(); ++i) {
                    const plan::ColumnInfo& info = *columns[i].info;
                    if (columns[i].form == ColumnForm::Int32) {
                        // A faulted channel's registers are written as 0.
                        static_cast<std::int32_t*>(numbers[i])[at] =
                            result.fault ? 0 : result.values.*columns[i].integer;
                        continue;
                    }
                    std::string_view text;
                    // A cell is read only when the channel has no fault or the column is one shown
                    // for a fault; otherwise has is false and text stays empty.
                    const bool has =
                        (!result.fault || info.ofFault) && info.cell(result, scratch, buffer, text);
                    const char* const end = text.data() + text.size();
                    switch (columns[i].form) {
                        case ColumnForm::Int32:
                            break;
                        case ColumnForm::Float64: {
                            // With no cell, or text that from_chars cannot read, the value stays
                            // NaN.
                            double value = std::numeric_limits<double>::quiet_NaN();
                            if (has) std::from_chars(text.data(), end, value);
                            static_cast<double*>(numbers[i])[at] = value;
                            break;
                        }
                        case ColumnForm::Bool:
                            // True only for a cell whose text is exactly "1".
                            static_cast<bool*>(numbers[i])[at] = has && text == "1";
                            break;
                        case ColumnForm::Text:
                            if (has) {
                                range.bytes[i] += text;
                                // No more code points than bytes: most texts need no count.
                                if (text.size() > range.widest[i])
                                    range.widest[i] = std::max(range.widest[i], CodePoints(text));
                            }
                            // Each end is kept as a 32-bit offset, so one column's bytes in one
                            // range must stay within that; the throw lands in failures[r].
                            if (range.bytes[i].size() > std::numeric_limits<std::uint32_t>::max())
                                throw std::length_error("more than 4 GiB of text in one column");
                            // An end is pushed for every channel, text or none, so FillUcs4 finds
                            // one slot per channel; a channel with no text has the same end as the
                            // one before and decodes to all zeros.
                            range.ends[i].push_back(static_cast<std::uint32_t>(range.bytes[i].size()));
                            break;
                    }
                }
            }
        } catch (...) {
            failures[r] = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    // Range 0 runs on the calling thread, the others on their own threads.
    for (std::size_t r = 1; r < ranges_.size(); ++r) workers.emplace_back(work, r);
    work(0);
    for (std::thread& worker : workers) worker.join();
    // The first failure in range order is rethrown; any later ones are dropped.
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
}

std::size_t PlanTable::Widest(std::size_t column) const {
    std::size_t widest = 0;
    // A column's width is the widest of its ranges' widest cells.
    for (const Range& range : ranges_) widest = std::max(widest, range.widest[column]);
    return widest;
}

void PlanTable::FillUcs4(std::size_t column, char32_t* out, std::size_t width) const {
    // Ranges in order, and each range's ends in order, give the channels in their order; out moves
    // on by width each time, so it must hold Count() × width code points.
    for (const Range& range : ranges_) {
        const std::string& bytes = range.bytes[column];
        std::uint32_t begin = 0;
        for (const std::uint32_t end : range.ends[column]) {
            Decode(std::string_view(bytes).substr(begin, end - begin), out, width);
            out += width;
            begin = end;
        }
    }
}

}  // namespace kestrova::python
