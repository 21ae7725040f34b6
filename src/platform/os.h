#pragma once
// The operating system's services as the rest of the program reaches them. Each call
// forwards to the installed implementation (os_backend.h), the Linux one unless a test
// installed a fake.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_read.h"

namespace qv::plat {

struct StackLimits {
    std::uintptr_t low = 0;
    std::uintptr_t high = 0;
}; // the calling thread's usable stack [low, high)

struct FolderEntry {
    std::string name;
    bool isFolder = false;
};

// A loaded shared library; unloaded when destroyed.
class Library {
public:
    virtual ~Library() = default;
    // The address of an exported symbol, or nullptr when the library has none by that name.
    virtual void* symbol(const std::string& name) = 0;
};

[[nodiscard]] bool programPath(std::filesystem::path& out, std::string& reason);
// The folder under which the user's own files live (the documents folder).
[[nodiscard]] bool userFolderRoot(std::filesystem::path& out, std::string& reason);
[[nodiscard]] bool cacheFolder(std::filesystem::path& out, std::string& reason);

// What an atomic write does with a file already at its name.
enum class Existing : uint8_t {
    replace,     // replaced where the name's links lead, the links kept
    replaceName, // the name itself replaced, even when it is a link
    keep,        // kept: the write fails and leaves it as it was
};

// Writes to a temporary name beside the file, then renames it over the file: readers see
// the old whole file or the new whole file, and a failed write (every write, the flush and
// the close are checked) leaves no partial file.
[[nodiscard]] bool writeFileAtomic(const std::filesystem::path& file, std::string_view bytes, std::string& reason,
                                   Existing existing = Existing::replace);
// Copies a regular file of at most cap bytes (platform/file_read.h); fails, leaving both
// files as they were, when the destination already exists.
[[nodiscard]] bool copyFileNoOverwrite(const std::filesystem::path& from, const std::filesystem::path& to,
                                       const FileCap& cap, std::string& reason);
// Renames, replacing the destination; both must be on one file system.
// Removes the temporaries that writers no longer running left in the folder (only those of
// the file named stem, when it is not empty) and gives their number: a write cut short by
// a kill leaves one.
uint32_t removeStaleTemporaries(const std::filesystem::path& folder, const std::string& stem = {});
[[nodiscard]] bool moveFileReplace(const std::filesystem::path& from, const std::filesystem::path& to,
                                   std::string& reason);
// Opens the file into the stream with the mode; false when it did not open (errno says why).
bool openStream(std::fstream& stream, const std::filesystem::path& file, std::ios::openmode mode);
// The folder's entries sorted by name, without "." and "..".
[[nodiscard]] bool listFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& out, std::string& reason);

[[nodiscard]] bool threadStackLimits(StackLimits& out, std::string& reason);
// Names the calling thread for debuggers and tools; long names are shortened to what the system keeps.
bool setThreadName(const std::string& name);

// A library the system does not have fails with a reason saying it was not found.
[[nodiscard]] bool loadLibrary(const std::string& name, std::unique_ptr<Library>& out, std::string& reason);

} // namespace qv::plat
