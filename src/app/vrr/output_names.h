#pragma once

// The names of the files the program chooses itself (F2's screenshots, F6's and a bare
// `trace`'s GPU traces, the copy of the program a recording keeps, the list of unresolved
// dispatch targets): all in the program's
// folder, asked once at start-up, so that they land beside the program and its log whatever
// the current folder is.

#include <cstdint>
#include <filesystem>
#include <string>

namespace qv {

class OutputNames {
public:
    // Names relative to the current folder, until start-up gives the program's folder.
    OutputNames() = default;
    explicit OutputNames(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // The folder of the running program file; the current folder when it cannot be asked.
    static OutputNames ofProgram();

    // "rshot_f%06llu.bmp" with the frame.
    std::string screenshot(uint64_t frame) const;
    // "gputrace_rec_f%06llu.psxgpu" with the frame.
    std::string gpuTrace(uint64_t frame) const;
    // "input/exe": where recordings keep their copies of the program.
    std::filesystem::path exeCopies() const;
    // "unresolved.txt": the dispatch targets the lifted code could not resolve.
    std::string unresolvedTargets() const;

    const std::filesystem::path& folder() const { return folder_; }

private:
    std::string inFolder(const std::string& name) const;

    std::filesystem::path folder_;
};

} // namespace qv
