#pragma once

#include <string>

namespace qv {

// This build's name: its commit as a hexadecimal number ("%07llx").
std::string buildName();
// This build's time, "YYYY-MM-DD hh:mm:ss UTC"; empty when it cannot be told.
std::string buildDate();

} // namespace qv
