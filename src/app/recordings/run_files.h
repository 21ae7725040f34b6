#pragma once

// Files a path from outside names (the debug port's `perf save`, a log path it sets): such a
// file is made new, and only a file this run made itself is ever written over. Any local
// program can reach the debug port, so it must not be able to empty a file of the user's.

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace qv {

// The files one run made; any thread may ask.
class RunFiles {
public:
    // Opens the file for writing from its start; null with a reason when something else
    // is already at the path. The caller closes it.
    std::FILE* open(const std::filesystem::path& file, std::string& reason);

    // Writes the bytes as the whole of such a file, through a temporary renamed to its name:
    // the file is whole or not there, never cut short.
    [[nodiscard]] bool write(const std::filesystem::path& file, std::string_view bytes, std::string& reason);

private:
    std::mutex madeLock;
    std::set<std::filesystem::path> madeByThisRun;
};

} // namespace qv
