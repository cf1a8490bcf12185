// Words for each kind of arithmetic fault.
#include "core/calc_fault.h"

#include <utility>

namespace kestrova {

const char* FaultWords(FaultKind kind) {
    switch (kind) {
        case FaultKind::DivisionByZero:
            return "division by zero";
        case FaultKind::InvalidOperation:
            return "invalid operation";
        case FaultKind::Overflow:
            return "overflow";
    }
    // Reached only for a value that is none of the three named kinds, such as one cast from an
    // integer, since the switch returns for each of them.
    return "arithmetic fault";
}

// The base message is built from the parameters before they are moved into the members (the base
// class is initialised first): stopped alone, or stopped and inputs on two lines.
CalcFault::CalcFault(FaultKind kind, std::string stopped, std::string inputs, std::string step)
    : std::runtime_error(inputs.empty() ? stopped : stopped + "\n" + inputs),
      kind_(kind),
      stopped_(std::move(stopped)),
      inputs_(std::move(inputs)),
      step_(std::move(step)) {}

std::string CalcFault::OneLine() const {
    // A fault made from its kind alone has no stopped text, so its words from what() stand in.
    if (stopped_.empty()) return what();
    return inputs_.empty() ? stopped_ : stopped_ + " " + inputs_;
}

}  // namespace kestrova
