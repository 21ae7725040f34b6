#pragma once

// Files a path from outside names (the debug port's `perf save`, its picture dumps, the
// renderer's dumps it asks for): such a file or folder is made new, and only one this run
// made itself is ever written over or into. Any local program can reach the debug port, so
// it must not be able to empty a file of the user's.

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

    // For a file another part of the program writes (a renderer's dump): true when nothing
    // is at the path, or a file this run made that is still a file and no link; otherwise
    // false with the refusal, "refused to write 'FILE': ...". The writer is then asked, and
    // `adopt` takes what it wrote.
    [[nodiscard]] bool mayWrite(const std::filesystem::path& file, std::string& reason);
    // The file at the path, when one is there now and is no link, counts as this run's.
    void adopt(const std::filesystem::path& file);
    // A folder a writer fills with files of its own naming: made here, with the folders
    // above it that are missing, when nothing is at the path, or one this run made; any
    // other thing at the path is refused, "refused to write into 'FOLDER': ...". Everything
    // in a folder this run made is then this run's to write.
    [[nodiscard]] bool claimFolder(const std::filesystem::path& folder, std::string& reason);

private:
    std::mutex madeLock;
    std::set<std::filesystem::path> madeByThisRun;
};

} // namespace qv
