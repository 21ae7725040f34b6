#pragma once
// Reading a whole file that came from outside: only a regular file is read, and only up to a
// size that fits its kind, so a pipe, a device, a folder or a huge file named where a small
// file was expected fails with a sentence instead of blocking or filling memory.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qv::plat {

// What a path names, links followed.
enum class HostFileKind : uint8_t { Regular, Missing, Folder, Special };
HostFileKind hostFileKind(const std::filesystem::path& path);
// Why a file of that kind can't be opened for reading: "cannot open <path>", or what the
// path names instead of a file.
std::string openFailure(const std::filesystem::path& path, HostFileKind kind);
// A path as UTF-8 text for a reason, or a stand-in when it is not valid Unicode.
std::string pathText(const std::filesystem::path& path);

// Opens a regular file for reading and gives its descriptor (blocking reads), or -1 with the
// reason for anything else.
[[nodiscard]] int openRegularFile(const std::filesystem::path& path, std::string& reason);

// The largest file of a kind the program reads: what names the kind in a sentence ("a
// settings file").
struct FileCap {
    std::string_view what;
    uint64_t bytes = 0;
};

// Replaces out with the whole regular file; false, with the reason and out left as it was,
// when the file is missing, no regular file, larger than the cap or breaks off.
[[nodiscard]] bool readWholeFile(const std::filesystem::path& path, const FileCap& cap, std::string& out,
                                 std::string& reason);
[[nodiscard]] bool readWholeFile(const std::filesystem::path& path, const FileCap& cap, std::vector<uint8_t>& out,
                                 std::string& reason);

// As readWholeFile, for a file of a plain folder (a stage, a package, a pack, a terrain): also
// refused when the file opened lies outside the folder, reached through a link in it.
[[nodiscard]] bool readFileInFolder(const std::filesystem::path& folder, const std::filesystem::path& path,
                                    const FileCap& cap, std::string& out, std::string& reason);
[[nodiscard]] bool readFileInFolder(const std::filesystem::path& folder, const std::filesystem::path& path,
                                    const FileCap& cap, std::vector<uint8_t>& out, std::string& reason);

// Whether nothing at all is at the path (not even a dangling link).
bool nothingAt(const std::filesystem::path& path);

} // namespace qv::plat
