#pragma once

#include <string>

namespace qv {

// Ends a failed glTF read: the caller's reason, when asked for, names the file.
struct GltfFailure {
    std::string* reason = nullptr;
    std::string fileName;

    // Always false, so a read can end in one statement.
    bool prefixMessage(const std::string& message) const
    {
        if (reason != nullptr)
            *reason = fileName + ": " + message;
        return false;
    }
};

} // namespace qv
