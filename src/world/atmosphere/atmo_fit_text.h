#pragma once
#include <string>

namespace qv {

struct AtmoFit;

// The report's words for a fit: "no fit: " and its reason, or the fitted medium, its
// samples and residuals, and the sun seen through it.
std::string describeAtmoFit(const AtmoFit& fit);

} // namespace qv
