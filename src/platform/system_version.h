#pragma once
// What the running operating system calls itself.

#include <string>

namespace qv::plat {

struct SystemVersion {
    std::string kernelName;    // "Linux"
    std::string kernelRelease; // "6.1.0-18-amd64"
    std::string distribution;  // the os-release PRETTY_NAME, or NAME and VERSION_ID; may be empty
};

// False only when the kernel's own name and release cannot be read.
bool systemVersion(SystemVersion& out);
// The distribution's name from the text of an os-release file; empty when it gives none.
std::string distributionName(const std::string& osRelease);

} // namespace qv::plat
