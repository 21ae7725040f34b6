#pragma once

// A vendor's driver library as a variable-refresh source opens it: loaded by its file name at
// run time, its entry points resolved by name, and the reasons the source cannot be asked
// when the library is not on the machine, lacks a call the source needs or will not begin.

#include "platform/os.h"

#include <memory>
#include <string>

namespace qv {

// An entry point to resolve: its name and the function pointer it goes into.
template <typename Function>
struct VrrEntry {
    const char* name;
    Function& into;
};

template <typename Function>
VrrEntry<Function> vrrEntry(const char* name, Function& into)
{
    return {name, into};
}

class VrrLibrary {
public:
    VrrLibrary(const char* vendor, const char* file) : vendor_(vendor), file_(file) {}

    // false with "no VENDOR driver's library on this machine (FILE)".
    [[nodiscard]] bool load(std::string& error);
    // The loaded library's entry point by that name; null when it has none.
    template <typename Function>
    Function entry(const char* name) const
    {
        return reinterpret_cast<Function>(library_ ? library_->symbol(name) : nullptr);
    }
    // Resolves each entry point the source needs; false with "this VENDOR driver's library
    // has no CALL", the call the source asks for, when any is missing.
    template <typename... Functions>
    [[nodiscard]] bool resolve(const char* call, std::string& error, VrrEntry<Functions>... entries)
    {
        const bool all = ((entries.into = entry<Functions>(entries.name)) && ...);
        if (!all)
            error = std::string("this ") + vendor_ + " driver's library has no " + call;
        return all;
    }
    // "the VENDOR library would not begin (CALL answered ANSWER)".
    std::string wouldNotBegin(const char* call, const std::string& answer) const;

private:
    const char* vendor_;
    const char* file_;
    std::unique_ptr<plat::Library> library_;
};

} // namespace qv
