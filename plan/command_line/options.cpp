// The option table and the parser made from it.
#include "plan/command_line/options.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <thread>

#include "core/numeric_text.h"
#include "plan/command_line/option_table.h"

namespace kestrova::plan {
namespace detail {

// "text (a table), csv, ...; the default is text on a terminal and csv otherwise".
std::string FormatChoices() {
    // Each format's name, followed by its note in parentheses when the note is not empty.
    const std::string choices = ListFormats(nullptr, [](const FormatEntry& format) {
        return std::string(format.name) + (format.note.empty() ? "" : " (" + std::string(format.note) + ")");
    });
    // DefaultFormat(true) gives the terminal's default and DefaultFormat(false) gives the default
    // for any other output.
    return choices + "; the default is " + std::string(DefaultFormat(true).name) + " on a terminal and " +
           std::string(DefaultFormat(false).name) + " otherwise";
}

// In the order --help shows them. The parameters' options come from the
// field table, after --ini.
std::vector<Option> OptionTable() {
    // --ini comes first, so --help lists it before the parameters' options.
    std::vector<Option> options = {
        {Id::Ini, "--ini", "", Takes::File, "FILE", "read the parameters from FILE instead of Kestrova.INI"},
    };
    // There is one help text for each parameter field, in the order of kParameterFields.
    static constexpr std::string_view kValueHelp[] = {"low frequency (the first channel of --band)",
                                                      "high frequency",
                                                      "channel step",
                                                      "offset frequency",
                                                      "reference frequency",
                                                      "oscillator frequency for the DAC code",
                                                      "DAC codes per unit of frequency"};
    // A field added to kParameterFields without a matching help text here fails to compile.
    static_assert(std::size(kValueHelp) == kParameterFields.size());
    // Each parameter option takes a number and carries its field, which Apply uses to record which
    // parameter the value sets.
    for (std::size_t i = 0; i < kParameterFields.size(); ++i)
        options.push_back({Id::Value, Info(kParameterFields[i]).option, "", Takes::Number, "X",
                           std::string(kValueHelp[i]), kParameterFields[i]});
    const std::vector<Option> rest = {
        {Id::Band, "--band", "", Takes::Nothing, "", "every channel FL, FL + Step, ... up to FH inclusive"},
        {Id::Decode, "--decode", "", Takes::Nothing, "",
         "turn each register SET (R S P, or R S P C G, in hexadecimal) back into its frequency and check it "
         "against the parameters; with no SET, one set a line from standard input"},
        {Id::Verify, "--verify", "", Takes::File, "FILE",
         "check a plan this program wrote (" + FormatTitles(Readable) +
             "; - for standard input) against the calculation, channel by channel"},
        {Id::Format, "--format", "", Takes::Choice, "FORMAT", FormatChoices()},
        {Id::Output, "--output", "-o", Takes::File, "FILE",
         "write to FILE, replaced in one step when complete; a FIFO, a device or a terminal is written "
         "straight into"},
        {Id::MaxChannels, "--max-channels", "", Takes::Count, "N",
         "refuse a band of more than N channels (100000000)"},
        {Id::Threads, "--threads", "", Takes::Count, "N",
         "compute on N threads (default: one per core, at most 8); the output is the same"},
        {Id::Help, "--help", "-h", Takes::Nothing, "", "show this help"},
        {Id::Version, "--version", "", Takes::Nothing, "", "show the version"},
    };
    // The remaining options follow the parameters' options, keeping the --help order.
    options.insert(options.end(), rest.begin(), rest.end());
    return options;
}

}  // namespace detail

namespace {

using detail::Id;
using detail::Option;
using detail::Takes;

// A negative number is a frequency, not an option.
bool LooksLikeNumber(std::string_view arg) {
    // "-5" and "-.5" are frequencies, while a lone "-" fails the size test and is handled by
    // ParseOptions. "-x" is treated as an option.
    return arg.size() > 1 && arg[0] == '-' && ((arg[1] >= '0' && arg[1] <= '9') || arg[1] == '.');
}

// The whole text must be an integer from 1 to most. from_chars accepts no leading '+' or blanks,
// so "+4" and " 4" are refused. The message shows the range only for small limits: --threads says
// "from 1 to 64", while --max-channels, whose limit is INT64_MAX, says "of 1 or more".
long long Count(std::string_view option, const std::string& text, long long most) {
    long long count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc() || end != text.data() + text.size() || count < 1 || count > most)
        throw UsageError(
            std::string(option) + " \"" + text + "\": not a count" +
            (most < 1'000'000 ? " from 1 to " + std::to_string(most) : std::string(" of 1 or more")));
    return count;
}

// spelling is the option as typed, either its name or its alias, so error messages echo what the
// user wrote.
void Apply(const Option& option, std::string_view spelling, const std::string& value, Options& options) {
    switch (option.id) {
        case Id::Ini:
            options.ini = value;
            break;
        // Values are kept as text with their field. Repeating a parameter option appends another
        // entry, in the order given.
        case Id::Value:
            if (!IsWholeNumber(value))
                throw UsageError(std::string(spelling) + " \"" + value + "\": not a number");
            options.values.emplace_back(option.field, value);
            break;
        case Id::Band:
            options.band = true;
            break;
        // The mode can change once from Plan. --verify after either mode is refused, including a
        // second --verify, but --decode may be repeated.
        case Id::Decode:
            if (options.mode == Mode::Verify) throw UsageError("give either --decode or --verify, not both");
            options.mode = Mode::Decode;
            break;
        case Id::Verify:
            if (options.mode != Mode::Plan) throw UsageError("give either --decode or --verify, not both");
            options.mode = Mode::Verify;
            options.verified = value;
            break;
        case Id::Format:
            // FormatNamed gives nullptr for a name it does not know.
            options.format = FormatNamed(value);
            if (options.format == nullptr)
                throw UsageError("unknown format '" + value + "' (" + FormatNames() + ")");
            break;
        case Id::Output:
            options.output = value;
            break;
        case Id::MaxChannels:
            // With INT64_MAX as the limit, only the rule of 1 or more applies.
            options.maxChannels = Count(spelling, value, INT64_MAX);
            break;
        case Id::Threads:
            // Count caps the value at 64, so it fits in an unsigned.
            options.threads = static_cast<unsigned>(Count(spelling, value, 64));
            break;
        case Id::Help:
            options.help = true;
            break;
        case Id::Version:
            options.version = true;
            break;
    }
}

}  // namespace

