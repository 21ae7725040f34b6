#pragma once

// For the readers that take a path: the fuzzer's input written to a file of a folder kept
// for this process, removed again when the process ends. The harnesses whose commands write
// files named by their input work in that folder, so nothing they write outlives the run.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace qv::fuzz {

class InputFolder {
public:
    InputFolder() : root_(std::filesystem::temp_directory_path() / ("qv_fuzz_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(root_);
    }
    ~InputFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    InputFolder(const InputFolder&) = delete;
    InputFolder& operator=(const InputFolder&) = delete;

    // Writes the bytes to the named file of the folder and gives its path.
    std::string write(const std::string& name, const uint8_t* data, std::size_t size) const
    {
        const std::filesystem::path file = root_ / name;
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        return file.string();
    }
    std::string write(const std::string& name, const std::string& text) const
    {
        return write(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }

    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};

// The process's one folder, made at its first use.
inline const InputFolder& inputFolder()
{
    static const InputFolder folder;
    return folder;
}

// Makes the process's folder its working folder (once): a file a command writes by a path
// relative to the program's folder lands there.
inline void workInInputFolder()
{
    static const bool moved = [] {
        std::filesystem::current_path(inputFolder().root());
        return true;
    }();
    (void)moved;
}

} // namespace qv::fuzz
