#pragma once
// Writes one guest function as a C++ lifted function.

#include <string>
#include <vector>

#include "function_finder.h"

namespace qv::gen {

// The C++ name of a function's host function ("f_80010000", "o2_80120000" in overlay 2).
std::string functionSymbol(const GuestFunction& f);

// The function's definition; warnings receive what the lift cannot reproduce exactly.
std::string writeFunction(const LiftInput& input, const LiftPlan& plan, const GuestFunction& f,
                          std::vector<std::string>& warnings);

} // namespace qv::gen
