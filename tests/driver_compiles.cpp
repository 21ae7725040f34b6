// The test programs export LLVM's lookup of a compiled function, so the driver's calls reach
// this one first; it counts them and hands each to LLVM's own, found among the libraries
// the driver loaded.
#include "driver_compiles.h"

#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <link.h>

namespace qv::test {
namespace {

std::atomic<uint64_t> compiles{0};

using Lookup = void* (*)(void*, void*);

// LLVM's own lookup, from the LLVM library loaded (the driver's, loaded for its own use).
Lookup llvmLookup()
{
    static const Lookup found = [] {
        Lookup out = nullptr;
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* into) {
                if (!info->dlpi_name || !std::strstr(info->dlpi_name, "libLLVM"))
                    return 0;
                void* library = dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD);
                if (library)
                    *static_cast<Lookup*>(into) = reinterpret_cast<Lookup>(dlsym(library, "LLVMGetPointerToGlobal"));
                return *static_cast<Lookup*>(into) ? 1 : 0;
            },
            &out);
        return out;
    }();
    return found;
}

} // namespace

uint64_t driverCompiles()
{
    return compiles.load();
}

} // namespace qv::test

extern "C" __attribute__((visibility("default"))) void* LLVMGetPointerToGlobal(void* engine, void* global)
{
    ++qv::test::compiles;
    const qv::test::Lookup lookup = qv::test::llvmLookup();
    return lookup ? lookup(engine, global) : nullptr;
}
