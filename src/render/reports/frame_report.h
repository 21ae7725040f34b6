#pragma once
// What a resolved stage holds, item by item; an item the stage lacks is written as an
// absent line with the reason.

#include <string>

namespace qv {

struct StageFrame;

std::string frameReport(const StageFrame& stage);

} // namespace qv
