// The kestrova Python module's native part: the calculation, a plan's
// columns, decode and verify, over the same libraries as the window and
// kestrova-plan. Values cross as the texts the Python layer made of them;
// the Python layer (kestrova/__init__.py) gives them their classes.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/calc_fault.h"
#include "core/calc_panel.h"
#include "core/calculation_memo.h"
#include "core/numeric_text.h"
#include "files/file_fault.h"
#include "plan/channel/channel.h"
#include "plan/channel/columns.h"
#include "plan/checks/decode.h"
#include "plan/command_line/options.h"
#include "plan/formats/register_set.h"
#include "plan/program/plan.h"
#include "plan/run/channels.h"
#include "python/plan_table.h"
#include "settings/settings_file.h"

namespace py = pybind11;

namespace kestrova::python {
namespace {

// A parameter's Python name, from kestrova-plan's option for it: "--dac-gain" is dac_gain.
std::string PythonName(Field field) {
    std::string name(Info(field).option.substr(2));
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

// The parameters' texts, in their fields' order, on a panel.
MemoryPanel PanelOf(const std::vector<std::string>& texts) {
    if (texts.size() != kParameterFields.size()) throw py::value_error("seven parameter texts are needed");
    MemoryPanel panel;
    for (std::size_t i = 0; i < texts.size(); ++i) panel.SetText(kParameterFields[i], texts[i]);
    return panel;
}

// The parameters on a panel, each wholly a number as kestrova-plan's options must be.
MemoryPanel PlannerPanel(const std::vector<std::string>& texts) {
    for (std::size_t i = 0; i < texts.size() && i < kParameterFields.size(); ++i)
        if (!IsWholeNumber(texts[i]))
            throw py::value_error(PythonName(kParameterFields[i]) + " \"" + texts[i] +
                                  "\": not a number (a plan takes only a whole number)");
    return PanelOf(texts);
}

// The same as kestrova-plan's options, each as --name=TEXT so that no text is taken for an option.
std::vector<std::string> ParameterArguments(const std::vector<std::string>& texts) {
    std::vector<std::string> args;
    for (std::size_t i = 0; i < kParameterFields.size(); ++i)
        args.push_back(std::string(Info(kParameterFields[i]).option) + "=" + texts.at(i));
    return args;
}

unsigned Threads(unsigned asked) {
    if (asked != 0) return asked;
    return plan::DefaultThreads();
}

// One channel: a dict of its outputs, or ("fault", kind's words, step, the window's words).
py::object Calculate(const std::vector<std::string>& texts, const std::string& wanted) {
    MemoryPanel panel = PanelOf(texts);
    CalculationMemo memo;
    plan::ChannelResult result;
    plan::ComputeChannel(panel, memo, wanted, result);
    if (result.fault) {
        const CalcFault& fault = *result.raised;
        return py::make_tuple("fault", FaultWords(fault.Kind()), fault.Step(), fault.what());
    }
    const RegisterValues& v = result.values;
    const std::string_view achieved = plan::Trimmed(result.achievedText);
    double value = std::numeric_limits<double>::quiet_NaN();
    std::from_chars(achieved.data(), achieved.data() + achieved.size(), value);
    const plan::ErrorColumns errors = plan::Errors(result);
    py::dict out;
    out["wanted"] = wanted;
    out["R"] = v.r, out["N"] = v.n, out["P"] = v.p, out["S"] = v.s, out["C"] = v.c, out["G"] = v.g;
    for (std::size_t i = 0; i < kRegisters.size(); ++i)
        out[py::str(std::string(Info(kRegisters[i].field).name))] = std::string(result.registers[i]);
    out["achieved"] = value;
    out["achieved_text"] = std::string(result.achievedText);
    out["mismatch"] = v.mismatch;
    out["error"] = errors.error;
    out["error_ppm"] = errors.ppm;
    out["summary"] = panel.Text(Field::Results);
    return out;
}

// The eight lines of a settings file, read as the window reads them; raises OSError.
std::vector<std::string> ReadSettings(const std::string& path) {
    MemoryPanel panel;
    try {
        ReadIniFile(panel, path);
    } catch (const FileFault& fault) {
        if (fault.Error() != 0) {
            PyErr_SetObject(PyExc_OSError, py::make_tuple(fault.Error(), fault.what(), path).ptr());
            throw py::error_already_set();
        }
        throw py::value_error(fault.what());
    }
    std::vector<std::string> texts;
    for (const Field field : kInputFields) texts.push_back(panel.Text(field));
    return texts;
}

// A plan's columns: the count, and an array for each of TableColumns().
py::tuple Table(const std::vector<std::string>& texts, bool band, const std::vector<std::string>& wanted,
                long long maxChannels, unsigned threads) {
    const MemoryPanel panel = PlannerPanel(texts);
    for (const std::string& text : wanted)
        if (!IsWholeNumber(text))
            throw py::value_error("\"" + text + "\": not a number (a plan takes only a whole number)");
    plan::Options options;
    options.band = band;
    options.frequencies = wanted;
    options.maxChannels = maxChannels;
    std::optional<plan::Channels> channels;
    try {
        channels.emplace(plan::ChannelsFor(options, panel));
    } catch (const plan::UsageError& wrong) {
        throw py::value_error(wrong.what());
    }
    const auto count = static_cast<py::ssize_t>(channels->Count());
    const std::vector<TableColumn>& columns = TableColumns();
    std::vector<py::array> arrays(columns.size());
    std::vector<void*> numbers(columns.size(), nullptr);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        switch (columns[i].form) {
            case ColumnForm::Int32:
                arrays[i] = py::array_t<std::int32_t>(count);
                break;
            case ColumnForm::Float64:
                arrays[i] = py::array_t<double>(count);
                break;
            case ColumnForm::Bool:
                arrays[i] = py::array_t<bool>(count);
                break;
            case ColumnForm::Text:
                continue;
        }
        numbers[i] = arrays[i].mutable_data();
    }
    std::optional<PlanTable> table;
    {
        const py::gil_scoped_release free;
        table.emplace(*channels, panel, Threads(threads), numbers);
    }
    // The text columns' arrays, then their texts, a column to a thread.
    struct Fill {
        std::size_t column;
        char32_t* out;
        std::size_t width;
    };
    std::vector<Fill> fills;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].form != ColumnForm::Text) continue;
        const std::size_t width = std::max<std::size_t>(1, table->Widest(i));
        arrays[i] = py::array(py::dtype("<U" + std::to_string(width)), std::vector<py::ssize_t>{count});
        fills.push_back({i, static_cast<char32_t*>(arrays[i].mutable_data()), width});
    }
    {
        const py::gil_scoped_release free;
        std::atomic<std::size_t> next = 0;
        const auto work = [&] {
            for (std::size_t f = next++; f < fills.size(); f = next++)
                table->FillUcs4(fills[f].column, fills[f].out, fills[f].width);
        };
        std::vector<std::thread> workers;
        for (unsigned t = 1; t < Threads(threads); ++t) workers.emplace_back(work);
        work();
        for (std::thread& worker : workers) worker.join();
    }
    return py::make_tuple(count, arrays);
}

