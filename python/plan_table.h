// A plan's channels computed into columns on every core, in the forms the
// Python module hands them over: the registers' numbers as 32-bit integers,
// the achieved frequency as a double, the mismatch as a flag, and every other
// CSV column as its text. Each value is read from the cell the plan's CSV
// holds, so the two agree digit for digit. Toolkit- and Python-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/calc_panel.h"
#include "plan/channel/columns.h"
#include "plan/run/channels.h"

namespace kestrova::python {

enum class ColumnForm { Int32, Float64, Bool, Text };

struct TableColumn {
    const plan::ColumnInfo* info;
    ColumnForm form;
    std::int32_t RegisterValues::*integer = nullptr;  // an Int32 column's number, as the calculation gave it
};

// The plan's CSV columns, in their order.
const std::vector<TableColumn>& TableColumns();

class PlanTable {
public:
    // Computes every channel on `threads` threads. numbers[i] is the memory
    // of column i when it is a number column: Count() values of its form
    // (a channel without the cell gets 0, NaN or false); ignored for a text
    // column, whose texts are kept here.
    PlanTable(const plan::Channels& channels, const MemoryPanel& parameters, unsigned threads,
              std::span<void* const> numbers);

    long long Count() const { return count_; }
    // The most code points of a text column's cells.
    std::size_t Widest(std::size_t column) const;
    // Column i's texts as UCS-4, `width` code points each, padded with zeros.
    void FillUcs4(std::size_t column, char32_t* out, std::size_t width) const;

private:
    // The texts of one range of channels, one text column after another.
    struct Range {
        long long first = 0, end = 0;
        std::vector<std::string> bytes;                // per column
        std::vector<std::vector<std::uint32_t>> ends;  // per column: where each channel's text ends
        std::vector<std::size_t> widest;               // per column
    };
    long long count_;
    std::vector<Range> ranges_;
};

}  // namespace kestrova::python
