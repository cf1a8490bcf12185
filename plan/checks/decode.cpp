// Decoding register sets with the calculation's own formulas and roundings.
#include "plan/checks/decode.h"

#include <string>

#include "core/calc_fault.h"
#include "core/fault_check.h"
#include "core/fault_description.h"
#include "core/formulas.h"
#include "core/numeric_text.h"
#include "core/registers.h"
#include "plan/formats/register_set.h"
#include "plan/run/parameters.h"

namespace kestrova::plan {
namespace {

// The value of a formula, or the calculation's words for its fault.
template <class F, class... Operands>
std::optional<double> Formula(FaultSite site, std::vector<std::string>& problems, F formula,
                              Operands... operands) {
    // A CalcFault from the formula becomes one problem line naming where the calculation stops and
    // why, and the empty result tells each caller to skip every check that needs this value.
    try {
        return detail::Evaluate(formula, operands...);
    } catch (const CalcFault& fault) {
        problems.push_back(std::string("the calculation stops at ") + detail::FormulaWords(site) + ": " +
                           FaultWords(fault.Kind()));
        return std::nullopt;
    }
}

// A formula's result as a register, rounded as the calculation rounds it.
std::optional<std::int32_t> Register(const char* name, std::optional<double> value,
                                     std::int32_t (*convert)(double), std::vector<std::string>& problems) {
    // A formula that already failed has recorded its own problem, so nothing more is added here
    // and one fault gives one line.
    if (!value) return std::nullopt;
    try {
        // Any CalcFault the conversion throws is reported as a 32-bit overflow, with the formula's
        // value written the way the calculation writes numbers.
        return convert(*value);
    } catch (const CalcFault&) {
        problems.push_back(std::string("the calculation gives ") + name + " = " + NumberText(*value) +
                           ", beyond the 32-bit range");
        return std::nullopt;
    }
}

}  // namespace

// The parameters are read once here, so every Decode call on this object works from the same
// values.
Decoder::Decoder(const CalcPanel& parameters)
    : step_(ReadParameter(parameters, Field::Fstep)),
      fref_(ReadParameter(parameters, Field::Fref)),
      f0_(ReadParameter(parameters, Field::Fo)),
      fosc_(ReadParameter(parameters, Field::Fosc)),
      dacGain_(ReadParameter(parameters, Field::DacGain)),
      fh_(ReadParameter(parameters, Field::Fh)) {}

// Checks run in order: the S range, N, R, then the achieved Fout, then C and G. Problems are
// collected rather than thrown, and the set is always returned with whatever could be derived
// before the first step that fails.
DecodedSet Decoder::Decode(const RegisterSet& set) const {
    // N stays 0 and Fout stays empty until they are computed, so an early return leaves them in
    // that state.
    DecodedSet decoded{set, 0, std::nullopt, {}};
    std::vector<std::string>& problems = decoded.problems;
    const std::int32_t r = set.r.value, s = set.s.value, p = set.p.value;

    // An S out of range is reported, but decoding goes on, and N is still built from it.
    if (s < 0 || s >= formulas::kSplitFactor)
        problems.push_back("S is " + set.s.text + ", outside " + RegisterForm(0, kRegisters[1].width) +
                           " to " + RegisterForm(formulas::kSplitFactor - 1, kRegisters[1].width));
    // N is computed in 64 bits so the product cannot overflow: a P near INT32_MAX times any factor
    // above 1 exceeds the 32-bit range but still fits here, and is then reported below.
    decoded.n = std::int64_t{formulas::kSplitFactor} * p + s;
    // The calculation's N counts steps from F0: never negative, and within 32 bits.
    const bool nFits = decoded.n >= 0 && decoded.n <= INT32_MAX;
    if (decoded.n < 0)
        problems.push_back("N = 32 \u00d7 P + S = " + std::to_string(decoded.n) +
                           " is negative, which the calculation never gives");
    else if (!nFits)
        problems.push_back("N = 32 \u00d7 P + S = " + std::to_string(decoded.n) +
                           " is beyond the 32-bit range");

    // R is checked whether or not N fits. A mismatch is reported, but Fout below is computed from
    // the set's own R, not the expected one.
    const std::optional<std::int32_t> expectedR = Register(
        "R", Formula(FaultSite::R, problems, formulas::Reference, step_, fref_), RoundToInt32, problems);
    if (expectedR && *expectedR != r)
        problems.push_back("R is " + set.r.text + ", but Fref / Step gives " +
                           RegisterForm(*expectedR, kRegisters[0].width));

    // Without a valid N there is no Fout, so neither C nor G is checked.
    if (!nFits) return decoded;
    const std::optional<double> achieved =
        Formula(FaultSite::Achieved, problems, formulas::Achieved, static_cast<double>(decoded.n), fref_,
                static_cast<double>(r), f0_);
    if (!achieved) return decoded;
    // Writing Fout as text can itself fault. In that case Fout stays empty and C and G are not
    // checked.
    try {
        decoded.achieved = NumberText(*achieved);
    } catch (const CalcFault& fault) {
        problems.push_back(std::string("the calculation stops writing Fout: ") + FaultWords(fault.Kind()));
        return decoded;
    }
    // C and G are checked only for a five-register set.
    if (!set.c || !set.g) return decoded;

    // C and G as the calculation gives them, from Fout as written.
    const double out = NumberFromText(*decoded.achieved);
    // C and G are floored, where R above is rounded.
    const std::optional<std::int32_t> c = Register(
        "C", Formula(FaultSite::C, problems, formulas::Dac, dacGain_, fosc_, out), FloorToInt32, problems);
    if (c && *c != set.c->value)
        problems.push_back("C is " + set.c->text + ", but the calculation gives " +
                           RegisterForm(*c, kRegisters[3].width) + " at " + *decoded.achieved);
    // G is derived from the gain, so a failed gain formula ends the decoding.
    const std::optional<double> gain = Formula(FaultSite::Gain, problems, formulas::Gain, out, f0_, fh_, f0_);
    if (!gain) return decoded;
    const std::optional<std::int32_t> g =
        Register("G", Formula(FaultSite::G, problems, formulas::GainCode, *gain), FloorToInt32, problems);
    if (g && *g != set.g->value)
        problems.push_back("G is " + set.g->text + ", but the calculation gives " +
                           RegisterForm(*g, kRegisters[4].width) + " at " + *decoded.achieved);
    return decoded;
}

}  // namespace kestrova::plan
