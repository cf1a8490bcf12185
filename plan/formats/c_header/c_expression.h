// The value of a #if's expression.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plan/formats/c_header/compiled_header.h"

namespace kestrova::plan::c_header {

// Whether the tokens of a #if, every macro expanded and every "defined"
// replaced already, are true; nothing, and why, where they hold what C's
// integer constants and operators do not (a name, a division by zero).
std::optional<bool> ConditionValue(const std::vector<HeaderToken>& tokens, std::string& why);

}  // namespace kestrova::plan::c_header
