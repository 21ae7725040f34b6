#pragma once
// Helpers of the model registry's tests: registry files written whole, and the title's
// named values.

#include "model/model_registry.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace qv::test {

inline void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline NamedValue named(const char* name, float value)
{
    NamedValue out;
    std::snprintf(out.name, sizeof out.name, "%s", name);
    out.value = value;
    return out;
}

} // namespace qv::test