// The arguments are first sorted into options and frequencies. The rules that depend on the
// combination of options are applied afterwards, by mode.
Options ParseOptions(const std::vector<std::string>& args) {
    const std::vector<Option> table = detail::OptionTable();
    Options options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        // Empty text, a lone "-", anything not starting with '-', a negative number, and every
        // argument after "--" are all collected as frequencies.
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-" || LooksLikeNumber(arg)) {
            options.frequencies.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::optional<std::string> inlineValue;
        // Only long options take "=value". "-o=x" is looked up whole and rejected as an unknown
        // option.
        if (const std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            inlineValue = std::string(arg.substr(eq + 1));
            arg = arg.substr(0, eq);
        }
        const Option* found = nullptr;
        // Each table entry is matched against both its name and its alias.
        for (const Option& option : table)
            if (arg == option.name || (!option.alias.empty() && arg == option.alias)) found = &option;
        if (found == nullptr) throw UsageError("unknown option '" + std::string(arg) + "'");
        std::string value;
        if (found->takes == Takes::Nothing) {
            if (inlineValue) throw UsageError("option '" + std::string(arg) + "' takes no value");
        } else if (inlineValue) {
            value = *inlineValue;
        } else {
            // The next argument is taken as the value even if it begins with '-', so "--output -x"
            // writes to a file named -x.
            if (i + 1 >= args.size()) throw UsageError("option '" + std::string(arg) + "' needs a value");
            value = args[++i];
        }
        Apply(*found, arg, value, options);
    }
    // --help and --version skip every check that follows.
    if (options.help || options.version) return options;
    // Decode mode keeps its positional arguments unchecked, because they are register sets rather
    // than frequencies.
    if (options.mode == Mode::Decode) {
        if (options.band) throw UsageError("give either --decode or --band, not both");
        if (options.output) throw UsageError("--decode writes to standard output only");
        if (options.format != nullptr && !Decodable(*options.format))
            throw UsageError("--decode writes " + FormatNames(Decodable));
        return options;
    }
    if (options.mode == Mode::Verify) {
        if (!options.frequencies.empty()) throw UsageError("--verify takes a plan file, not frequencies");
        if (options.output || options.format != nullptr)
            throw UsageError("--verify reports on standard output only");
        return options;
    }
    // Frequencies are checked as numbers only here, in plan mode, after decode and verify have
    // already returned.
    for (const std::string& frequency : options.frequencies)
        if (!IsWholeNumber(frequency)) throw UsageError("\"" + frequency + "\": not a number");
    if (options.band && !options.frequencies.empty())
        throw UsageError("give either --band or frequencies, not both");
    if (!options.band && options.frequencies.empty()) throw UsageError("no frequency given (or --band)");
    return options;
}

// For each option the alias, when it has one, is listed before its name.
std::vector<std::string> OptionSpellings() {
    std::vector<std::string> spellings;
    for (const Option& option : detail::OptionTable()) {
        if (!option.alias.empty()) spellings.emplace_back(option.alias);
        spellings.emplace_back(option.name);
    }
    return spellings;
}

// hardware_concurrency may return 0. In that case min gives 0 and max raises the result to 1, so
// the count is never zero.
unsigned DefaultThreads() {
    return std::max(1u, std::min(kMostDefaultThreads, std::thread::hardware_concurrency()));
}

}  // namespace kestrova::plan