// A register set decoded: N, the achieved frequency or None, the problems, the registers as given.
py::tuple Decode(const std::vector<std::string>& texts, const std::string& set) {
    const MemoryPanel panel = PlannerPanel(texts);
    std::optional<plan::RegisterSet> read;
    try {
        read = plan::ReadRegisterSet(set);
    } catch (const std::invalid_argument& wrong) {
        throw py::value_error("\"" + set + "\": " + wrong.what());
    }
    if (!read) throw py::value_error("\"" + set + "\" holds no register set");
    try {
        const plan::DecodedSet decoded = plan::Decoder(panel).Decode(*read);
        return py::make_tuple(decoded.n, decoded.achieved, decoded.problems);
    } catch (const plan::UsageError& wrong) {
        throw py::value_error(wrong.what());
    }
}

// kestrova-plan --verify: its report's lines (the last one what it says on
// standard error, if anything) and its exit status.
py::tuple Verify(const std::vector<std::string>& texts, const std::string& path, bool band,
                 unsigned threads) {
    std::vector<std::string> args{"--verify=" + path, "--threads", std::to_string(Threads(threads))};
    if (band) args.push_back("--band");
    for (std::string& arg : ParameterArguments(texts)) args.push_back(std::move(arg));
    std::string out, error;
    int status = 0;
    {
        const py::gil_scoped_release free;
        status = plan::RunPlan(
            args, [&out](std::string_view text) { out += text; }, false, error);
    }
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < out.size();) {
        const std::size_t end = std::min(out.find('\n', at), out.size());
        lines.push_back(out.substr(at, end - at));
        at = end + 1;
    }
    if (!error.empty()) lines.push_back("kestrova-plan: " + error);
    return py::make_tuple(lines, status);
}

}  // namespace
}  // namespace kestrova::python

PYBIND11_MODULE(_kestrova, module) {
    using namespace kestrova;
    using namespace kestrova::python;
    module.doc() = "The native part of the kestrova module; use kestrova itself.";
    module.attr("VERSION") = KESTROVA_VERSION;
    py::list parameters, columns;
    for (const Field field : kParameterFields) parameters.append(PythonName(field));
    for (const TableColumn& column : TableColumns()) columns.append(std::string(column.info->csv));
    module.attr("PARAMETERS") = py::tuple(parameters);
    module.attr("COLUMNS") = py::tuple(columns);
    module.def("calculate", &Calculate);
    module.def("read_ini", &ReadSettings);
    module.def("table", &Table);
    module.def("decode", &Decode);
    module.def("verify", &Verify);
}
