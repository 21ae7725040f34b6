#pragma once
#include <string>

namespace qv {

// Whether a name a ground file gives stays in its folder: relative, no drive, and no part
// of it "..".
bool staysInFolder(const std::string& name);

} // namespace qv
