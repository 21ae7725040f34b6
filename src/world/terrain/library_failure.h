#pragma once

#include <string>

namespace qv {

// Ends a failed read of library.txt: the reason slot, when there is one, takes the message,
// and the library being read is emptied. Always false, which the reader returns at once.
template <typename Library>
struct LibraryFailure {
    std::string* reason = nullptr;
    Library& library;

    bool operator()(const std::string& message) const
    {
        if (reason != nullptr && reason != &message)
            *reason = message;
        library = Library{};
        return false;
    }
};

} // namespace qv
